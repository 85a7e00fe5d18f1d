#pragma once
#include <cstdint>

#include "gui/zgui.h"
#include "gui/zgui_scrollbar.h"

class TEXTURE;

// One row as the owner's getter describes it.
struct BITMAP_LISTBOX_ITEM {
  // Null: the row takes no space and can't be selected.
  TEXTURE* image;
  // Shown as "%dx ON MAP" when the list shows usage counts.
  int32_t usage;
  // The row's tooltip.
  char text[256];
};

// Writes the item count into *count and fills *item for that index (its
// image null when there is no such item). Called for every row on every draw
// and every pointer move over the list, so it only looks things up.
using BITMAP_LISTBOX_GETTER = void (*)(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item);

// The editor's picture list (the palette, the Tileset Manager's previews):
// images one under the other, centred or, when wider than the list, drawn
// from its left edge with a horizontal bar to shift them; a vertical bar that
// shows only when the rows don't fit; the wheel and dragging beyond the top
// or bottom edge scroll. The selected row has an amber bar behind it.
//
// The list re-reads its rows from the getter at every draw: when the count
// changes, the selection and the scroll go back to the first row. The owner
// polls ZEPHGUI_FLAG_CHANGED to learn that the user picked another row.
class BITMAP_LISTBOX : public ZEPHGUI {
 public:
  // Space between rows, and the inset of the rows inside the panel.
  static constexpr int32_t ROW_GAP = 5;
  static constexpr int32_t INSET = 3;
  static constexpr int32_t BAR_SIZE = 10;

  BITMAP_LISTBOX(int32_t x, int32_t y, int32_t w, int32_t h, BITMAP_LISTBOX_GETTER getter, bool show_counts);

  void update() override;
  void draw() override;
  void handle_events() override;

  // The panel and the visible rows; keeps the selection and the first
  // visible row inside the items and steps toward a newly set selection.
  virtual void draw_items();
  // The row under the point becomes the tooltip and, unless hover_only, the
  // selection; nothing on the vertical bar.
  virtual void select_at(int32_t px, int32_t py, bool hover_only);

  int32_t get_selected() const { return selected; }
  // Any value: the next draw brings it into the items and scrolls to it, one
  // row a frame. Sets CHANGED.
  void set_selected(int32_t row);
  // The first row, scrolled to the top.
  void reset();

  int32_t get_count() const { return count; }
  int32_t get_first_visible() const { return first_visible; }
  int32_t get_last_visible() const { return last_visible; }
  ZEPHGUI_SCROLLBAR* get_vertical_bar() const { return vertical_bar; }
  ZEPHGUI_SCROLLBAR* get_horizontal_bar() const { return horizontal_bar; }

 private:
  int32_t ask_count() const;

  BITMAP_LISTBOX_GETTER getter;
  int32_t selected;
  int32_t count;
  int32_t previous_count;
  int32_t first_visible;
  int32_t last_visible;
  ZEPHGUI_AUTO_SCROLL auto_scroll;
  ZEPHGUI_SCROLLBAR* vertical_bar;
  ZEPHGUI_SCROLLBAR* horizontal_bar;
  int32_t overhang;
  uint8_t scroll_to_selection;
  uint8_t show_counts;
};
