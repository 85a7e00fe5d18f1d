#include "mkdata/mkdata.h"

// The one list of what the data builder makes.
//
// To add a generator: write tools/mkdata/gen_<what>.cpp with a function
//   bool gen_<what>(const MKDATA& out)
// that writes its files through `out` and returns false (after printing why)
// on failure, then add one line below: the declaration and the entry. The
// shared drawing helpers are in draw.h, FreeType fonts in fonts.h.
std::vector<GENERATOR> mkdata_generators()
{
  std::vector<GENERATOR> list;
  bool gen_folders(const MKDATA&);          list.push_back({"data folders", gen_folders});
  bool gen_main_datafile(const MKDATA&);    list.push_back({"gfx/main.vrn", gen_main_datafile});
  bool gen_console_datafile(const MKDATA&); list.push_back({"gfx/console.vrn", gen_console_datafile});
  bool gen_gui_datafiles(const MKDATA&);    list.push_back({"gfx/menugui.vrn, gfx/editor.vrn", gen_gui_datafiles});
  bool gen_menu_datafile(const MKDATA&);    list.push_back({"gfx/menugfx.vrn", gen_menu_datafile});
  bool gen_default_cfg(const MKDATA&);      list.push_back({"default.cfg", gen_default_cfg});
  bool gen_sfx(const MKDATA&);              list.push_back({"sfx/*.wav", gen_sfx});
  bool gen_music(const MKDATA&);            list.push_back({"music/*.xm", gen_music});
  bool gen_tilemask(const MKDATA&);         list.push_back({"gfx/tilemask/std.vrn", gen_tilemask});
  bool gen_tilesets(const MKDATA&);         list.push_back({"gfx/tileset/*.vrn", gen_tilesets});
  bool gen_background(const MKDATA&);       list.push_back({"gfx/b_stars.vrn, s_stars.vrn, spacefog.vrn", gen_background});
  bool gen_sprites(const MKDATA&);          list.push_back({"gfx/sprites/*.vrn", gen_sprites});
  bool gen_hud_datafile(const MKDATA&);     list.push_back({"gfx/hud_data.vrn", gen_hud_datafile});
  bool gen_levels(const MKDATA&);           list.push_back({"maps/test.vrm, maps/duel.vrm", gen_levels});
  return list;
}
