#pragma once
#include <cstdint>

#include "gui/zgui.h"
#include "gui/zgui_scrollbar.h"

// The owner's item source: stores the number of items in *count and returns
// the text of item index, or null for an index out of range.
using ZEPHGUI_LIST_GETTER = const char* (*)(int32_t index, int32_t* count);

// A list of the rows a getter supplies, one selectable. A left press selects
// the row under the pointer and the selection follows the pointer while the
// button is held; dragging out of the list above or below scrolls it a row
// every 10 ticks; the wheel scrolls a row per event. A vertical scroll bar
// shows only when more rows are held than fit.
//
// The callback gets the left release and the double-click with the selected
// row in data word 4 (-1: none); a double-click reaches it only when a row
// was selected before it. The item count, the first row shown and the scroll
// bar follow the getter when the list is drawn, so an owner draws it every
// frame.
class ZEPHGUI_LISTBOX : public ZEPHGUI {
 public:
  ZEPHGUI_LISTBOX(int32_t x, int32_t y, int32_t w, int32_t h, ZEPHGUI_LIST_GETTER getter);

  void update() override;
  void draw() override;
  void handle_events() override;

  // The panel and the rows from the first visible one; takes the item count
  // from the getter and keeps the selection and the first row within it.
  virtual void draw_items();
  // Selects the row under the point (-1 below the last item or above the
  // first row) and sets CHANGED; on the visible scroll bar it does nothing.
  virtual void select_at(int32_t px, int32_t py);

  // -1 for none.
  int32_t get_selected() const { return selected; }
  // Sets CHANGED.
  void set_selected(int32_t row);
  // As the getter reported it to the last draw.
  int32_t get_count() const { return count; }
  int32_t get_first_visible() const { return first_visible; }
  ZEPHGUI_SCROLLBAR* get_scrollbar() const { return scrollbar; }
  ZEPHGUI_LIST_GETTER get_getter() const { return getter; }
  // The pixel height of a row: the list font's, at least 1.
  static int32_t row_height();

 protected:
  // -1..n - 1.
  void keep_selection_within(int32_t n);

  ZEPHGUI_LIST_GETTER getter;
  int32_t selected;
  int32_t count;
  int32_t previous_count;
  int32_t first_visible;
  int32_t last_drawn;
  ZEPHGUI_AUTO_SCROLL auto_scroll;
  // A child, deleted with the list.
  ZEPHGUI_SCROLLBAR* scrollbar;
};
