/*
 * Tests ZEPHGUI_ALERT through the driver. Each alert blocks the test body, so its answer is
 * scripted beforehand with expect_dialog. One test checks the return value for each way out; the
 * other measures the alert's layout from inside its running loop.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "base/system.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_text.h"
#include "gui_driver.h"

namespace {

class AlertTest : public GUI_DRIVER_TEST {};

using LINES = std::vector<std::string>;

}  // namespace

// Each way out of an alert and what it returns.
TEST_F(AlertTest, EnterEscapeClicksAndQuitGiveTheirResults)
{
  // Each answer runs inside the alert's loop; result is 1 for the first button or Enter, 0 for the
  // second button or Escape, and -1 when the quit flag ends the loop.
  struct ROW {
    const char* what;
    const char* button2;
    GUI_DRIVER::ACTION answer;
    int32_t result;
  };
  const ROW rows[] = {
      {"one button, Enter", nullptr, [](GUI_DRIVER& d) { d.key(KEY_ENTER, 13); }, 1},
      {"one button, a click", nullptr, [](GUI_DRIVER& d) { d.click_button("Yes"); }, 1},
      {"two buttons, Enter", "No", [](GUI_DRIVER& d) { d.key(KEY_ENTER, 13); }, 1},
      {"two buttons, Escape", "No", [](GUI_DRIVER& d) { d.key(KEY_ESC, 27); }, 0},
      {"two buttons, the left one", "No", [](GUI_DRIVER& d) { d.click_button("Yes"); }, 1},
      {"two buttons, the right one", "No", [](GUI_DRIVER& d) { d.click_button("No"); }, 0},
      {"the quit flag", "No", [](GUI_DRIVER&) { quit_flag = 1; }, -1},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    driver.expect_dialog("Save the map?", row.answer);
    EXPECT_EQ(ZEPHGUI_ALERT("Save the map?", nullptr, nullptr, "Yes", row.button2), row.result);
    // Cleared before the next row, or the next alert would end at once as the quit row's did.
    quit_flag = 0;
    // Each way out must leave no modal object behind, so the next row's alert is again the only
    // dialog.
    EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
  }
}

// Lines keep their places 18 pixels apart when one is left out; a single
// button stands in the middle, two in the left and right quarters (the first
// on the left); narrow lines leave the width to three buttons.
TEST_F(AlertTest, LinesAndButtonsTakeTheirPlaces)
{
  // The alert's sizes are checked against the font height, read once here and captured by each
  // action.
  const int32_t fh = zgui_font_height();
  driver.expect_dialog("ERROR", [fh](GUI_DRIVER& d) {
    const ZEPHGUI* frame = d.root();
    const int32_t w = frame->get_w();
    // The frame is 8 font heights tall and centred on x 400, half the 800-pixel screen.
    EXPECT_EQ(frame->get_h(), 8 * fh);
    EXPECT_EQ(frame->get_x(), 400 - w / 2);
    EXPECT_EQ(d.lines(), LINES({"ERROR", "unable to set resolution"}));
    std::vector<int32_t> ys;
    for (LIST_NODE<ZEPHGUI>* n = frame->get_children()->first(); n; n = n->next)
      if (n->get_data()->get_type() == ZEPHGUI_TYPE_TEXT)
        ys.push_back(n->get_data()->get_y() - frame->get_y());
    // The second line is left out (nullptr), yet the third keeps its own place: 10 + 2 * 18 = 46.
    EXPECT_EQ(ys, std::vector<int32_t>({10, 46}));
    // The only long line sets the width: its text width plus 20, wider than the single Ok button.
    EXPECT_EQ(w, zgui_text_width("unable to set resolution") + 20);
    auto buttons = d.buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].w, zgui_text_width("Ok") + 20);
    EXPECT_EQ(buttons[0].x, frame->get_x() + w / 2 - buttons[0].w / 2);
    d.key(KEY_ENTER, 13);
  });
  EXPECT_EQ(ZEPHGUI_ALERT("ERROR", nullptr, "unable to set resolution", "Ok", nullptr), 1);

  driver.expect_dialog("a", [fh](GUI_DRIVER& d) {
    const ZEPHGUI* frame = d.root();
    const int32_t w = frame->get_w();
    const int32_t bw = zgui_text_width("Cancel") + 20;
    // The lines "a" and "b" are narrow, so the buttons set the width: three times the wider
    // caption's button, Cancel's text width plus 20.
    EXPECT_EQ(w, 3 * bw);
    auto buttons = d.buttons();
    ASSERT_EQ(buttons.size(), 2u);
    // Created second, on the left.
    EXPECT_EQ(buttons[1].caption, "Go");
    // Each button is centred on its quarter line: the left one on x + w/4, the right one on right
    // - w/4.
    EXPECT_EQ(buttons[1].x, frame->get_x() + w / 4 - bw / 2);
    EXPECT_EQ(buttons[0].caption, "Cancel");
    EXPECT_EQ(buttons[0].x, frame->get_right() - w / 4 - bw / 2);
    for (const auto& b : buttons) {
      EXPECT_EQ(b.w, bw);
      EXPECT_EQ(b.h, 8 * fh / 4);
      // Buttons are a quarter of the 8*fh frame height tall, and their top is a third of that
      // height above the bottom edge.
      EXPECT_EQ(b.y, frame->get_bottom() - 8 * fh / 3);
    }
    d.key(KEY_ESC, 27);
  });
  EXPECT_EQ(ZEPHGUI_ALERT("a", "b", nullptr, "Go", "Cancel"), 0);
}
