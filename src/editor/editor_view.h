#pragma once
#include <cstdint>

#include "gui/zgui.h"

class GAME_OBJECT;
class ZEPHGUI_SCROLLBAR;

// The editor's map view: the current map with its background, both tile
// layers and its objects, two scroll bars, and the mouse work of each edit
// mode (painting and erasing fields, placing and removing planets, picking,
// placing, moving, turning and scaling objects, the rubber band and the
// context menus). It reads and writes the editor's state (editor_state.h).
//
// The map is drawn into the inner rectangle (x + 5, y + 5, w - 10, h - 10):
// map pixel (mx, my) shows at (mx - scroll x + x + 5, my - scroll y + y + 5).
// Two conversions of a screen point (sx, sy) are in use:
// - the map position under the pointer, (scroll x + sx - x - 5, scroll y +
//   sy - y - 5), never below 0: hovering, the band, the status line, pasting;
// - the edit position, (scroll x + sx - x, scroll y + sy - y), without the
//   inset: painting, the tile cursor and placing. Planets lie on a plane
//   that scrolls at half speed: (scroll x / 2 + sx - x, scroll y / 2 + sy - y).
// Every edit acts only where the edit position lies on the current map.
class EDITOR_VIEW : public ZEPHGUI {
 public:
  static constexpr int32_t INSET = 5;
  static constexpr int32_t BAR_SIZE = 10;
  // Edge flags: the screen edges the pointer rests on.
  static constexpr int32_t EDGE_UP = 1;
  static constexpr int32_t EDGE_DOWN = 2;
  static constexpr int32_t EDGE_LEFT = 4;
  static constexpr int32_t EDGE_RIGHT = 8;

  EDITOR_VIEW(int32_t x, int32_t y, int32_t w, int32_t h);

  void update() override;
  void draw() override;
  void handle_events() override;

  // scroll = (x, y), brought into the bars' ranges at the next update.
  void set_scroll(int32_t sx, int32_t sy);
  void scroll(int32_t dx, int32_t dy);
  void set_edge_scroll(int32_t flags) { edge_flags = flags; }
  int32_t get_edge_scroll() const { return edge_flags; }

  int32_t get_map_x() const { return map_x; }
  int32_t get_map_y() const { return map_y; }
  int32_t get_scroll_x() const { return scroll_x; }
  int32_t get_scroll_y() const { return scroll_y; }
  bool is_right_held() const { return right_held != 0; }
  bool has_band() const { return band_x1 != -1; }
  ZEPHGUI_SCROLLBAR* get_horizontal_bar() const { return horizontal_bar; }
  ZEPHGUI_SCROLLBAR* get_vertical_bar() const { return vertical_bar; }

  // The edits, at screen points.
  void paint_tile(int32_t sx, int32_t sy, bool erase);
  void move_tile_cursor(int32_t sx, int32_t sy);
  void add_planet(int32_t sx, int32_t sy);
  void remove_planet(int32_t sx, int32_t sy);
  // The palette's class centred on the edit position; the new object, or
  // null when nothing was placed.
  GAME_OBJECT* place_object(int32_t sx, int32_t sy);

  // The selected objects, each on its own map.
  void move_selection(int32_t dx, int32_t dy);
  // Whole degrees added to each angle (truncated first).
  void rotate_selection(int32_t d);
  // d / 45 added to each scale.
  void scale_selection(int32_t d);
  // The selection becomes the current map's objects whose centres lie in the
  // band, edges included.
  void select_in_band();
  // Pushes every object of the current map, and every selected object of
  // another map, back onto its map.
  void clamp_objects();

 private:
  bool in_map_area(int32_t ex, int32_t ey) const;
  // Whether the edit position of the screen point lies on the current map.
  bool edit_position_on_map(int32_t sx, int32_t sy) const;
  // One field of the active layer, by grid position; nothing off the map.
  void paint_field(int32_t fx, int32_t fy, bool erase);
  // Every field the line from the last stroke point to the screen point
  // crosses, after the first.
  void paint_stroke(int32_t sx, int32_t sy, bool erase);
  void rebuild_active_layer();
  // Hit-tests the view again where the pointer is, so the tile cursor and
  // the hovered object follow a scroll or a new palette item.
  void follow_pointer();
  void set_pointer(int32_t sx, int32_t sy);

  void on_leave();
  void on_left_down(int32_t ex, int32_t ey);
  void on_left_up(int32_t ex, int32_t ey);
  void on_right_down(int32_t ex, int32_t ey);
  void on_right_up();
  void on_mouse_move(int32_t ex, int32_t ey);
  void on_drag(int32_t dx, int32_t dy);
  void on_drop();

  void draw_marks();

  ZEPHGUI_SCROLLBAR* horizontal_bar;
  ZEPHGUI_SCROLLBAR* vertical_bar;
  uint8_t right_held;
  int32_t seen_width, seen_height;
  int32_t scroll_x, scroll_y;
  int32_t edge_flags;
  int32_t mouse_x, mouse_y;
  int32_t map_x, map_y;
  int32_t band_x1, band_y1, band_x2, band_y2;
  int32_t drag_scroll_x, drag_scroll_y;
  // The edit position a painting stroke reached last.
  int32_t stroke_x, stroke_y;
};
