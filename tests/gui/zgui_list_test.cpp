#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/tfont.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_listbox.h"
#include "gui/zgui_scrollbar.h"
#include "gui_driver.h"

namespace {

std::vector<std::string> items;

const char* vector_getter(int32_t index, int32_t* count)
{
  *count = int32_t(items.size());
  return index >= 0 && index < int32_t(items.size()) ? items[size_t(index)].c_str() : nullptr;
}

// What the list's callback saw: "<type>:<data word 4>".
std::vector<std::string> calls;

void log_call(EVENT* e)
{
  if (e->type == ZEPHGUI_EV_LBUTTON_UP || e->type == ZEPHGUI_EV_LBUTTON_DBLCLK)
    calls.push_back(std::to_string(e->type) + ":" + std::to_string(e->data[4]));
}

std::vector<std::string> numbered(int n)
{
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back("item " + std::to_string(i));
  return out;
}

class ScrollTest : public GUI_DRIVER_TEST {
 protected:
  // Vertical, (600, 100) 10 by 200: a track of 186 pixels.
  ZEPHGUI_SCROLLBAR* add_bar(int32_t max, int32_t h = 200)
  {
    ZEPHGUI_SCROLLBAR* bar = new ZEPHGUI_SCROLLBAR(600, 100, 10, h, 0, max, ZEPHGUI_VERTICAL);
    zgui_control->add_object(bar);
    return bar;
  }
};

class ListTest : public GUI_DRIVER_TEST {
 protected:
  void SetUp() override
  {
    GUI_DRIVER_TEST::SetUp();
    calls.clear();
    items.clear();
  }

  // (100, 100) 200 by 200.
  ZEPHGUI_LISTBOX* add_list(int n)
  {
    items = numbered(n);
    ZEPHGUI_LISTBOX* list = new ZEPHGUI_LISTBOX(100, 100, 200, 200, vector_getter);
    list->set_callback(log_call);
    zgui_control->add_object(list);
    return list;
  }
  // The middle of visible row k.
  int32_t row_y(int k) const { return 100 + 3 + k * ZEPHGUI_LISTBOX::row_height() + ZEPHGUI_LISTBOX::row_height() / 2; }
};

}  // namespace

TEST_F(ScrollTest, ValuesStayWithinZeroAndMax)
{
  ZEPHGUI_SCROLLBAR* bar = add_bar(50);
  bar->set_value(-5);
  EXPECT_EQ(bar->get_value(), 0);
  bar->set_value(55);
  EXPECT_EQ(bar->get_value(), 50);
  EXPECT_EQ(bar->get_knob()->get_offset(), 186);
  EXPECT_TRUE(bar->is_changed());
  EXPECT_FALSE(bar->get_knob()->is_changed());
}

// A knob with nothing to scroll stands at the start of its track.
TEST_F(ScrollTest, MaxZeroKeepsTheKnobAtTheStart)
{
  ZEPHGUI_SCROLLBAR* bar = add_bar(0);
  bar->set_value(3);
  driver.tick();
  EXPECT_EQ(bar->get_value(), 0);
  EXPECT_EQ(bar->get_knob()->get_offset(), 0);
  EXPECT_EQ(bar->get_knob()->get_y(), 102);
}

// Presses below the knob page by 10 percent of the track until its end; the
// value follows and never passes max.
TEST_F(ScrollTest, PageClicksMoveTenPercentAndStopAtTheEnd)
{
  ZEPHGUI_SCROLLBAR* bar = add_bar(50);
  ZEPHGUI_SCROLLBUTTON* knob = bar->get_knob();
  driver.click(605, 298);
  EXPECT_EQ(knob->get_offset(), 18);
  EXPECT_EQ(bar->get_value(), int32_t(18 * 100.0 / 186 * 50 / 100.0));

  int32_t previous = knob->get_offset();
  for (int i = 0; i < 15; ++i) {
    driver.click(605, 298);
    EXPECT_LE(bar->get_value(), 50);
    EXPECT_TRUE(knob->get_offset() > previous || knob->get_offset() == 186);
    previous = knob->get_offset();
  }
  EXPECT_EQ(knob->get_offset(), 186);
  EXPECT_EQ(bar->get_value(), 50);

  driver.click(605, 101);
  EXPECT_EQ(knob->get_offset(), int32_t(90 * 186 / 100));
}

// Dragged along the bar the knob follows the pointer; beyond the bar it pins
// to the nearer end.
TEST_F(ScrollTest, ADraggedKnobPinsToTheNearerEnd)
{
  ZEPHGUI_SCROLLBAR* bar = add_bar(50);
  ZEPHGUI_SCROLLBUTTON* knob = bar->get_knob();
  driver.press(605, 105);
  driver.move(605, 110);
  driver.move(605, 150);
  EXPECT_EQ(knob->get_offset(), 40);
  // The bar takes the value from the knob at its next update.
  driver.move(700, 900);
  EXPECT_EQ(knob->get_offset(), 186);
  driver.tick();
  EXPECT_EQ(bar->get_value(), 50);
  driver.move(605, 20);
  EXPECT_EQ(knob->get_offset(), 0);
  driver.tick();
  EXPECT_EQ(bar->get_value(), 0);
  driver.release();
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);
}

// A bar shorter than its knob and gaps has no track: nothing divides by it.
TEST_F(ScrollTest, ABarWithoutTrackStaysAtZero)
{
  ZEPHGUI_SCROLLBAR* bar = add_bar(10, 12);
  bar->set_value(5);
  EXPECT_EQ(bar->get_knob()->get_percent(), 0.0);
  driver.click(605, 111);
  driver.press(605, 103);
  driver.move(605, 104);
  driver.move(605, 500);
  driver.release();
  EXPECT_EQ(bar->get_knob()->get_offset(), 0);
  EXPECT_EQ(bar->get_value(), 0);
}

