#include "editor/editor_view.h"

#include <allegro.h>

#include <algorithm>
#include <new>

#include "base/event.h"
#include "base/input_control.h"
#include "base/input_source.h"
#include "base/switches.h"
#include "base/system.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_widgets.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_scrollbar.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

namespace {

bool ctrl_held() { return input_control && (input_control->get_source().key_shifts() & KB_CTRL_FLAG) != 0; }

bool tile_layer_active() { return editor.active_layer >= 0; }

ZEPHGUI_SCROLLBAR* make_bar(int32_t x, int32_t y, int32_t w, int32_t h, int32_t orientation)
{
  return editor_made(new (std::nothrow) ZEPHGUI_SCROLLBAR(x, y, w, h, 0, 0, orientation), "EDITOR_VIEW");
}

}  // namespace

EDITOR_VIEW::EDITOR_VIEW(int32_t x, int32_t y, int32_t w, int32_t h)
    : horizontal_bar(nullptr),
      vertical_bar(nullptr),
      right_held(0),
      seen_width(-1),
      seen_height(-1),
      scroll_x(0),
      scroll_y(0),
      edge_flags(0),
      mouse_x(0),
      mouse_y(0),
      map_x(0),
      map_y(0),
      band_x1(-1),
      band_y1(0),
      band_x2(0),
      band_y2(0),
      drag_scroll_x(0),
      drag_scroll_y(0),
      stroke_x(0),
      stroke_y(0)
{
  type = ZEPHGUI_TYPE_FRAME;
  this->x = x;
  this->y = y;
  this->w = w;
  this->h = h;
  set_flags(ZEPHGUI_FLAG_MOUSE | ZEPHGUI_FLAG_DRAGGABLE);
  horizontal_bar = make_bar(x, y + h - BAR_SIZE, w - BAR_SIZE, BAR_SIZE, ZEPHGUI_HORIZONTAL);
  add_child(horizontal_bar);
  vertical_bar = make_bar(x + w - BAR_SIZE, y, BAR_SIZE, h, ZEPHGUI_VERTICAL);
  add_child(vertical_bar);
}

void EDITOR_VIEW::follow_pointer()
{
  // The stored position is the last one this view handled; moves queued in
  // this tick come after this call, so the stored one may be a move behind
  // (or far behind, after a jump to a screen edge). The input's own position
  // is where the pointer is now.
  if (input_control)
    mouse_move(input_control->get_source().mouse_x(), input_control->get_source().mouse_y());
  else
    mouse_move(mouse_x, mouse_y);
}

void EDITOR_VIEW::set_scroll(int32_t sx, int32_t sy)
{
  scroll_x = sx;
  scroll_y = sy;
  scroll(0, 0);
}

void EDITOR_VIEW::scroll(int32_t dx, int32_t dy)
{
  scroll_x += dx;
  scroll_y += dy;
  horizontal_bar->set_value(scroll_x);
  vertical_bar->set_value(scroll_y);
  if (is_hovered())
    follow_pointer();
}

void EDITOR_VIEW::update()
{
  if (BRS_MAP* layer = editor_layer(0)) {
    if (layer->get_width() != seen_width || layer->get_height() != seen_height) {
      seen_width = layer->get_width();
      seen_height = layer->get_height();
      // A map smaller than the view doesn't scroll at all.
      const int32_t fs = editor_tiles()->get_field_size();
      horizontal_bar->set_max(std::max(0, seen_width * fs - w + BAR_SIZE));
      vertical_bar->set_max(std::max(0, seen_height * fs - h + BAR_SIZE));
      // A scroll set for this map before its ranges were known (the map
      // buttons, a level just loaded) was cut to the old ranges.
      horizontal_bar->set_value(scroll_x);
      vertical_bar->set_value(scroll_y);
    }
  }

  if (editor.palette_list && editor.palette_list->is_changed()) {
    // The tile cursor and the hovered object follow the new palette item at
    // once.
    editor.palette_list->clear_changed();
    if (is_hovered())
      follow_pointer();
  }

  if (edge_flags > 0) {
    if (edge_flags & EDGE_UP)
      vertical_bar->set_value(vertical_bar->get_value() - e_scrollspeed);
    if (edge_flags & EDGE_DOWN)
      vertical_bar->set_value(vertical_bar->get_value() + e_scrollspeed);
    if (edge_flags & EDGE_LEFT)
      horizontal_bar->set_value(horizontal_bar->get_value() - e_scrollspeed);
    if (edge_flags & EDGE_RIGHT)
      horizontal_bar->set_value(horizontal_bar->get_value() + e_scrollspeed);
    if (is_hovered())
      follow_pointer();
  }

  scroll_x = horizontal_bar->get_value();
  scroll_y = vertical_bar->get_value();

  handle_events();
  update_children();
}

