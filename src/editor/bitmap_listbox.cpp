/*
 * Implements the image list control, whose rows come from the owner's getter; the getter reports
 * the item count and fills one item per index. draw_items asks for the count again on every draw,
 * resets the selection and scroll when the count changed, and draws rows from first_visible until
 * one passes the bottom. It records last_visible and the widest overhang, from which draw sizes
 * the vertical bar and shows or hides it. update copies the bar's value back into first_visible.
 * handle_events turns clicks, moves, wheel turns and drags into selection, tooltips and bar
 * movement, using select_at to walk the rows from first_visible just as drawing does.
 */
#include "editor/bitmap_listbox.h"

#include <algorithm>
#include <new>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "editor/editor_widgets.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_scrollbar.h"

namespace {

// The bar behind the selected row.
constexpr ZEPHGUI_COLOR SELECTION_COLOR{157, 125, 0};

// Keeps a row inside 0..count-1, or 0 when there are no rows: with count 5, 7 becomes 4 and -2
// becomes 0.
int32_t clamp_row(int32_t row, int32_t count) { return count > 0 ? std::clamp(row, 0, count - 1) : 0; }

ZEPHGUI_SCROLLBAR* make_bar(int32_t x, int32_t y, int32_t w, int32_t h, int32_t orientation)
{
  return editor_made(new (std::nothrow) ZEPHGUI_SCROLLBAR(x, y, w, h, 0, 0, orientation), "BITMAP_LISTBOX");
}

}  // namespace

BITMAP_LISTBOX::BITMAP_LISTBOX(int32_t x, int32_t y, int32_t w, int32_t h, BITMAP_LISTBOX_GETTER getter,
                               bool show_counts)
    : getter(getter),
      selected(0),
      count(0),
      previous_count(-1),
      first_visible(0),
      last_visible(0),
      vertical_bar(nullptr),
      horizontal_bar(nullptr),
      overhang(0),
      scroll_to_selection(0),
      show_counts(show_counts)
{
  type = ZEPHGUI_TYPE_LISTBOX;
  this->x = x;
  this->y = y;
  this->w = w;
  this->h = h;
  set_flags(ZEPHGUI_FLAG_MOUSE | ZEPHGUI_FLAG_DRAGGABLE);

  // The vertical bar starts hidden and disabled, and draw shows it once the rows overflow. The
  // horizontal bar stops BAR_SIZE short of the right edge, leaving the corner to the vertical bar.
  vertical_bar = make_bar(x + w - BAR_SIZE, y, BAR_SIZE, h, ZEPHGUI_VERTICAL);
  vertical_bar->set_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
  add_child(vertical_bar);
  horizontal_bar = make_bar(x, y + h - BAR_SIZE, w - BAR_SIZE, BAR_SIZE, ZEPHGUI_HORIZONTAL);
  add_child(horizontal_bar);
}

int32_t BITMAP_LISTBOX::ask_count() const
{
  // Index 0 is asked only for the count; a negative count is treated as 0.
  if (!getter)
    return 0;
  int32_t n = 0;
  BITMAP_LISTBOX_ITEM item{};
  getter(0, &n, &item);
  return std::max(n, 0);
}

void BITMAP_LISTBOX::set_selected(int32_t row)
{
  selected = row;
  set_flags(ZEPHGUI_FLAG_CHANGED);
  // Makes draw_items step the bar toward the new row on the frames that follow.
  scroll_to_selection = 1;
}

void BITMAP_LISTBOX::reset()
{
  selected = 0;
  // Unlike set_selected, this doesn't set CHANGED or ask for scrolling.
  first_visible = 0;
}

void BITMAP_LISTBOX::update()
{
  // Auto-scroll moves the vertical bar while a drag is on; the bar's new value reaches
  // first_visible below.
  auto_scroll.tick(dragging != 0, vertical_bar);
  handle_events();
  update_children();

  // A disabled bar, which is the case while all rows fit, leaves first_visible alone.
  if (vertical_bar->is_changed() && !vertical_bar->is_disabled()) {
    first_visible = vertical_bar->get_value();
    vertical_bar->clear_changed();
  }
}

void BITMAP_LISTBOX::draw()
{
  if (!is_visible())
    return;
  draw_items();

  if (count != previous_count) {
    // The old last row stays when nothing was drawn, so the range can come
    // out below 0.
    vertical_bar->set_max(std::max(0, count - (last_visible - first_visible) + 1));
    vertical_bar->set_value(first_visible);
    if (last_visible + 1 < count && !vertical_bar->is_visible())
      vertical_bar->clear_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
    else if (count <= last_visible + 1)
      vertical_bar->set_flags(ZEPHGUI_FLAG_HIDDEN | ZEPHGUI_FLAG_DISABLED);
    previous_count = count;
  }
  draw_children();
}

