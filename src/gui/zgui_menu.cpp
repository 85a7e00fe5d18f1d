/*
 * Draws and drives a menu bar and the popup menus it opens, both laid out from item tables that
 * end at a row with null text. The bar places its items left to right with fixed gaps. A left
 * press on an item runs its action or asks the control to pop up its submenu below it. A popup
 * lists its rows top to bottom, moves its highlight with the pointer, and on a left press chooses
 * the row under it. Choosing an action resets the bar's highlight, flags the popup's container for
 * deletion, and replays the press on the owner so that menus beneath close too.
 */
#include "gui/zgui_menu.h"

#include <string>

#include "base/event.h"
#include "base/system_control.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"

namespace {

// Text to the panel's left edge, and the room a shortcut column takes.
constexpr int32_t ROW_INDENT = 8;
constexpr int32_t SHORTCUT_GAP = 32;
// Pixels between the panel's top and the top of its first row; row_y adds it.
constexpr int32_t ROW_TOP = 2;

bool disabled(const ZEPHGUI_MENU_ITEM& item) { return (item.flags & ZEPHGUI_MENU_DISABLED) != 0; }

// Rows up to the terminator, separators included; a null table counts as 0.
int32_t row_count(const ZEPHGUI_MENU_ITEM* items)
{
  int32_t n = 0;
  for (const ZEPHGUI_MENU_ITEM* i = items; i && i->text; ++i)
    ++n;
  return n;
}

const ZEPHGUI_COLOR& row_colour(const ZEPHGUI_MENU_ITEM& item, bool selected)
{
  if (disabled(item))
    return zgui_color_disabled;
  return selected ? zgui_color_highlight : zgui_color_normal;
}

}  // namespace

// Without a table the height is still set from the font, so the bar can be placed; draw and
// open_at then show nothing and do nothing.
ZEPHGUI_TOPMENU::ZEPHGUI_TOPMENU(ZEPHGUI_MENU_ITEM* items_) : selected(-1), items(items_)
{
  type = ZEPHGUI_TYPE_TOPMENU;
  if (!items) {
    system_log_level(LOG_LEVEL_ERROR, "ZEPHGUI_TOPMENU: initialized with NULL");
    h = zgui_font_height() + 2;
    return;
  }
  // Width is ITEM_GAP before the first item plus each text's width and the gap after it; items 20
  // and 30 pixels wide give 15+20+15+30+15 = 95.
  w = ITEM_GAP;
  for (const ZEPHGUI_MENU_ITEM* i = items; i->text; ++i)
    w += zgui_text_width(i->text) + ITEM_GAP;
  h = zgui_font_height() + 4;
}

// Walks the same layout as the constructor; an index past the last item stops at the terminator
// and gives the edge after the final gap.
int32_t ZEPHGUI_TOPMENU::item_x(int32_t n) const
{
  int32_t left = x + ITEM_GAP;
  for (int32_t i = 0; i < n && items && items[i].text; ++i)
    left += zgui_text_width(items[i].text) + ITEM_GAP;
  return left;
}

void ZEPHGUI_TOPMENU::draw()
{
  if (!is_visible())
    return;
  zgui_draw_box(x, y, w, h, false, alpha, true);
  int32_t left = x + ITEM_GAP;
  for (int32_t i = 0; items && items[i].text; ++i) {
    zgui_set_color(i == selected ? zgui_color_highlight : zgui_color_normal, 1.0f);
    zgui_text(items[i].text, left, y + 1);
    left += zgui_text_width(items[i].text) + ITEM_GAP;
  }
}

void ZEPHGUI_TOPMENU::open_at(int32_t px, int32_t py)
{
  // Only x is tested against each text's span, edges included, so a press in a gap between texts
  // chooses nothing.
  if (py > y + h || !items)
    return;
  int32_t left = x + ITEM_GAP;
  for (int32_t i = 0; items[i].text; ++i) {
    const ZEPHGUI_MENU_ITEM& item = items[i];
    const int32_t width = zgui_text_width(item.text);
    if (left <= px && px <= left + width && !disabled(item)) {
      selected = i;
      // An item with both an action and a submenu runs the action first, then opens the submenu.
      if (item.action) {
        item.action();
        // The highlight drops at once after an action, so the bar only stays lit while a submenu
        // is open.
        selected = -1;
        if (zgui_control && zgui_control->get_top_dialog())
          zgui_control->get_top_dialog()->broadcast(ZEPHGUI_EV_LBUTTON_UP, px, py);
      }
      if (item.submenu && zgui_control)
        zgui_control->popup_menu(left, y + h, item.submenu, parent);
      return;
    }
    left += width + ITEM_GAP;
  }
}

void ZEPHGUI_TOPMENU::handle_events()
{
  // Every event is taken; a press while not hovered only drops the highlight.
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          state = ZEPHGUI_STATE_PRESSED;
          zgui_play_sound(zgui_sound_click);
          open_at(e.data[0], e.data[1]);
          pressed = 1;
        } else {
          selected = -1;
        }
        break;
      default:
        break;
    }
    return true;
  });
}

