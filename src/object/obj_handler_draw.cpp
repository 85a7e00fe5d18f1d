/*
 * Draws the objects of one map into a screen rectangle, skipping removed objects and, unless
 * everything is drawn, those flagged for full drawing only. Each object's visible flag is set from
 * a cull test on its radius. In debug mode every collision cell is then labelled with its object
 * count. The clip is set to the rectangle for the pass and reset at the end.
 */
#include "base/gfx_control.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/tfont.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/brs_map.h"

void OBJ_HANDLER::draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t camera_x, int32_t camera_y, int32_t map,
                       bool draw_all)
{
  if (!has_map(map))
    return;
  // World coordinates become screen coordinates by subtracting these offsets: with the rectangle
  // at x 100 and the camera at 500, an object centred at world 600 lands at screen 200.
  int32_t off_x = camera_x - x, off_y = camera_y - y;
  if (gfx_control)
    gfx_control->set_clip(x, y, x + w, y + h);

  for (LIST_NODE<GAME_OBJECT>* n = maps[size_t(map)]->objects.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    if (o->is_removed() || (!draw_all && (o->get_flags() & OBJF_DRAW_ALL_ONLY)))
      continue;
    int32_t r = o->get_culling_radius();
    int32_t cx = o->get_center_x() - off_x, cy = o->get_center_y() - off_y;
    // The square of side 2r around the centre must overlap the rectangle; touching an edge counts
    // as outside.
    bool in_view = x < cx + r && cx - r < x + w && y < cy + r && cy - r < y + h;
    o->set_visible(in_view);
    if (in_view)
      o->draw(off_x, off_y);
  }

  BRS_MAP* layer = get_collision_layer(map);
  if (o_debug && default_font && layer && layer->get_cells_x() > 0) {
    const MAP_SLOT& slot = *maps[size_t(map)];
    // Cells are 256 pixels square and numbered row by row, so with 10 cells across, cell 23 is
    // labelled at column 3, row 2.
    for (int32_t i = 0; i < slot.cell_count; ++i)
      default_font->textprintf((i % layer->get_cells_x()) * 256 - off_x, (i / layer->get_cells_x()) * 256 - off_y,
                               "OB: %d", slot.cells[size_t(i)].get_count());
  }

  if (gfx_control)
    gfx_control->set_clip(-1, -1, -1, -1);
}
