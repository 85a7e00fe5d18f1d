#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "base/system.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_button.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_input.h"
#include "gui/zgui_modal.h"
#include "gui/zgui_text.h"
#include "gui_driver.h"

namespace {

class GuiDriverTest : public GUI_DRIVER_TEST {};

struct FIELD_ANSWER {
  int32_t result;
  std::string text;
};

ZEPHGUI_BUTTON* report_button(int32_t x, int32_t y, int32_t shortcut, const char* caption, int32_t id)
{
  ZEPHGUI_BUTTON* b = new ZEPHGUI_BUTTON(x, y, 80, 20, shortcut);
  b->set_text(caption);
  b->set_id(id);
  b->set_flags(ZEPHGUI_FLAG_REPORT);
  return b;
}

// A dialog as the editor builds its own: a title, a focused field, Ok
// (Enter) and Cancel (Escape), on the modal loop. Two in a row are built
// alike, so the second may well take the first one's memory.
FIELD_ANSWER run_field_dialog(const char* title)
{
  ZEPHGUI_FRAME* frame = new ZEPHGUI_FRAME(200, 200, 300, 100);
  frame->add_child(new ZEPHGUI_TEXT(350, 210, 0, 0, title, ZEPHGUI_TEXT_CENTRED));
  ZEPHGUI_INPUT* field = new ZEPHGUI_INPUT(210, 230, 280, 20);
  frame->add_child(field);
  frame->add_child(report_button(210, 270, KEY_ENTER, "Ok", 1));
  frame->add_child(report_button(410, 270, KEY_ESC, "Cancel", 0));
  zgui_control->set_focus(field);
  const int32_t result = zgui_modal_loop(frame);
  FIELD_ANSWER answer{result, field->get_text()};
  delete frame;
  return answer;
}

}  // namespace

// Whatever an answer does after its dialog closed neither hangs the test nor
// reaches the dialog opened next, wherever that one lies in memory.
TEST_F(GuiDriverTest, AnAnswerActsNoMoreOnceItsDialogClosed)
{
  driver.expect_dialog("first", [](GUI_DRIVER& d) {
    d.type("one");
    d.key(KEY_ENTER, 13);
    d.type("late");
    d.key(KEY_ESC, 27);
    d.click(450, 280);
    d.tick(5);
  });
  driver.expect_dialog("second", [](GUI_DRIVER& d) {
    d.type("two");
    d.key(KEY_ENTER, 13);
  });
  const FIELD_ANSWER first = run_field_dialog("first");
  const FIELD_ANSWER second = run_field_dialog("second");
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.text, "one");
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(second.text, "two");
}

// A dialog the script doesn't answer as written fails the test and ends, so
// the test goes on to its end; so does an expectation never met.
TEST_F(GuiDriverTest, WhatTheScriptDoesntAnswerFailsAndEnds)
{
  struct ROW {
    const char* what;
    void (*script)(GUI_DRIVER& d);
    bool opens_alert;
    const char* failure;
  };
  const ROW rows[] = {
      {"nothing expected", [](GUI_DRIVER&) {}, true, "ran with nothing expected"},
      {"another dialog expected", [](GUI_DRIVER& d) { d.expect_dialog("Other", "Ok"); }, true,
       "expected the dialog \"Other\", found \"Real\""},
      {"an answer that never comes",
       [](GUI_DRIVER& d) {
         d.set_budget(d.get_frames() + 50);
         d.expect_dialog("Real", [](GUI_DRIVER& a) { a.tick(1 << 20); });
       },
       true, "frame budget"},
      {"a dialog that never opens", [](GUI_DRIVER& d) { d.expect_dialog("Never", "Ok"); }, false,
       "the dialog \"Never\" never opened"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter intercept(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
      row.script(driver);
      if (row.opens_alert) {
        EXPECT_EQ(ZEPHGUI_ALERT("Real", nullptr, nullptr, "Ok", nullptr), -1);
      }
      driver.finish();
    }
    driver.set_budget(GUI_DRIVER::DEFAULT_BUDGET + driver.get_frames());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(row.failure), std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_EQ(quit_flag, 0);
    EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
  }
}
