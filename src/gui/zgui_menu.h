#pragma once
#include <cstdint>

#include "gui/zgui.h"

// One row of a menu table; a row with a null text ends the table.
struct ZEPHGUI_MENU_ITEM {
  // "" is a separator row.
  const char* text;
  // Shown right-aligned, for display only: the owner handles the keys.
  const char* shortcut;
  void (*action)();
  // Opened when the row is chosen.
  ZEPHGUI_MENU_ITEM* submenu;
  uint32_t flags;
};

enum ZEPHGUI_MENU_FLAGS : uint32_t {
  ZEPHGUI_MENU_DISABLED = 1,
};

// The menu bar at the top left of the screen (ZEPHGUI_CONTROL::set_top_menu).
// A left press on an item calls its action or opens its submenu as a popup
// below it; a left press anywhere else drops the highlight. The table is not
// owned.
class ZEPHGUI_TOPMENU : public ZEPHGUI {
 public:
  // Pixels before the first item and after each one.
  static constexpr int32_t ITEM_GAP = 15;

  explicit ZEPHGUI_TOPMENU(ZEPHGUI_MENU_ITEM* items);

  void draw() override;
  void handle_events() override;

  // Chooses the enabled item whose text lies under the point.
  virtual void open_at(int32_t px, int32_t py);
  void reset_selected() { selected = -1; }
  // The highlighted item, -1 for none.
  int32_t get_selected() const { return selected; }
  const ZEPHGUI_MENU_ITEM* get_items() const { return items; }
  // The left edge of item i's text.
  int32_t item_x(int32_t i) const;

 private:
  int32_t selected;
  ZEPHGUI_MENU_ITEM* items;
};

// A popup menu, the only child of a plain container on the control's modal
// stack (ZEPHGUI_CONTROL::popup_menu), so it takes all pointer and key input
// while open; keys do nothing to it. Its highlight follows the pointer over
// enabled rows. A left press on a row calls its action and closes the menu,
// with every menu of its cascade, one a tick; or opens its submenu at the
// menu's right edge. A left press outside closes the menu and is passed on to
// the owner, so it acts on what lies below; a right press outside only
// closes it. The table is not owned.
class ZEPHGUI_MENU : public ZEPHGUI {
 public:
  // Dashes in a separator, at most.
  static constexpr int32_t SEPARATOR_DASHES = 39;

  // top_menu: the bar, whose highlight a chosen row resets; owner: where a
  // press outside goes on to. Both may be null.
  ZEPHGUI_MENU(int32_t x, int32_t y, ZEPHGUI_MENU_ITEM* items, ZEPHGUI_TOPMENU* top_menu, ZEPHGUI* owner);

  void draw() override;
  void handle_events() override;

  // Highlights the first enabled row that covers py (a boundary between two
  // rows belongs to the upper one unless it is disabled) and, when activating,
  // chooses it. Over no enabled row nothing changes.
  virtual void select_at(int32_t px, int32_t py, bool activate);

  int32_t get_selected() const { return selected; }
  const ZEPHGUI_MENU_ITEM* get_items() const { return items; }
  ZEPHGUI* get_owner() const { return owner; }
  // The top of row k.
  int32_t row_y(int32_t k) const;
  // The dashes a separator shows in this menu.
  int32_t separator_dashes() const;

 private:
  void choose(int32_t row, int32_t py);
  void close();

  int32_t selected;
  ZEPHGUI_TOPMENU* top_menu;
  ZEPHGUI* owner;
  ZEPHGUI_MENU_ITEM* items;
};
