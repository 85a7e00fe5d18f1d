/*
 * Carries out the view's edits at screen points. A point becomes an edit position (scroll plus
 * screen position minus the view's origin, without the inset), and tile edits divide that by the
 * field size with floor division. Every field change goes through `paint_field`, which refuses
 * grid positions off the active layer. Strokes walk a pixel line between calls, so a fast mouse
 * leaves no gaps. Planets use the half-speed plane, and objects are placed, moved, turned, scaled
 * and clamped. Each change that takes effect sets `editor.dirty`.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/texture.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"

namespace {

// Rounds toward minus infinity, so positions left of or above the map never
// share field 0 with the first column or row.
int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Pushes an object whose centre lies off the map back in: over the near edge
// it keeps a margin of half its size, over the far edge it ends flush.
void clamp_object(GAME_OBJECT* o, int32_t map)
{
  BRISKEL* tiles = editor_tiles();
  // The map's size comes from its layer 0. Nothing happens without a tile engine, with a negative
  // map, or with a missing layer.
  BRS_MAP* layer = tiles && map >= 0 ? tiles->get_map(map, 0) : nullptr;
  if (!layer)
    return;
  // For example, 40 fields of 32 pixels give a width of 1280.
  const int32_t fs = tiles->get_field_size();
  const int32_t width = layer->get_width() * fs;
  const int32_t height = layer->get_height() * fs;
  // With width 1280 and a scaled width of 64, a centre at 1300 sets x to 1216, and a centre at -10
  // sets x to 32. The y step reads `get_x()` afterwards, so it keeps the x just set.
  if (o->get_center_x() < 0)
    editor_set_position(o, o->get_scaled_width() / 2, o->get_y(), map);
  else if (o->get_center_x() > width)
    editor_set_position(o, width - o->get_scaled_width(), o->get_y(), map);
  if (o->get_center_y() < 0)
    editor_set_position(o, o->get_x(), o->get_scaled_height() / 2, map);
  else if (o->get_center_y() > height)
    editor_set_position(o, o->get_x(), height - o->get_scaled_height(), map);
}

}  // namespace

// The test always uses layer 0's size, whatever layer is active. The far edges are excluded.
bool EDITOR_VIEW::edit_position_on_map(int32_t sx, int32_t sy) const
{
  BRS_MAP* layer = editor_layer(0);
  if (!layer)
    return false;
  const int32_t fs = editor_tiles()->get_field_size();
  const int32_t px = scroll_x + sx - x;
  const int32_t py = scroll_y + sy - y;
  return px >= 0 && py >= 0 && px < layer->get_width() * fs && py < layer->get_height() * fs;
}

void EDITOR_VIEW::paint_field(int32_t fx, int32_t fy, bool erase)
{
  // Nothing happens without an active layer or with a negative layer index.
  BRS_MAP* layer = editor_layer(editor.active_layer);
  if (!layer || editor.active_layer < 0)
    return;
  // The layer wraps positions (always when erasing, and endless maps when
  // painting), so anything off the map would land on a field of its own.
  if (fx < 0 || fy < 0 || fx >= layer->get_width() || fy >= layer->get_height())
    return;
  if (erase) {
    // Erasing an empty field removes nothing and leaves `dirty` unset.
    if (!layer->get_fieldm(fx, fy, false))
      return;
    layer->remove_field(fx, fy);
  } else {
    // A null field means nothing can be painted there. The tile set is the palette's selected
    // index.
    BRS_FIELD* field = layer->get_fieldm(fx, fy, true);
    if (!field)
      return;
    field->set_tile(editor_tiles()->get_tileman(), editor_palette_selected());
  }
  editor.dirty = 1;
}

void EDITOR_VIEW::paint_tile(int32_t sx, int32_t sy, bool erase)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles)
    return;
  const int32_t fs = tiles->get_field_size();
  // For example, with x 20, scroll x 100 and sx 30, the position is 110, which with fields of 32
  // gives field 3. A position of -5 gives field -1, which `paint_field` refuses.
  paint_field(floor_div(scroll_x + sx - x, fs), floor_div(scroll_y + sy - y, fs), erase);
}

void EDITOR_VIEW::paint_stroke(int32_t sx, int32_t sy, bool erase)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles)
    return;
  const int32_t fs = tiles->get_field_size();
  // The stroke starts where the last call ended, and the end is stored before walking, so the next
  // call continues from here.
  int32_t px = stroke_x;
  int32_t py = stroke_y;
  const int32_t tx = scroll_x + sx - x;
  const int32_t ty = scroll_y + sy - y;
  stroke_x = tx;
  stroke_y = ty;

  // A pixel walk along the line; each field it enters is painted once. The
  // field the stroke stands on was painted by the previous step.
  const int32_t dx = std::abs(tx - px), step_x = px < tx ? 1 : -1;
  // Each pass moves one pixel in x, y or both, keeping `err` as the distance from the ideal line.
  const int32_t dy = -std::abs(ty - py), step_y = py < ty ? 1 : -1;
  int32_t err = dx + dy;
  // The start field is never painted here; a field is painted only when the walk enters it. From
  // (10,10) to (70,10) with fields of 32, fields 1 and 2 are painted.
  int32_t last_fx = floor_div(px, fs), last_fy = floor_div(py, fs);
  while (px != tx || py != ty) {
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      px += step_x;
    }
    if (e2 <= dx) {
      err += dx;
      py += step_y;
    }
    const int32_t fx = floor_div(px, fs), fy = floor_div(py, fs);
    if (fx != last_fx || fy != last_fy) {
      paint_field(fx, fy, erase);
      last_fx = fx;
      last_fy = fy;
    }
  }
}

void EDITOR_VIEW::move_tile_cursor(int32_t sx, int32_t sy)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles || editor.active_layer < 0 || !editor_layer(editor.active_layer))
    return;
  const int32_t fs = tiles->get_field_size();
  int32_t px = scroll_x + sx - x;
  int32_t py = scroll_y + sy - y;
  // The remainder keeps the sign of the position, so negative positions snap toward zero: -5 gives
  // 0, while 70 with fields of 32 gives 64.
  px -= px % fs;
  py -= py % fs;
  // The cursor always lies on layer 0, where the status line reads it.
  tiles->set_preview(px, py, editor_palette_selected(), editor.current_map, 0);
}

void EDITOR_VIEW::add_planet(int32_t sx, int32_t sy)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles || !edit_position_on_map(sx, sy))
    return;
  const int32_t type = editor_palette_selected();
  BRS_TILE* planet = tiles->get_planet_type(type);
  TEXTURE* picture = planet ? planet->get_image(0) : nullptr;
  if (!picture)
    return;
  // The planet is centred on the half-speed point. With scroll x 200, x 20, sx 120 and a width of
  // 64, this gives 168. The map test before it uses the full-speed edit position.
  const int32_t px = scroll_x / 2 + sx - x - picture->get_width() / 2;
  const int32_t py = scroll_y / 2 + sy - y - picture->get_height() / 2;
  tiles->get_background()->add_planet(editor.current_map, float(px), float(py), type);
  editor.dirty = 1;
}

void EDITOR_VIEW::remove_planet(int32_t sx, int32_t sy)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles || !edit_position_on_map(sx, sy))
    return;
  BRS_BACKGROUND* background = tiles->get_background();
  LIST<PLANET>* planets = background->get_planet_list(editor.current_map);
  // A removal is seen only as a change in the list's count. Without a list, `dirty` stays unset.
  const int32_t before = planets ? planets->get_count() : 0;
  background->remove_planet_at(editor.current_map, float(scroll_x / 2 + sx - x), float(scroll_y / 2 + sy - y));
  if (planets && planets->get_count() != before)
    editor.dirty = 1;
}

GAME_OBJECT* EDITOR_VIEW::place_object(int32_t sx, int32_t sy)
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects || !edit_position_on_map(sx, sy))
    return nullptr;
  // The palette's selected index picks the class. When there is no node or class at that index,
  // nothing is placed.
  LIST_NODE<OBJECT_CLASS>* node = editor.palette.get_nth(editor_palette_selected());
  OBJECT_CLASS* object_class = node ? node->get_data() : nullptr;
  if (!object_class)
    return nullptr;
  TEXTURE* picture = object_class->get_pic();
  // A class without a picture is placed with its corner, not its centre, at the edit position.
  const int32_t pw = picture ? picture->get_width() : 0;
  const int32_t ph = picture ? picture->get_height() : 0;
  GAME_OBJECT* o = objects->create_object(object_class->get_id(), AUTH, scroll_x + sx - x - pw / 2,
                                          scroll_y + sy - y - ph / 2, editor.current_map, -1);
  if (o) {
    o->reset();
    editor.dirty = 1;
  }
  // This runs even when creation failed. It clamps every object of the current map and the
  // selected objects of other maps, so the new one may be moved onto the map.
  clamp_objects();
  return o;
}

void EDITOR_VIEW::move_selection(int32_t dx, int32_t dy)
{
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    // Each object keeps its own map. An empty selection leaves `dirty` unset.
    editor_set_position(o, o->get_x() + dx, o->get_y() + dy, o->get_map());
    editor.dirty = 1;
  }
}

void EDITOR_VIEW::rotate_selection(int32_t d)
{
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    // For example, an angle of 30.7 with d 5 becomes 35.
    o->set_angle(std::trunc(o->get_angle()) + float(d));
    editor.dirty = 1;
  }
}

void EDITOR_VIEW::scale_selection(int32_t d)
{
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    // A d of 45 adds 1.0 and a d of 9 adds 0.2. The division is done in double before narrowing to
    // float.
    o->set_scale(float(o->get_scale() + d / 45.0));
    editor.dirty = 1;
  }
}

void EDITOR_VIEW::select_in_band()
{
  // The selection is cleared first, so it ends empty when there is no handler or no current map.
  editor.selection.clear();
  OBJ_HANDLER* objects = editor_objects();
  if (!objects || editor.current_map < 0)
    return;
  // The corners are ordered, so a band dragged from (300,200) to (100,50) tests x from 100 to 300
  // and y from 50 to 200.
  const int32_t x1 = std::min(band_x1, band_x2), x2 = std::max(band_x1, band_x2);
  const int32_t y1 = std::min(band_y1, band_y2), y2 = std::max(band_y1, band_y2);
  const int32_t n = objects->get_object_count(editor.current_map);
  for (int32_t i = 0; i < n; ++i) {
    GAME_OBJECT* o = objects->get_object(i, editor.current_map);
    if (!o)
      continue;
    const int32_t cx = o->get_center_x(), cy = o->get_center_y();
    if (x1 <= cx && cx <= x2 && y1 <= cy && cy <= y2)
      editor.selection.append(o);
  }
}

void EDITOR_VIEW::clamp_objects()
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects || !editor_layer(0))
    return;
  const int32_t map = editor.current_map;
  // The count is read once, before any object moves.
  const int32_t n = objects->get_object_count(map);
  for (int32_t i = 0; i < n; ++i)
    if (GAME_OBJECT* o = objects->get_object(i, map))
      clamp_object(o, map);
  // A group drag or a paste also moves selected objects of other maps; each
  // goes back onto its own map, or it would be saved outside it.
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    if (o->get_map() != map)
      clamp_object(o, o->get_map());
  }
}
