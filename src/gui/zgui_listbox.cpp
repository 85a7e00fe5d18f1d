/*
 * Implements a scrollable list with one selectable row, fed by a getter that is called with index
 * 0 for the count and with each shown index for its text. draw takes the current count, clamps the
 * selection and the first row, and, when the count changed since the last draw, sets the child
 * scroll bar's range and shows it only if rows overflow. update ticks auto-scroll while a drag is
 * on, handles the mouse events and copies a changed scroll bar value into first_visible. Release
 * and double-click events carry the selected row to the callback in data word 4.
 */
#include "gui/zgui_listbox.h"

#include <new>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_scrollbar.h"

namespace {

// The scroll bar covers the rightmost BAR_WIDTH pixels of the panel.
constexpr int32_t BAR_WIDTH = 10;
// Rows start MARGIN pixels below the top, and clicks are measured from there too.
constexpr int32_t MARGIN = 3;
constexpr int32_t TEXT_INDENT = 5;

// A font that failed to load measures 0; rows still need a height to be
// counted by.
int32_t at_least_one(int32_t height) { return height >= 1 ? height : 1; }

// Asks for item 0 only to have the count stored; without a getter the list is empty.
int32_t item_count(ZEPHGUI_LIST_GETTER getter)
{
  int32_t n = 0;
  if (getter)
    getter(0, &n);
  return n;
}

}  // namespace

int32_t ZEPHGUI_LISTBOX::row_height() { return at_least_one(zgui_list_font ? zgui_list_font->get_height() : 0); }

ZEPHGUI_LISTBOX::ZEPHGUI_LISTBOX(int32_t x_, int32_t y_, int32_t w_, int32_t h_, ZEPHGUI_LIST_GETTER getter_)
    : getter(getter_),
      selected(0),
      count(0),
      previous_count(-1),
      first_visible(0),
      last_drawn(0),
      scrollbar(nullptr)
{
  type = ZEPHGUI_TYPE_LISTBOX;
  set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  x = x_;
  y = y_;
  w = w_;
  h = h_;
  // Starts with range 0..0, hidden and disabled, until draw knows the count.
  scrollbar = new (std::nothrow) ZEPHGUI_SCROLLBAR(x + w - BAR_WIDTH, y, BAR_WIDTH, h, 0, 0, ZEPHGUI_VERTICAL);
  if (!scrollbar)
    fatal_error("ZEPHGUI_LISTBOX: unable to create the scroll bar");
  scrollbar->set_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
  add_child(scrollbar);
}

void ZEPHGUI_LISTBOX::keep_selection_within(int32_t n)
{
  if (selected > n - 1)
    selected = n - 1;
  if (selected < -1)
    selected = -1;
}

void ZEPHGUI_LISTBOX::set_selected(int32_t row)
{
  selected = row;
  set_flags(ZEPHGUI_FLAG_CHANGED);
}

void ZEPHGUI_LISTBOX::update()
{
  auto_scroll.tick(dragging != 0, scrollbar);
  // The getter's count may have shrunk since the last draw, so the selection is clamped before
  // events use it.
  keep_selection_within(item_count(getter));

  handle_events();
  update_children();

  // Read only while enabled, so a hidden bar's value never moves the list.
  if (scrollbar->is_changed() && !scrollbar->is_disabled()) {
    first_visible = scrollbar->get_value();
    scrollbar->clear_changed();
  }
}

void ZEPHGUI_LISTBOX::draw()
{
  if (!is_visible())
    return;
  draw_items();
  if (count != previous_count) {
    // An empty list after a long one would give a negative maximum.
    const int32_t max = count - (last_drawn - first_visible) + 1;
    scrollbar->set_max(max > 0 ? max : 0);
    scrollbar->set_value(first_visible);
    // Uses the normal font's height, not row_height: in 100 pixels with a 10-pixel font the bar
    // shows from 11 items.
    const int32_t rows = h / at_least_one(zgui_font_height());
    if (count - rows < 1)
      scrollbar->set_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
    else
      scrollbar->clear_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
    // Only a changed count resets the bar, so scrolling between draws isn't undone each frame.
    previous_count = count;
  }
  draw_children();
}

