#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "gui_driver.h"

namespace {

// A field with the focus, the pointer elsewhere: typing reaches it wherever
// the pointer is.
class InputTest : public GUI_DRIVER_TEST {
 protected:
  ZEPHGUI_INPUT* add_field(int32_t w, int32_t max_length)
  {
    ZEPHGUI_INPUT* f = new ZEPHGUI_INPUT(100, 100, w, max_length);
    zgui_control->add_object(f);
    zgui_control->set_focus(f);
    return f;
  }
};

void keys(GUI_DRIVER& d, std::initializer_list<int> scancodes)
{
  for (int sc : scancodes)
    d.key(sc, sc == KEY_BACKSPACE ? 8 : sc == KEY_DEL ? 127 : 0);
}

}  // namespace

// A field of max length 10, wide enough to show it all: text, caret and
// first visible character after each sequence.
TEST_F(InputTest, TypingAndEditingKeys)
{
  struct ROW {
    const char* what;
    const char* start;
    GUI_DRIVER::ACTION act;
    const char* text;
    int32_t cursor;
  };
  const ROW rows[] = {
      {"typing", "", [](GUI_DRIVER& d) { d.type("abc"); }, "abc", 3},
      {"stops at the max length", "", [](GUI_DRIVER& d) { d.type("abcdefghijkl"); }, "abcdefghij", 10},
      {"refused characters", "",
       [](GUI_DRIVER& d) {
         d.type("a{b~c'd|e}");
         d.type(std::string(1, char(200)));
       },
       "abcde", 5},
      {"Backspace", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_BACKSPACE}); }, "hell", 4},
      {"Backspace at the start", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_HOME, KEY_BACKSPACE}); }, "hello", 0},
      {"Delete", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_HOME, KEY_DEL}); }, "ello", 0},
      {"Delete at the end", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_DEL}); }, "hello", 5},
      {"Left and Backspace", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_LEFT, KEY_LEFT, KEY_BACKSPACE}); }, "helo",
       2},
      {"Left stops at 0", "hi", [](GUI_DRIVER& d) { keys(d, {KEY_HOME, KEY_LEFT}); }, "hi", 0},
      {"Right stops at the end", "hi", [](GUI_DRIVER& d) { keys(d, {KEY_LEFT, KEY_RIGHT, KEY_RIGHT}); }, "hi", 2},
      {"End", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_HOME, KEY_END}); }, "hello", 5},
      {"typing inside", "hello", [](GUI_DRIVER& d) {
         keys(d, {KEY_HOME, KEY_RIGHT});
         d.type("X");
       },
       "hXello", 2},
      {"Insert opens a space", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_HOME, KEY_RIGHT, KEY_INSERT}); },
       "h ello", 1},
      {"Insert at the end does nothing", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_INSERT}); }, "hello", 5},
      {"Insert and typing refused when full", "abcdefghij",
       [](GUI_DRIVER& d) {
         keys(d, {KEY_HOME, KEY_INSERT});
         d.type("x");
       },
       "abcdefghij", 0},
      {"Page Down clears", "hello", [](GUI_DRIVER& d) { keys(d, {KEY_LEFT, KEY_PGDN}); }, "", 0},
  };
  ZEPHGUI_INPUT* field = add_field(300, 10);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    field->set_text(row.start);
    row.act(driver);
    EXPECT_STREQ(field->get_text(), row.text);
    EXPECT_EQ(field->get_cursor(), row.cursor);
    EXPECT_EQ(field->get_first_visible(), 0);
  }
}

// Every key typed into the focused field raises CHANGED; without the focus
// the field takes nothing.
TEST_F(InputTest, OnlyTheFocusedFieldTakesKeys)
{
  ZEPHGUI_INPUT* field = add_field(300, 10);
  driver.key(KEY_HOME);
  EXPECT_TRUE(field->is_changed());
  field->clear_changed();
  zgui_control->set_focus(nullptr);
  driver.type("abc");
  EXPECT_STREQ(field->get_text(), "");
  EXPECT_FALSE(field->is_changed());
}