void BITMAP_LISTBOX::draw_items()
{
  zgui_draw_box(x, y, w, h, false, alpha, false);
  // Rows and images are clipped to the panel inside its inset.
  if (gfx_control)
    gfx_control->set_clip(x + INSET, y + INSET, x + w - 2 * INSET, y + h - 2 * INSET);

  const int32_t n = ask_count();
  // A new count sends the selection and the scroll back to the first row, and resizes the bar for
  // the new rows.
  if (n != count) {
    first_visible = 0;
    selected = 0;
    vertical_bar->set_max(std::max(0, n - 1));
    count = n;
  }
  selected = clamp_row(selected, count);
  first_visible = clamp_row(first_visible, count);

  const int32_t old_overhang = overhang;
  // overhang is rebuilt each draw from the rows actually drawn.
  overhang = 0;
  int32_t row_y = y + INSET;
  bool fully_shown = false;
  const int32_t shift = horizontal_bar->get_value();
  for (int32_t i = first_visible; i < count; ++i) {
    int32_t unused = 0;
    BITMAP_LISTBOX_ITEM item{};
    getter(i, &unused, &item);
    // Rows without an image take no height and aren't drawn.
    if (!item.image)
      continue;
    const int32_t iw = item.image->get_width();
    const int32_t ih = item.image->get_height();
    if (i == selected) {
      zgui_set_color(SELECTION_COLOR, 1.0f);
      if (gfx_control)
        gfx_control->rectfill(x, row_y - 2, x + w, row_y + ih + 2);
      // fully_shown is set only when the selected row was drawn with its bottom above the
      // horizontal bar. A selection above first_visible or below the drawn rows leaves it false.
      fully_shown = row_y + ih < y + h - BAR_SIZE;
    }
    if (gfx_control)
      gfx_control->set_color(1, 1, 1, 1);
    // In a list 100 wide with no shift, a 40-wide image starts at x + 30. A 140-wide one starts at
    // x minus the horizontal bar's value.
    item.image->draw(iw < w ? x + w / 2 - iw / 2 - shift : x - shift, row_y);
    if (show_counts && zgui_normal_font) {
      zgui_set_color(zgui_color_highlight, 1.0f);
      zgui_normal_font->textprintf(x + 8, row_y, "%dx ON MAP", item.usage);
    }
    // The widest drawn image beyond the list width, and never below 0: an image 140 wide in a list
    // of 100 gives 40, which becomes the horizontal bar's range.
    overhang = std::max(overhang, iw - w);
    row_y += ih + ROW_GAP;
    last_visible = i;
    // The row that crosses the bottom is still drawn, cut by the clip, and counts as last_visible.
    if (row_y > y + h - BAR_SIZE)
      break;
  }
  if (overhang != old_overhang)
    horizontal_bar->set_max(overhang);
  if (gfx_control)
    gfx_control->set_clip(-1, 0, 0, 0);

  if (scroll_to_selection) {
    // A row taller than the list is never fully shown: it stops as the first
    // row instead of swinging between two scroll positions. So does a step
    // the bar can't take.
    const int32_t before = vertical_bar->get_value();
    // Moves one row per frame toward the selection. The check below ends the stepping once the row
    // shows, is the first row, or the bar didn't move.
    if (!fully_shown && selected != first_visible)
      vertical_bar->set_value(before + (selected < first_visible ? -1 : 1));
    if (fully_shown || selected == first_visible || vertical_bar->get_value() == before)
      scroll_to_selection = 0;
  }
}

void BITMAP_LISTBOX::select_at(int32_t px, int32_t py, bool hover_only)
{
  // Points on a visible vertical bar belong to the bar.
  if (vertical_bar->is_visible() && px >= vertical_bar->get_x())
    return;
  const int32_t n = ask_count();
  selected = clamp_row(selected, n);

  int32_t row_top = y + INSET;
  for (int32_t i = first_visible; i < n; ++i) {
    int32_t unused = 0;
    BITMAP_LISTBOX_ITEM item{};
    getter(i, &unused, &item);
    if (!item.image)
      continue;
    const int32_t ih = item.image->get_height();
    // Strict bounds: a pointer exactly on a row's top or bottom edge, or in the gap between rows,
    // matches nothing.
    if (row_top < py && py < row_top + ih) {
      if (!hover_only) {
        selected = i;
        set_flags(ZEPHGUI_FLAG_CHANGED);
      }
      set_tooltip(item.text);
      return;
    }
    row_top += ih + ROW_GAP;
    if (row_top > y + h)
      break;
  }
  // Off every row, the tooltip is cleared.
  set_tooltip(nullptr);
}

void BITMAP_LISTBOX::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        // A release outside (or during a dialog, whose opening sends this)
        // never reaches the list, so a press ends here too.
        pressed = 0;
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        // A press outside the list returns false instead of selecting anything.
        if (!is_hovered())
          return false;
        state = ZEPHGUI_STATE_PRESSED;
        zgui_play_sound(zgui_sound_click);
        select_at(e.data[0], e.data[1], false);
        pressed = 1;
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        if (is_hovered()) {
          state = ZEPHGUI_STATE_HIGHLIGHT;
          // On release over the list, the selected row is passed out in data[4]; the double click
          // below does the same.
          e.data[4] = selected;
        }
        pressed = 0;
        break;
      case ZEPHGUI_EV_LBUTTON_DBLCLK:
        e.data[4] = selected;
        return is_hovered();
      case ZEPHGUI_EV_MOUSE_MOVE:
        // Without a press, moving only changes the tooltip; with the button held, the selection
        // follows the pointer.
        select_at(e.data[0], e.data[1], !pressed);
        break;
      case ZEPHGUI_EV_WHEEL:
        // A data[0] below 1 moves the bar one row down; anything else moves it one row up.
        vertical_bar->set_value(vertical_bar->get_value() + (e.data[0] < 1 ? 1 : -1));
        break;
      case ZEPHGUI_EV_DRAG:
        // The pointer's y in data[3] is held against the list's top and bottom, and update keeps
        // ticking the auto-scroll until the drop.
        auto_scroll.follow(e.data[3], y, y + h);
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