bool EDITOR_VIEW::in_map_area(int32_t ex, int32_t ey) const
{
  return is_hovered() && ex < vertical_bar->get_x() && ey < horizontal_bar->get_y() && editor.current_map != -1;
}

void EDITOR_VIEW::set_pointer(int32_t sx, int32_t sy)
{
  mouse_x = sx;
  mouse_y = sy;
  map_x = std::max(0, scroll_x + sx - x - INSET);
  map_y = std::max(0, scroll_y + sy - y - INSET);
}

void EDITOR_VIEW::rebuild_active_layer()
{
  if (BRS_MAP* layer = editor_layer(editor.active_layer))
    layer->init_fields();
}

void EDITOR_VIEW::handle_events()
{
  drain_events([this](EVENT& e) {
    const int32_t ex = e.data[0];
    const int32_t ey = e.data[1];
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        on_leave();
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (in_map_area(ex, ey))
          on_left_down(ex, ey);
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        on_left_up(ex, ey);
        break;
      case ZEPHGUI_EV_RBUTTON_DOWN:
        if (in_map_area(ex, ey))
          on_right_down(ex, ey);
        break;
      case ZEPHGUI_EV_RBUTTON_UP:
        on_right_up();
        break;
      case ZEPHGUI_EV_MOUSE_MOVE:
        on_mouse_move(ex, ey);
        break;
      case ZEPHGUI_EV_DRAG:
        if (editor.edit_mode == EDIT_OBJECTS)
          on_drag(ex, ey);
        break;
      case ZEPHGUI_EV_DROP:
        on_drop();
        break;
      default:
        break;
    }
    return true;
  });
}

void EDITOR_VIEW::on_leave()
{
  hover_leave();
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  // The keys that act on the hovered object must not reach one the pointer
  // is no longer over. A press on it holds it: a drag that leaves the view
  // at once goes on moving what it took, and its release forgets it.
  if (!pressed)
    editor.hovered = nullptr;
  // The release of a stroke that left the view, or that a dialog cut off (its
  // opening sends this), never arrives: the stroke ends here.
  if ((pressed || right_held) && tile_layer_active())
    rebuild_active_layer();
  pressed = 0;
  right_held = 0;
  if (BRISKEL* tiles = editor_tiles())
    tiles->clear_preview();
}

void EDITOR_VIEW::on_left_down(int32_t ex, int32_t ey)
{
  pressed = 1;
  if (tile_layer_active()) {
    paint_tile(ex, ey, false);
    stroke_x = scroll_x + ex - x;
    stroke_y = scroll_y + ey - y;
  } else if (editor.edit_mode == EDIT_OBJECTS) {
    GAME_OBJECT* hovered = editor.hovered;
    if (!hovered)
      return;
    if (ctrl_held()) {
      if (editor_is_selected(hovered))
        editor.selection.remove_data(hovered);
      else
        editor.selection.append(hovered);
    } else if (!editor_is_selected(hovered)) {
      // A click on a selected object keeps the group, so it can be dragged.
      editor_select_only(hovered);
    }
  } else if (editor.edit_mode == EDIT_PARALLAX) {
    add_planet(ex, ey);
  }
}