ZEPHGUI_MENU::ZEPHGUI_MENU(int32_t x_, int32_t y_, ZEPHGUI_MENU_ITEM* items_, ZEPHGUI_TOPMENU* top_menu_,
                           ZEPHGUI* owner_)
    : selected(-1), top_menu(top_menu_), owner(owner_), items(items_)
{
  type = ZEPHGUI_TYPE_MENU;
  x = x_;
  y = y_;
  if (!items) {
    system_log_level(LOG_LEVEL_ERROR, "ZEPHGUI_MENU: initialized with NULL");
    return;
  }
  for (const ZEPHGUI_MENU_ITEM* i = items; i->text; ++i) {
    // The panel grows to its widest row: the text plus ROW_INDENT on each side, plus the shortcut
    // and SHORTCUT_GAP when there is one; text 40 and shortcut 30 wide give 40+16+30+32 = 118.
    int32_t width = zgui_text_width(i->text) + 2 * ROW_INDENT;
    if (i->shortcut)
      width += zgui_text_width(i->shortcut) + SHORTCUT_GAP;
    if (width > w)
      w = width;
  }
  // One font line per row plus 5; four rows with a font height of 8 give 37.
  h = 5 + row_count(items) * zgui_font_height();
}

// With y = 100 and a font height of 8, row 3 starts at 100+2+24 = 126.
int32_t ZEPHGUI_MENU::row_y(int32_t k) const { return y + ROW_TOP + k * zgui_font_height(); }

int32_t ZEPHGUI_MENU::separator_dashes() const
{
  std::string dashes;
  // The width is tested before each dash is added, so the string can end one dash wider than the
  // room inside the indents.
  while (int32_t(dashes.size()) < SEPARATOR_DASHES && zgui_text_width(dashes.c_str()) < w - 2 * ROW_INDENT)
    dashes += '-';
  return int32_t(dashes.size());
}

void ZEPHGUI_MENU::draw()
{
  if (!is_visible())
    return;
  zgui_draw_box(x, y, w, h, false, alpha, true);
  // Worked out once per draw and shared by every separator row.
  const std::string dashes(size_t(separator_dashes()), '-');
  for (int32_t k = 0; items && items[k].text; ++k) {
    const ZEPHGUI_MENU_ITEM& item = items[k];
    const int32_t ty = row_y(k);
    // An empty text is a separator: dashes centred on the panel in the normal colour, with no
    // shortcut.
    if (!item.text[0]) {
      zgui_set_color(zgui_color_normal, 1.0f);
      zgui_text_centre(dashes.c_str(), x + w / 2, ty);
      continue;
    }
    zgui_set_color(row_colour(item, k == selected), 1.0f);
    zgui_text(item.text, x + ROW_INDENT, ty);
    if (item.shortcut)
      zgui_text(item.shortcut, x + w - zgui_text_width(item.shortcut) - ROW_INDENT, ty);
  }
}

void ZEPHGUI_MENU::select_at(int32_t px, int32_t py, bool activate)
{
  (void)px;
  // px is ignored, since a row spans the whole panel; rows are tried top to bottom with both edges
  // inclusive.
  const int32_t fh = zgui_font_height();
  for (int32_t k = 0; items && items[k].text; ++k) {
    const int32_t top = row_y(k);
    if (py < top || py > top + fh || disabled(items[k]))
      continue;
    selected = k;
    if (activate)
      choose(k, py);
    return;
  }
}

void ZEPHGUI_MENU::close()
{
  // Only flags the container for deletion; a menu with no parent stays open.
  if (parent)
    parent->set_flags(ZEPHGUI_FLAG_DELETE);
}

void ZEPHGUI_MENU::choose(int32_t row, int32_t py)
{
  // The order matters: the action runs first, then the bar is reset and this menu is flagged, and
  // only then is the owner pressed at a point outside every widget.
  const ZEPHGUI_MENU_ITEM& item = items[row];
  if (item.action) {
    item.action();
    if (top_menu)
      top_menu->reset_selected();
    close();
    // A menu that opened this one takes it as a press outside itself and
    // closes in turn, once it is the modal top again.
    if (owner) {
      owner->mouse_move(-1, -1);
      owner->broadcast(ZEPHGUI_EV_LBUTTON_DOWN, -1, -1);
    }
    if (zgui_control && zgui_control->get_top_dialog())
      zgui_control->get_top_dialog()->broadcast(ZEPHGUI_EV_LBUTTON_UP, -1, -1);
  }
  if (item.submenu && zgui_control)
    zgui_control->popup_menu(x + w, py, item.submenu, parent);
}

void ZEPHGUI_MENU::handle_events()
{
  drain_events([this](EVENT& e) {
    const int32_t px = e.data[0];
    const int32_t py = e.data[1];
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      // The selection stays when the pointer leaves.
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        break;
      case ZEPHGUI_EV_MOUSE_MOVE:
        // Moving only highlights a row; it never chooses one.
        select_at(px, py, false);
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          state = ZEPHGUI_STATE_PRESSED;
          zgui_play_sound(zgui_sound_click);
          select_at(px, py, true);
        } else if (!contains(px, py)) {
          close();
          // The press also acts on what lies below: another item of the bar,
          // a row of the menu that opened this one, a widget of the dialog.
          if (top_menu)
            top_menu->mouse_move(px, py);
          if (owner) {
            owner->mouse_move(px, py);
            owner->broadcast(ZEPHGUI_EV_LBUTTON_DOWN, px, py);
          }
        }
        break;
      case ZEPHGUI_EV_RBUTTON_DOWN:
        // A right press inside the panel is ignored, and one outside is not passed on.
        if (!contains(px, py))
          close();
        break;
      default:
        break;
    }
    return true;
  });
}
