/*
 * Draws the editor's map view inside its framed box. Without tiles it shows a start screen, with
 * tiles but no maps it shows hints, and otherwise it draws the current map in the inset rectangle.
 * The map is stacked from the bottom up: background, tile layer 0, every object of the map, tile
 * layer 1, then the marks. The marks are the hover outline with its ID and the selection outlines
 * in object mode, plus the rubber band in any mode. Child widgets are drawn last, over all of it.
 */
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "game/level.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "tiles/briskel.h"
#include "tiles/brs_tileman.h"

namespace {

// The hover outline is drawn before the selection outlines, so a selected object under the pointer
// shows the lighter selection outline.
constexpr ZEPHGUI_COLOR HOVER_COLOR{88, 88, 88};
constexpr ZEPHGUI_COLOR SELECTION_COLOR{188, 188, 188};

struct TEXT_LINE {
  const char* text;
  // Negative offsets put a line above the middle and positive ones below it.
  int32_t dy;  // from the view's middle
};

void draw_lines(const TEXT_LINE* lines, int32_t n, int32_t cx, int32_t cy)
{
  if (!zgui_normal_font)
    return;
  for (int32_t i = 0; i < n; ++i)
    zgui_normal_font->textout_centre(lines[i].text, cx, cy + lines[i].dy);
}

}  // namespace

void EDITOR_VIEW::draw()
{
  if (!is_visible())
    return;
  // `no_maps` goes to the box drawing. It is true without a level, without a tile engine, or with
  // zero maps.
  BRISKEL* engine = editor.level ? editor.level->get_tileengine() : nullptr;
  const bool no_maps = !engine || engine->get_map_count() == 0;
  // The box is drawn in opaque white, so it does not take the colour left set by earlier drawing.
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, 1);
  zgui_draw_box(x, y, w, h, false, alpha, no_maps);

  zgui_set_color(zgui_color_highlight, 1.0f);
  const int32_t cx = x + w / 2, cy = y + h / 2;
  BRISKEL* tiles = editor_tiles();
  // The map itself is drawn only when layer 0 of the current map exists. With maps but no such
  // layer, only the frame and the children appear.
  if (!tiles) {
    static const TEXT_LINE start[] = {
        {"Varnstar II", -100}, {"Tarnwick Productions", -84}, {"alpha 3", -68}, {"Mission Editor", -40}};
    draw_lines(start, 4, cx, cy);
  } else if (tiles->get_map_count() == 0) {
    static const TEXT_LINE no_maps_hint[] = {{"You don't have any maps in your level!", -100},
                                             {"Add maps with 'TOOLS/ADD MAP'", -84}};
    // These hints sit below the middle, leaving a gap under the no-maps hints above it.
    static const TEXT_LINE no_tiles_hint[] = {{"You also don't have any tiles loaded!", 40},
                                              {"Load tiles with 'TOOLS/TILESET MANAGER'", 56}};
    draw_lines(no_maps_hint, 2, cx, cy);
    if (tiles->get_tileman()->get_tile_count() == 0)
      draw_lines(no_tiles_hint, 2, cx, cy);
  } else if (editor_layer(0)) {
    // For example, a view of width 200 at x 20 draws the map at x 25 with width 190.
    const int32_t ix = x + INSET, iy = y + INSET, iw = w - 2 * INSET, ih = h - 2 * INSET;
    const int32_t map = editor.current_map;
    tiles->draw_background(ix, iy, iw, ih, scroll_x, scroll_y, map);
    tiles->draw_map(ix, iy, iw, ih, scroll_x, scroll_y, map, 0);
    // Everything, spawn points and other editor-only objects included.
    editor_objects()->draw(ix, iy, iw, ih, scroll_x, scroll_y, map, true);
    tiles->draw_map(ix, iy, iw, ih, scroll_x, scroll_y, map, 1);
    // The marks come after layer 1, so the outlines stay visible over foreground tiles.
    draw_marks();
  }
  draw_children();
}

void EDITOR_VIEW::draw_marks()
{
  if (!gfx_control)
    return;
  // This adds the map-to-screen offset. With x 20 and scroll x 100, map x 150 is drawn at screen x
  // 75.
  const int32_t ox = x + INSET - scroll_x;
  const int32_t oy = y + INSET - scroll_y;
  gfx_control->set_clip(x + INSET, y + INSET, get_right() - INSET, get_bottom() - INSET);
  if (editor.edit_mode == EDIT_OBJECTS) {
    if (GAME_OBJECT* o = editor.hovered) {
      zgui_set_color(HOVER_COLOR, 1.0f);
      gfx_control->rect(o->get_x() + ox, o->get_y() + oy, o->get_right() + ox, o->get_bottom() + oy);
      if (default_font)
        default_font->textprintf(o->get_right() + ox, o->get_bottom() + oy, "ID: %d", o->get_id());
    }
    zgui_set_color(SELECTION_COLOR, 1.0f);
    // The selection can hold objects of other maps. Only those on the current map are outlined.
    for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
      GAME_OBJECT* o = n->get_data();
      if (o->get_map() == editor.current_map)
        gfx_control->rect(o->get_x() + ox, o->get_y() + oy, o->get_right() + ox, o->get_bottom() + oy);
    }
  }
  // The band corners are map positions in the order they were set. A band is present while
  // `band_x1` is not negative.
  if (band_x1 >= 0) {
    zgui_set_color(SELECTION_COLOR, 1.0f);
    gfx_control->rect(band_x1 + ox, band_y1 + oy, band_x2 + ox, band_y2 + oy);
  }
  gfx_control->set_clip(-1, 0, 0, 0);
}