void EDITOR_VIEW::on_left_up(int32_t ex, int32_t ey)
{
  const bool over_view = is_hovered();
  const bool was_pressed = pressed != 0;
  pressed = 0;
  if (band_x1 != -1) {
    // Every release ends the band; it selects only over the view.
    if (over_view && editor.edit_mode == EDIT_OBJECTS) {
      band_x2 = map_x;
      band_y2 = map_y;
      select_in_band();
    }
    band_x1 = -1;
  } else if (over_view && was_pressed) {
    if (editor.edit_mode == EDIT_OBJECTS) {
      // A drag whose objects a key took away (DEL, CTRL+X) ends with
      // nothing selected, but its release is no click that places.
      if (editor.selection.get_count() > 0 && !editor.hovered && !dragging)
        editor_deselect_all();
      else if (editor.selection.get_count() == 0 && !editor.hovered && !ctrl_held() && !dragging)
        editor.hovered = place_object(ex, ey);
    } else if (tile_layer_active()) {
      rebuild_active_layer();
    }
  }
  if (over_view)
    move_tile_cursor(mouse_x, mouse_y);
  else
    editor.hovered = nullptr;
}

void EDITOR_VIEW::on_right_down(int32_t ex, int32_t ey)
{
  if (tile_layer_active()) {
    paint_tile(ex, ey, true);
    right_held = 1;
    stroke_x = scroll_x + ex - x;
    stroke_y = scroll_y + ey - y;
  } else if (editor.edit_mode == EDIT_OBJECTS) {
    GAME_OBJECT* hovered = editor.hovered;
    if (!hovered) {
      if (editor.selection.get_count() > 0)
        editor_deselect_all();
      else if (zgui_control)
        zgui_control->popup_menu(ex, ey, editor_space_menu, nullptr);
      return;
    }
    if (!editor_is_selected(hovered))
      editor_select_only(hovered);
    if (zgui_control)
      zgui_control->popup_menu(ex, ey, editor_object_menu, nullptr);
  } else if (editor.edit_mode == EDIT_PARALLAX) {
    remove_planet(ex, ey);
  }
}

void EDITOR_VIEW::on_right_up()
{
  right_held = 0;
  if (is_hovered())
    move_tile_cursor(mouse_x, mouse_y);
  if (tile_layer_active() && editor.current_map != -1)
    rebuild_active_layer();
}

void EDITOR_VIEW::on_mouse_move(int32_t ex, int32_t ey)
{
  if (is_hovered()) {
    if (tile_layer_active()) {
      if (pressed || right_held)
        paint_stroke(ex, ey, right_held != 0);
      move_tile_cursor(ex, ey);
      if (zgui_control)
        zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
    } else if (editor.edit_mode == EDIT_OBJECTS) {
      // Taken at the position of the previous move, so hovering lags one
      // move behind the pointer.
      if (OBJ_HANDLER* objects = editor_objects())
        if (editor.current_map != -1)
          editor.hovered = objects->get_object(map_x, map_y, editor.current_map);
      static const int32_t cursors[] = {ZEPHGUI_CURSOR_MOVE, ZEPHGUI_CURSOR_ROTATE, ZEPHGUI_CURSOR_SCALE};
      const int32_t mode = std::clamp(editor.transform_mode, 0, 2);
      if (zgui_control)
        zgui_control->set_mouse_cursor(editor.hovered ? cursors[mode] : ZEPHGUI_CURSOR_NORMAL);
      if (band_x1 != -1) {
        band_x2 = map_x;
        band_y2 = map_y;
      }
    }
  }
  set_pointer(ex, ey);
}

void EDITOR_VIEW::on_drag(int32_t dx, int32_t dy)
{
  if (!editor.hovered && band_x1 == -1 && editor.current_map != -1 && !dragging) {
    band_x1 = band_x2 = map_x;
    band_y1 = band_y2 = map_y;
  }
  if (band_x1 != -1)
    return;
  switch (editor.transform_mode) {
    case TRANSFORM_MOVE:
      if (!dragging) {
        drag_scroll_x = scroll_x;
        drag_scroll_y = scroll_y;
      }
      // The objects follow the pointer also while the view scrolls under it.
      move_selection(dx + scroll_x - drag_scroll_x, dy + scroll_y - drag_scroll_y);
      drag_scroll_x = scroll_x;
      drag_scroll_y = scroll_y;
      break;
    case TRANSFORM_ROTATE:
      rotate_selection(dy);
      break;
    case TRANSFORM_SCALE:
      scale_selection(dy);
      break;
    default:
      return;
  }
  dragging = 1;
}

void EDITOR_VIEW::on_drop()
{
  if (editor.edit_mode == EDIT_OBJECTS && dragging)
    clamp_objects();
  dragging = 0;
}