void ZEPHGUI_LISTBOX::draw_items()
{
  const int32_t fh = row_height();
  int32_t ty = y + MARGIN;
  zgui_draw_box(x, y, w, h, false, alpha, true);
  if (gfx_control)
    gfx_control->set_clip(x + MARGIN, y + MARGIN, x + w - 6, y + h - 6);

  count = item_count(getter);
  keep_selection_within(count);

  const int32_t rows = h / fh;
  // Allows scrolling one row past the last full page: 30 items and 10 rows allow at most 21.
  if (first_visible > count - rows + 1)
    first_visible = count - rows + 1 > 0 ? count - rows + 1 : 0;

  for (int32_t i = first_visible; i < count; ++i) {
    zgui_set_color(i == selected ? zgui_color_highlight : zgui_color_normal, alpha);
    int32_t ignored = 0;
    // The count this call stores is not used; only the text is drawn.
    zgui_text(getter(i, &ignored), x + TEXT_INDENT, ty);
    ty += fh;
    last_drawn = i;
    // Stops once a row reaches past the bottom, so the last row drawn may be clipped.
    if (ty > y + h)
      break;
  }
  if (gfx_control)
    gfx_control->set_clip(-1, 0, 0, 0);
}

void ZEPHGUI_LISTBOX::select_at(int32_t px, int32_t py)
{
  // Clicks on the visible scroll bar are left to the bar.
  if (scrollbar->is_visible() && px >= scrollbar->get_x())
    return;
  const int32_t fh = row_height();
  const int32_t top = y + MARGIN;
  int32_t row = -1;
  if (py > top) {
    // Row k covers top + k * fh < py <= top + (k + 1) * fh.
    const int64_t k = (int64_t(py) - top - 1) / fh;
    // k counts from first_visible, so a hit follows the scroll position.
    if (first_visible + k < count)
      row = int32_t(first_visible + k);
  }
  selected = row;
  set_flags(ZEPHGUI_FLAG_CHANGED);
}

void ZEPHGUI_LISTBOX::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (!is_hovered())
          return false;
        state = ZEPHGUI_STATE_PRESSED;
        zgui_play_sound(zgui_sound_click);
        select_at(e.data[0], e.data[1]);
        pressed = 1;
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        // A release away from the list, after a press on it, is on no row.
        e.data[4] = -1;
        if (is_hovered()) {
          state = ZEPHGUI_STATE_HIGHLIGHT;
          e.data[4] = selected;
        }
        // Only a release that ends a press on the list.
        if (!pressed)
          return false;
        pressed = 0;
        break;
      case ZEPHGUI_EV_LBUTTON_DBLCLK:
        if (!is_hovered() || selected < 0)
          return false;
        // Selects again at the double-click point, so data word 4 names the row under it, possibly
        // -1.
        select_at(e.data[0], e.data[1]);
        e.data[4] = selected;
        break;
      case ZEPHGUI_EV_MOUSE_MOVE:
        if (pressed)
          select_at(e.data[0], e.data[1]);
        break;
      case ZEPHGUI_EV_WHEEL:
        // One row per wheel event whatever its amount; a positive amount moves up.
        scrollbar->set_value(scrollbar->get_value() + (e.data[0] > 0 ? -1 : 1));
        break;
      case ZEPHGUI_EV_DRAG:
        auto_scroll.follow(e.data[3], y, y + h);
        // update ticks the auto-scroller only while this is set, until the drop.
        dragging = 1;
        break;
      case ZEPHGUI_EV_DROP:
        dragging = 0;
        break;
      default:
        break;
    }
    return true;
  });
}