TEST_F(ListTest, AnEmptyListSelectsNothingAndShowsNoBar)
{
  ZEPHGUI_LISTBOX* list = add_list(0);
  driver.tick();
  EXPECT_EQ(list->get_selected(), -1);
  EXPECT_FALSE(list->get_scrollbar()->is_visible());
}

// Thirty rows don't fit in 200 pixels: the bar shows once the list is drawn.
// When the items go, it hides again and its maximum is no less than 0.
TEST_F(ListTest, TheBarFollowsTheItemCountWhenDrawn)
{
  ZEPHGUI_LISTBOX* list = add_list(30);
  EXPECT_EQ(list->get_selected(), 0);
  EXPECT_FALSE(list->get_scrollbar()->is_visible());
  driver.tick();
  EXPECT_TRUE(list->get_scrollbar()->is_visible());
  EXPECT_FALSE(list->get_scrollbar()->is_disabled());

  list->get_scrollbar()->set_value(12);
  driver.tick(2);
  EXPECT_EQ(list->get_first_visible(), 12);
  items.clear();
  driver.tick(2);
  EXPECT_FALSE(list->get_scrollbar()->is_visible());
  EXPECT_EQ(list->get_scrollbar()->get_max(), 0);
  EXPECT_EQ(list->get_first_visible(), 0);
  EXPECT_EQ(list->get_selected(), -1);
}

// A press selects the row under it, or none below the last row; both raise
// CHANGED, and the release hands the row to the callback.
TEST_F(ListTest, AClickSelectsTheRowUnderIt)
{
  ZEPHGUI_LISTBOX* list = add_list(5);
  driver.tick();
  driver.click(150, row_y(2));
  EXPECT_EQ(list->get_selected(), 2);
  EXPECT_TRUE(list->is_changed());
  list->clear_changed();
  driver.click(150, row_y(7));
  EXPECT_EQ(list->get_selected(), -1);
  EXPECT_TRUE(list->is_changed());
  EXPECT_EQ(calls, std::vector<std::string>({"3:2", "3:-1"}));
}

// A double-click hands the row to the callback, unless nothing was selected
// when it came.
TEST_F(ListTest, ADoubleClickPassesItsRow)
{
  ZEPHGUI_LISTBOX* list = add_list(5);
  driver.tick();
  driver.click(150, row_y(3));
  driver.click(150, row_y(3), GUI_DRIVER::LEFT, true);
  EXPECT_EQ(calls, std::vector<std::string>({"3:3", "4:3", "3:3"}));

  calls.clear();
  driver.click(150, row_y(9));
  driver.click(150, row_y(1), GUI_DRIVER::LEFT, true);
  EXPECT_EQ(calls, std::vector<std::string>({"3:-1", "3:1"}));
  EXPECT_EQ(list->get_selected(), 1);
}

// A release away from the list after a press on it is on no row.
TEST_F(ListTest, AReleaseOffTheListCarriesNoRow)
{
  add_list(5);
  driver.tick();
  driver.press(150, row_y(1));
  driver.move(500, 500);
  driver.release();
  EXPECT_EQ(calls, std::vector<std::string>({"3:-1"}));
}

// Held above the list, a drag scrolls it up a row every 10 ticks.
TEST_F(ListTest, ADragAboveScrollsUpARowEveryTenTicks)
{
  ZEPHGUI_LISTBOX* list = add_list(30);
  driver.tick();
  list->get_scrollbar()->set_value(10);
  driver.tick();
  ASSERT_EQ(list->get_first_visible(), 10);

  driver.press(150, row_y(2));
  driver.move(150, 150);
  driver.move(150, 50);
  std::vector<int32_t> steps;
  int32_t last = list->get_first_visible();
  for (int t = 1; t <= 40; ++t) {
    driver.tick();
    if (list->get_first_visible() != last) {
      EXPECT_EQ(list->get_first_visible(), last - 1);
      steps.push_back(t);
      last = list->get_first_visible();
    }
  }
  ASSERT_GE(steps.size(), 3u);
  for (size_t i = 1; i < steps.size(); ++i)
    EXPECT_EQ(steps[i] - steps[i - 1], 10);
  driver.release();
  const int32_t stopped = list->get_first_visible();
  driver.tick(20);
  EXPECT_EQ(list->get_first_visible(), stopped);
}

// One row per wheel event, whatever the size of the delta.
TEST_F(ListTest, TheWheelMovesOneRow)
{
  ZEPHGUI_LISTBOX* list = add_list(30);
  driver.move(150, 150);
  driver.wheel(-5);
  driver.tick();
  EXPECT_EQ(list->get_first_visible(), 1);
  driver.wheel(-1);
  driver.tick();
  EXPECT_EQ(list->get_first_visible(), 2);
  driver.wheel(7);
  driver.tick();
  EXPECT_EQ(list->get_first_visible(), 1);
}

// A font that failed measures 0: rows are still counted and hit, by height 1.
TEST_F(ListTest, AFontOfNoHeightDividesNothingByZero)
{
  TFONT broken(nullptr);
  TFONT* normal = zgui_normal_font;
  TFONT* list_font = zgui_list_font;
  zgui_normal_font = &broken;
  zgui_list_font = &broken;
  ZEPHGUI_LISTBOX* list = add_list(30);
  driver.tick();
  driver.click(150, 110);
  EXPECT_EQ(list->get_selected(), 6);
  zgui_normal_font = normal;
  zgui_list_font = list_font;
}
