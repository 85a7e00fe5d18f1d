#include "mkdata/mkdata.h"
#include "mkdata/music_compose.h"

// The menu's and the game's music modules.
bool gen_music(const MKDATA& out)
{
  if (!out.make_dir("music"))
    return false;
  return out.write_bytes("music/menu.xm", xm_write(music_menu())) &&
         out.write_bytes("music/drift2.xm", xm_write(music_drift2()));
}