// Typing stops at 253 characters whatever the maximum, and a character typed
// or a space inserted inside a long text moves all of the rest.
TEST_F(InputTest, ALongTextKeepsItsLastCharacter)
{
  ZEPHGUI_INPUT* field = add_field(300, 255);
  field->set_text((std::string(251, 'a') + "Z").c_str());
  keys(driver, {KEY_HOME});
  driver.type("x");
  EXPECT_EQ(std::string(field->get_text()), "x" + std::string(251, 'a') + "Z");
  driver.type("y");
  keys(driver, {KEY_INSERT});
  EXPECT_EQ(std::string(field->get_text()), "x" + std::string(251, 'a') + "Z") << "typing and Insert at 253";
  keys(driver, {KEY_END});
  driver.type("y");
  EXPECT_EQ(std::string(field->get_text()).size(), 253u);
}

// The caret is drawn into a copy: a full field keeps its text, and the "_"
// follows the last character, or covers the one under the caret.
TEST_F(InputTest, TheCaretIsDrawnWithoutTouchingTheText)
{
  ZEPHGUI_INPUT* field = add_field(3000, 255);
  const std::string full(254, 'q');
  field->set_text(full.c_str());
  auto drawn_text = [&]() {
    // Blinking: wait for a frame with the caret shown.
    for (int i = 0; i < 40 && !field->is_caret_visible(); ++i)
      driver.tick();
    driver.tick();
    std::vector<GFX_RECORD> texts = GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT);
    return texts.empty() ? std::string() : texts.back().name;
  };
  EXPECT_EQ(drawn_text(), full + "_");
  EXPECT_EQ(std::string(field->get_text()), full);

  field->set_text("abc");
  keys(driver, {KEY_LEFT});
  EXPECT_EQ(drawn_text(), "ab_");
  EXPECT_STREQ(field->get_text(), "abc");
}

// However the caret travels through a long text, the window shows it and one
// character to its left.
TEST_F(InputTest, ALongTextScrollsWithTheCaret)
{
  ZEPHGUI_INPUT* field = add_field(100, 255);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  driver.type(text);
  const int32_t len = int32_t(text.size());
  EXPECT_EQ(field->get_cursor(), len);
  EXPECT_GT(field->get_first_visible(), 0);
  EXPECT_LT(zgui_text_width(text.c_str() + field->get_first_visible()), 100);

  bool scrolled_back = false;
  for (int32_t i = 0; i < len; ++i) {
    const int32_t before = field->get_first_visible();
    keys(driver, {KEY_LEFT});
    const int32_t cursor = field->get_cursor();
    const int32_t first = field->get_first_visible();
    ASSERT_TRUE(first == 0 || first < cursor) << "cursor " << cursor << ", first " << first;
    if (first < before) {
      EXPECT_EQ(first, cursor - 1);
      scrolled_back = true;
    }
  }
  EXPECT_TRUE(scrolled_back);
  EXPECT_EQ(field->get_first_visible(), 0);
}

// A click lands the caret on the glyph under it, or at the end past the text.
TEST_F(InputTest, AClickPlacesTheCaretOnTheGlyph)
{
  ZEPHGUI_INPUT* field = add_field(300, 20);
  field->set_text("abcdefgh");
  zgui_control->set_focus(nullptr);
  const int32_t left = 100 + zgui_text_width(" ");
  auto middle_of = [left](const std::string& before, char glyph) {
    return left + zgui_text_width(before.c_str()) + zgui_text_width(std::string(1, glyph).c_str()) / 2;
  };
  const struct {
    int32_t x;
    int32_t cursor;
  } rows[] = {
      {middle_of("", 'a'), 0},
      {middle_of("abc", 'd'), 3},
      {middle_of("abcdefg", 'h'), 7},
      {left + zgui_text_width("abcdefgh") + 20, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    driver.click(row.x, 105);
    EXPECT_EQ(field->get_cursor(), row.cursor);
    EXPECT_EQ(zgui_control->get_focus(), field);
  }
}

TEST_F(InputTest, TheWheelScrollsWithinTheText)
{
  ZEPHGUI_INPUT* field = add_field(100, 255);
  field->set_text("0123456789");
  driver.move(110, 105);
  driver.wheel(-3);
  EXPECT_EQ(field->get_first_visible(), 3);
  driver.wheel(-100);
  EXPECT_EQ(field->get_first_visible(), 9);
  driver.wheel(5);
  EXPECT_EQ(field->get_first_visible(), 4);
  driver.wheel(100);
  EXPECT_EQ(field->get_first_visible(), 0);
  field->set_text("");
  driver.wheel(-2);
  EXPECT_EQ(field->get_first_visible(), 0);
}
