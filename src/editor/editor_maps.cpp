/*
 * The Tools-menu commands that change maps and the screen. They add a map through the Add Map
 * dialog, remove the current map, scatter or clear the current map's planets, and switch the video
 * mode with the widgets rebuilt around it. They share editor state: the current map index, the
 * selection, the hovered object and the dirty flag. Without a tile set and a current map, the map
 * and planet commands do nothing.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/gfx_control.h"
#include "base/system.h"
#include "editor/editor_add_map.h"
#include "editor/editor_busy.h"
#include "editor/editor_commands.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "game/level.h"
#include "gui/zgui_alert.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileset.h"

namespace {

bool has_current_map() { return editor_tiles() && editor_layer(0); }

void create_map(const ADD_MAP_REQUEST& r)
{
  if (!editor.level->create_map(r.width, r.height)) {
    ZEPHGUI_ALERT("ERROR", "Unable to create map!", "See console (<TILDE>) for error message", "Ok", nullptr);
    return;
  }
  // The new map is taken to be the last one. With 3 maps before, the count becomes 4 and
  // current_map becomes 3.
  editor.current_map = editor_tiles()->get_map_count() - 1;
  // Only layer 0 carries the map's ID and endless flag.
  BRS_MAP* layer = editor_layer(0);
  layer->set_endless(r.endless);
  layer->set_id(r.id);
  editor.dirty = 1;
}

}  // namespace

void editor_add_map()
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles)
    return;
  // The ID check uses the tile set captured here. create_map runs only for valid input, while the
  // dialog is still shown.
  run_add_map_dialog([tiles](uint32_t id) { return tiles->find_map_by_id(id) != nullptr; }, create_map);
}

void editor_remove_map()
{
  if (!has_current_map())
    return;
  if (ZEPHGUI_ALERT(nullptr, "Are you sure you want to delete the current map?", nullptr, "Yes", "No") != 1)
    return;
  editor_show_busy();
  // The busy pointer is shown first, since deleting the map blocks the loop.
  editor.level->delete_map(editor.current_map);
  const int32_t count = editor_tiles()->get_map_count();
  // The index stays, so the next map takes the removed one's place. With 3 maps and map 2 removed,
  // the count is 2 and the index becomes 1; with no maps left it becomes -1.
  editor.current_map = count == 0 ? -1 : std::min(editor.current_map, count - 1);
  // The selection and the hovered object are dropped along with the map.
  editor.selection.clear();
  editor.hovered = nullptr;
  editor.dirty = 1;
  editor_show_normal();
}

void editor_random_planets()
{
  if (!has_current_map())
    return;
  BRS_BACKGROUND* background = editor_tiles()->get_background();
  BRS_TILESET* planets = background ? background->get_planet_set() : nullptr;
  if (!planets)
    return;
  // The planet plane scrolls at half speed: the first half of the map's size
  // spreads over the whole map.
  const int32_t field = editor_tiles()->get_field_size();
  const int32_t span_x = editor_layer(0)->get_width() * field / 2;
  const int32_t span_y = editor_layer(0)->get_height() * field / 2;
  // Places one planet for each tile of the planet set, each at its own random spot. For example, a
  // 100x50-field map with 32-pixel fields gives spans of 1600 by 800.
  for (int32_t type = 0; type < planets->get_tile_count(); ++type) {
    const int32_t r1 = std::rand();
    const int32_t r2 = std::rand();
    background->add_planet(editor.current_map, float(r1 % span_x), float(r2 % span_y), type);
    editor.dirty = 1;
  }
}

void editor_clear_planets()
{
  if (!has_current_map())
    return;
  BRS_BACKGROUND* background = editor_tiles()->get_background();
  LIST<PLANET>* list = background ? background->get_planet_list(editor.current_map) : nullptr;
  if (!list || list->get_count() == 0)
    return;
  // The list's nodes hold planets that are deleted here, before the list forgets them.
  for (LIST_NODE<PLANET>* n = list->first(); n; n = n->next)
    delete n->get_data();
  list->clear();
  editor.dirty = 1;
}

void editor_set_resolution(int32_t w, int32_t h)
{
  const int32_t old_w = screen_width;
  const int32_t old_h = screen_height;
  // The fullscreen state in force now is kept for going back, while the attempt uses d_fullscreen.
  const bool old_fullscreen = current_fullscreen != 0;
  // The widgets go before the mode changes and are rebuilt for whichever mode ends up set.
  editor_destroy_widgets();
  if (!gfx_control->try_resolution(w, h, d_fullscreen != 0)) {
    // The old mode worked before: setting it again is expected to work, and
    // the level stays in memory for the user to save.
    gfx_control->set_resolution(old_w, old_h, old_fullscreen);
    editor_build_widgets();
    char line[64];
    std::snprintf(line, sizeof line, "Unable to set %dx%d resolution", int(w), int(h));
    ZEPHGUI_ALERT("ERROR", nullptr, line, "Ok", nullptr);
    return;
  }
  editor_build_widgets();
}

// Fixed 4:3 and 5:4 modes for the Resolution submenu.
void editor_res_640() { editor_set_resolution(640, 480); }
void editor_res_800() { editor_set_resolution(800, 600); }
void editor_res_1024() { editor_set_resolution(1024, 768); }
void editor_res_1280() { editor_set_resolution(1280, 1024); }
