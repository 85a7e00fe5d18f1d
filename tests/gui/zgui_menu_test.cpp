#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "gui/zgui_alert.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_menu.h"
#include "gui_driver.h"

namespace {

std::vector<std::string> called;
int32_t alert_result = -2;

void on_new() { called.push_back("new"); }
void on_one() { called.push_back("one"); }
void on_ask() { alert_result = ZEPHGUI_ALERT("Really?", nullptr, nullptr, "Yes", "No"); }

ZEPHGUI_MENU_ITEM recent[] = {
    {"One", nullptr, on_one, nullptr, 0},
    {"Two", nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};
ZEPHGUI_MENU_ITEM file_menu[] = {
    {"New", "CTRL-N", on_new, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Save", "CTRL-S", on_new, nullptr, ZEPHGUI_MENU_DISABLED},
    {"Recent", ">", nullptr, recent, 0},
    {"Ask", nullptr, on_ask, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};
ZEPHGUI_MENU_ITEM edit_menu[] = {
    {"Undo", nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};
ZEPHGUI_MENU_ITEM bar[] = {
    {"File", nullptr, nullptr, file_menu, 0},
    {"Edit", nullptr, nullptr, edit_menu, 0},
    {"Help", nullptr, nullptr, nullptr, ZEPHGUI_MENU_DISABLED},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

class MenuTest : public GUI_DRIVER_TEST {
 protected:
  void SetUp() override
  {
    GUI_DRIVER_TEST::SetUp();
    called.clear();
    alert_result = -2;
    zgui_control->set_top_menu(bar);
    fh = zgui_font_height();
  }

  // Popups a test left open are the control's to delete, which it does only
  // once they close.
  void TearDown() override
  {
    while (ZEPHGUI* open = zgui_control->get_modal_top()) {
      zgui_control->pop_modal();
      delete open;
    }
    GUI_DRIVER_TEST::TearDown();
  }

  ZEPHGUI_TOPMENU* top() const { return zgui_control->get_top_menu(); }
  int depth() const
  {
    int n = 0;
    for (ZEPHGUI* m = zgui_control->get_modal_top(); m; m = m->get_modal_below())
      ++n;
    return n;
  }
  // Clicks the middle of bar item i's text.
  void click_bar(int i)
  {
    driver.click(top()->item_x(i) + zgui_text_width(bar[i].text) / 2, top()->get_y() + top()->get_h() / 2);
  }

  int32_t fh = 0;
};

}  // namespace

// The bar: its items 15 pixels apart; the popup: as wide as its widest row
// with the shortcut column, a row per font line and a margin.
TEST_F(MenuTest, BarAndPopupSizes)
{
  int32_t bar_w = 15;
  for (const char* t : {"File", "Edit", "Help"})
    bar_w += zgui_text_width(t) + 15;
  EXPECT_EQ(top()->get_w(), bar_w);
  EXPECT_EQ(top()->get_h(), fh + 4);
  EXPECT_EQ(top()->item_x(1), 15 + zgui_text_width("File") + 15);

  click_bar(0);
  ZEPHGUI_MENU* menu = driver.popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->get_x(), 15);
  EXPECT_EQ(menu->get_y(), fh + 4);
  int32_t widest = 0;
  for (const ZEPHGUI_MENU_ITEM* i = file_menu; i->text; ++i)
    widest = std::max(widest, zgui_text_width(i->text) + (i->shortcut ? zgui_text_width(i->shortcut) + 32 : 0) + 16);
  EXPECT_EQ(menu->get_w(), widest);
  EXPECT_EQ(menu->get_h(), 5 + 5 * fh);
  EXPECT_EQ(top()->get_selected(), 0);
  EXPECT_EQ(zgui_control->get_modal_top()->get_w(), menu->get_w());
}

// Rows cover y + 2 + k fh to y + 2 + (k + 1) fh; a boundary belongs to the
// upper row unless that one is disabled; disabled rows are never selected
// and leave the selection as it was.
TEST_F(MenuTest, TheRowUnderAPoint)
{
  ZEPHGUI_MENU menu(100, 100, file_menu, nullptr, nullptr);
  const int32_t top_y = 102;
  const struct {
    int32_t y;
    int32_t selected;
  } rows[] = {
      {top_y, 0},
      {top_y + fh, 0},           // New's bottom, the separator's top
      {top_y + fh + 1, 1},       // the separator
      {top_y + 2 * fh + 3, 1},   // inside Save, disabled: unchanged
      {top_y + 3 * fh, 3},       // Save's bottom is Recent's top
      {top_y + 4 * fh + 1, 4},
      {top_y + 2 * fh + 3, 4},
      {top_y + 5 * fh + 2, 4},   // the margin below the rows
      {top_y - 1, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.y);
    menu.select_at(110, row.y, false);
    EXPECT_EQ(menu.get_selected(), row.selected);
  }
}

// A separator holds dashes up to the menu's width less 16, at most 39.
TEST_F(MenuTest, SeparatorsHoldAtMost39Dashes)
{
  ZEPHGUI_MENU_ITEM narrow[] = {{"Abcdefgh", nullptr, nullptr, nullptr, 0}, {"", nullptr, nullptr, nullptr, 0},
                                {nullptr, nullptr, nullptr, nullptr, 0}};
  const std::string wide_text(80, 'W');
  ZEPHGUI_MENU_ITEM wide[] = {{wide_text.c_str(), nullptr, nullptr, nullptr, 0}, {"", nullptr, nullptr, nullptr, 0},
                              {nullptr, nullptr, nullptr, nullptr, 0}};
  ZEPHGUI_MENU small_menu(0, 0, narrow, nullptr, nullptr);
  const int32_t n = small_menu.separator_dashes();
  EXPECT_GE(zgui_text_width(std::string(size_t(n), '-').c_str()), small_menu.get_w() - 16);
  EXPECT_LT(zgui_text_width(std::string(size_t(n - 1), '-').c_str()), small_menu.get_w() - 16);

  zgui_control->popup_menu(10, 10, wide, nullptr);
  driver.tick();
  bool found = false;
  for (const GFX_RECORD& r : GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT))
    found = found || r.name == std::string(39, '-');
  EXPECT_TRUE(found);
}

// Bar, submenu, sub-submenu: the action runs once, the menus close one a tick
// from the top, and the bar's highlight goes.
TEST_F(MenuTest, AChosenRowClosesTheCascadeOneLevelPerTick)
{
  click_bar(0);
  ASSERT_EQ(depth(), 1);
  driver.click_row("Recent");
  ASSERT_EQ(depth(), 2);
  ZEPHGUI_MENU* sub = driver.popup();
  EXPECT_EQ(driver.popup_rows().front().text, "One");
  EXPECT_EQ(sub->get_x(), 15 + zgui_control->get_modal_top()->get_modal_below()->get_w());

  const GUI_DRIVER::ROW_INFO one = driver.popup_rows().front();
  driver.press(one.x + 5, one.y + one.h / 2);
  EXPECT_EQ(called, std::vector<std::string>({"one"}));
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(top()->get_selected(), -1);
  driver.release();
  EXPECT_EQ(depth(), 0);
  driver.tick(5);
  EXPECT_EQ(called.size(), 1u);
}

// Rows without action or submenu, and disabled rows, leave the menu open.
TEST_F(MenuTest, SeparatorsAndDisabledRowsDoNothing)
{
  click_bar(0);
  driver.click_row("");
  driver.click_row("Save");
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(driver.popup()->get_selected(), 1);
  EXPECT_TRUE(called.empty());
  // Keys, Escape included, don't reach a menu.
  driver.key(KEY_ESC, 27);
  EXPECT_EQ(depth(), 1);
}

// A left click outside a popup acts on what lies below it: another bar item
// opens its menu. A right click only closes it.
TEST_F(MenuTest, ClicksOutsideAPopup)
{
  click_bar(0);
  click_bar(1);
  ASSERT_EQ(depth(), 1);
  EXPECT_EQ(driver.popup_rows().front().text, "Undo");
  EXPECT_EQ(top()->get_selected(), 1);

  driver.click(top()->item_x(0) + 5, 5, GUI_DRIVER::RIGHT);
  EXPECT_EQ(depth(), 0);
  driver.tick(2);
  EXPECT_EQ(depth(), 0);

  // A disabled bar item opens nothing.
  click_bar(2);
  EXPECT_EQ(depth(), 0);
}

// An action may run a dialog: the alert ends cleanly and the popup closes.
TEST_F(MenuTest, AnActionThatOpensAnAlert)
{
  driver.expect_dialog("Really?", [](GUI_DRIVER& d) { d.key(KEY_ENTER, 13); });
  click_bar(0);
  driver.click_row("Ask");
  EXPECT_EQ(alert_result, 1);
  driver.tick(2);
  EXPECT_EQ(depth(), 0);
  EXPECT_EQ(top()->get_selected(), -1);
}

TEST_F(MenuTest, NullTablesGiveEmptyMenus)
{
  ZEPHGUI_TOPMENU empty_bar(nullptr);
  EXPECT_EQ(empty_bar.get_w(), 0);
  EXPECT_EQ(empty_bar.get_h(), fh + 2);
  ZEPHGUI_MENU empty_menu(5, 5, nullptr, nullptr, nullptr);
  EXPECT_EQ(empty_menu.get_w(), 0);
  EXPECT_EQ(empty_menu.get_h(), 0);
  empty_menu.select_at(5, 5, true);
  zgui_control->set_top_menu(nullptr);
  EXPECT_EQ(zgui_control->get_top_menu(), nullptr);
}

// Near the right and bottom edges a popup opens to the left and above.
TEST_F(MenuTest, APopupStaysOnTheScreen)
{
  zgui_control->popup_menu(790, 590, file_menu, nullptr);
  ZEPHGUI_MENU* menu = driver.popup();
  EXPECT_EQ(menu->get_x(), 790 - menu->get_w());
  EXPECT_EQ(menu->get_y(), 590 - menu->get_h());
  EXPECT_EQ(zgui_control->get_modal_top()->get_x(), menu->get_x());
  driver.click(5, 300);
  EXPECT_EQ(depth(), 0);
}
