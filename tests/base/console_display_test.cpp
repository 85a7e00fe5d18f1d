/*
 * Tests the console's scroll-back wrapping and line limit, the slide animation, the notice strip,
 * system events, scrolling and layout scaling through CONSOLE_DISPLAY_TEST. Wrapping is checked
 * against the 200-character limit and against a pixel limit of screen width minus twice a margin.
 * The slide tests trace the per-tick formula value by value. The last test writes gfx/console.vrn
 * with dfedit and expects load_graphics to exit with code 1 and a message naming what it could not
 * find.
 */
#include <allegro.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "base/console_display.h"
#include "dfedit/dfedit.h"
#include "console_display_fixture.h"
#include "support/gfx_fixture.h"

namespace {

using ConsoleDisplayTest = CONSOLE_DISPLAY_TEST;

// A console whose font has every glyph one pixel wide, so only the character
// limit splits lines.
class ConsoleNarrowFontTest : public CONSOLE_DISPLAY_TEST {
 protected:
  void SetUp() override
  {
    // Allegro has to be started before a font can be made.
    ASSERT_EQ(platform_start_allegro(true), 0);
    // 95 glyphs from character 32, each one pixel wide, so no text here comes near the pixel
    // limit.
    narrow = make_mono_font(32, std::vector<int>(95, 1), 8);
    start(narrow);
  }
  void TearDown() override
  {
    CONSOLE_DISPLAY_TEST::TearDown();
    // The font is destroyed only after the base TearDown, because the console uses it until then.
    destroy_font(narrow);
  }
  FONT* narrow = nullptr;
};

}  // namespace

TEST_F(ConsoleNarrowFontTest, LongTextsSplitAtTwoHundredCharacters)
{
  // 450 characters with no blank: lines of 200, 200 and 50.
  std::string text;
  for (int i = 0; i < 450; ++i)
    text += char('a' + i % 26);
  console->print(text.c_str());
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], text.substr(0, 200));
  EXPECT_EQ(l[1], text.substr(200, 200));
  EXPECT_EQ(l[2], text.substr(400));
}

TEST_F(ConsoleDisplayTest, WideTextsWrapAtTheLastBlankBeforeThePixelLimit)
{
  // 8 pixels a character against 800 - 2 * 100 = 600: 75 characters fit.
  struct ROW {
    std::string text;
    std::vector<std::string> out;
  };
  // 75 'c' characters are exactly 600 pixels, the most a line takes; one more character spills
  // onto a second line.
  const std::string a70(70, 'a'), b10(10, 'b'), c75(75, 'c');
  const ROW rows[] = {
      {a70 + " " + b10, {a70, b10}},
      {c75, {c75}},
      {c75 + "d", {c75, "d"}},
      {a70 + " " + std::string(20, 'b') + " " + b10, {a70, std::string(20, 'b') + " " + b10}},
      // Ending in the blank where it splits adds no empty line.
      {c75 + " ", {c75}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    // Each row compares only the lines its own print added.
    int before = console->get_line_count();
    console->print(row.text.c_str());
    std::vector<std::string> all = lines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), row.out);
  }
}

TEST_F(ConsoleDisplayTest, NoRoomAtAllGivesOneCharacterALine)
{
  // 800 - 2 * (3200 / 640 * 80) leaves no pixel for text.
  screen_width = 3200;
  // The margin is 3200 / 640 * 80 = 400 on each side, so 800 - 800 leaves nothing for text.
  console->print("abc");
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b", "c"}));
  std::string text(300, 'x');
  text[299] = 'z';
  console->print(text.c_str());
  // 300 one-character lines overrun the 200-line limit, so the count stays 200 and the newest is
  // the final 'z'.
  EXPECT_EQ(console->get_line_count(), 200);
  EXPECT_EQ(lines().back(), "z");
  // Less than no room: still one character a line, and an end.
  screen_width = 6400;
  // Margin 6400 / 640 * 80 = 800, so the room is 800 - 1600, below zero.
  console->print("pq");
  EXPECT_EQ(lines().back(), "q");
}

TEST_F(ConsoleDisplayTest, TheTwoHundredAndFirstLineDropsTheOldest)
{
  for (int i = 0; i < 201; ++i)
    console->printf("line %d", i);
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 200u);
  EXPECT_EQ(l.front(), "line 1");
  EXPECT_EQ(l.back(), "line 200");
}

TEST_F(ConsoleDisplayTest, SlidesOpenAndClosed)
{
  ASSERT_TRUE(console->is_open());
  std::vector<int> opening;
  // Stops at the full 200 or after 40 ticks, whichever comes first.
  for (int i = 0; i < 40 && console->get_slide() < 200; ++i) {
    console->update();
    opening.push_back(console->get_slide());
  }
  // position += (height - position) / 14 + 2, at most the height.
  EXPECT_EQ(opening.front(), 16);
  // First tick from 0: 200 / 14 + 2 = 16. Second: (200 - 16) / 14 + 2 = 15, giving 31.
  EXPECT_EQ(opening[1], 16 + 184 / 14 + 2);
  EXPECT_EQ(opening.back(), 200);

  console->toggle();
  console->update();
  // Closing one tick from 200 takes off 200 / 14 + 2 = 16, giving 184.
  EXPECT_EQ(console->get_slide(), 200 - (200 / 14 + 2));
  ticks(60);
  EXPECT_EQ(console->get_slide(), 0);
}

TEST_F(ConsoleDisplayTest, LoggedErrorShowsANoticeStripThenSlidesAway)
{
  console->toggle();  // closed, at 0
  ticks(2);
  // Level 2 is logged with the "! ERROR: " prefix, and the notice opens the strip right away.
  system_control->log_level(2, "disk full");
  EXPECT_EQ(std::string(console->get_message()), "! ERROR: disk full");
  // line height + 20 at once, then down to the strip of line height + 15.
  EXPECT_EQ(console->get_slide(), 28);
  console->update();
  EXPECT_EQ(console->get_slide(), 24);
  console->update();
  EXPECT_EQ(console->get_slide(), 23);
  // The notice has lasted 250 updates since it was logged; the 251st clears it, and the strip then
  // closes.
  ticks(248);
  EXPECT_EQ(console->get_slide(), 23);
  EXPECT_STRNE(console->get_message(), "");
  console->update();
  EXPECT_STREQ(console->get_message(), "");
  ticks(10);
  EXPECT_EQ(console->get_slide(), 0);

  // A notice while the panel is open leaves the panel alone.
  console->toggle();
  // Forty ticks take the reopened panel to its full 200.
  ticks(40);
  console->set_message("hello");
  EXPECT_EQ(console->get_slide(), 200);
  // Closing with a notice stops at the strip.
  console->set_message_time(1000);
  // The countdown of 1000 outlasts the 60 ticks, so the closing panel stops at the strip.
  console->toggle();
  ticks(60);
  EXPECT_EQ(console->get_slide(), 23);
  console->clear_message();
  ticks(10);
  EXPECT_EQ(console->get_slide(), 0);
}

TEST_F(ConsoleDisplayTest, NoticeWithoutCountdownLastsOneTick)
{
  console->set_message("short");
  console->set_message_time(-1);
  console->update();
  EXPECT_STREQ(console->get_message(), "");
  EXPECT_EQ(console->get_message_time(), -1);
}

TEST_F(ConsoleDisplayTest, SystemEventsResizeToggleAndLock)
{
  // A video mode change: the screen's width, half its height; a panel open
  // further than that shrinks with it.
  console->resize(1280, 512);
  ticks(60);
  // After 60 ticks the panel is fully open at its height of 512.
  ASSERT_EQ(console->get_slide(), 512);
  EVENT mode(SYS_VIDEO_MODE);
  mode.data[0] = 1024;
  mode.data[1] = 768;
  event_control->broadcast(mode);
  console->update();
  EXPECT_EQ(console->get_width(), 1024);
  // 768 / 2 = 384, and the slide, past that height, shrinks to it.
  EXPECT_EQ(console->get_height(), 384);
  EXPECT_EQ(console->get_slide(), 384);

  struct ROW {
    int type;
    bool open_before, open_after;
  };
  const ROW rows[] = {
      {SYS_CONSOLE_OPEN, false, true},    {SYS_CONSOLE_OPEN, true, true},    {SYS_CONSOLE_CLOSE, true, false},
      {SYS_CONSOLE_CLOSE, false, false},  {SYS_CONSOLE_TOGGLE, false, true}, {SYS_CONSOLE_TOGGLE, true, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.open_before);
    // Brings the console to each row's starting state first, so every event is seen from both
    // states.
    if (console->is_open() != row.open_before)
      console->toggle();
    event_control->broadcast_type(row.type);
    console->update();
    EXPECT_EQ(console->is_open(), row.open_after);
  }

  // Locked, the console stays closed until unlocked.
  event_control->broadcast_type(SYS_CONSOLE_LOCK);
  // The lock takes effect on this update; the toggle that follows is then ignored.
  console->update();
  console->toggle();
  console->update();
  EXPECT_FALSE(console->is_open());
  event_control->broadcast_type(SYS_CONSOLE_UNLOCK);
  console->update();
  console->toggle();
  console->update();
  EXPECT_TRUE(console->is_open());
}

TEST_F(ConsoleDisplayTest, ScrollingStaysWithinTheLines)
{
  for (int i = 0; i < 200; ++i)
    console->printf("line %d", i);

  // Page up before anything was drawn.
  key(0, KEY_PGUP);
  // No frame has been drawn yet, so the page keys leave the scroll at 0.
  EXPECT_EQ(console->get_scroll(), 0);
  key(0, KEY_PGDN);
  EXPECT_EQ(console->get_scroll(), 0);

  // Many Ctrl+Up in one tick.
  EVENT up(EV_KEY_CHAR);
  up.data[1] = KB_CTRL_FLAG;
  up.data[2] = KEY_UP;
  // Three hundred presses are received before one update; with 200 lines, the scroll stops at 199.
  for (int i = 0; i < 300; ++i)
    console->receive_input(up);
  console->update();
  EXPECT_EQ(console->get_scroll(), 199);

  key(0, KEY_DOWN, KB_CTRL_FLAG);
  EXPECT_EQ(console->get_scroll(), 198);
  // Ctrl+Page Down goes all the way back to the newest line.
  key(0, KEY_PGDN, KB_CTRL_FLAG);
  EXPECT_EQ(console->get_scroll(), 0);

  // A new line brings the newest line back.
  key(0, KEY_UP, KB_CTRL_FLAG);
  console->print("new");
  // Printing resets the scroll to 0.
  EXPECT_EQ(console->get_scroll(), 0);
}

TEST(ConsoleLayout, ScalesWithTheScreen)
{
  struct ROW {
    int w, h;
    CONSOLE_LAYOUT l;
  };
  // Expected notice_up, input_x, line_up, line_x and stop for each mode, in that order.
  const ROW rows[] = {
      {640, 480, {14, 30, 35, 45, 25}},
      {800, 600, {17, 38, 44, 56, 31}},
      {1024, 768, {22, 48, 56, 72, 40}},
      {1280, 1024, {29, 60, 75, 90, 53}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
    CONSOLE_LAYOUT l = console_layout(row.w, row.h);
    EXPECT_EQ(l.notice_up, row.l.notice_up);
    EXPECT_EQ(l.input_x, row.l.input_x);
    EXPECT_EQ(l.line_up, row.l.line_up);
    EXPECT_EQ(l.line_x, row.l.line_x);
    EXPECT_EQ(l.stop, row.l.stop);
  }
}

namespace {

// gfx/console.vrn holding a bitmap under each given name.
void write_console_datafile(const std::vector<std::pair<const char*, int>>& objects)
{
  mkdir("gfx", 0700);
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const auto& o : objects) {
    // 4 by 4 bitmaps at 32 bits for DAT_BITMAP, and a 4-byte block for any other type.
    void* data = o.second == DAT_BITMAP ? static_cast<void*>(create_bitmap_ex(32, 4, 4)) : dfedit_alloc(4);
    dat = dfedit_insert_object(dat, nullptr, o.first, o.second, data, o.second == DAT_BITMAP ? 0 : 4);
  }
  ASSERT_EQ(dfedit_save_datafile(dat, "gfx/console.vrn", 2, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
}

}  // namespace

TEST_F(ConsoleDisplayTest, GraphicsThatCantBeFoundAreFatal)
{
  // The threadsafe style runs the death test in a freshly started copy of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(console->load_graphics(), testing::ExitedWithCode(1),
              "CONSOLE: unable to open '.*gfx/console.vrn'");

  // Both backgrounds are present, but the font is absent.
  write_console_datafile({{"CONSOLE_BACK", DAT_BITMAP}, {"CONSOLE_BACK2", DAT_BITMAP}});
  EXPECT_EXIT(console->load_graphics(), testing::ExitedWithCode(1),
              "CONSOLE: can't find 'CONSOLE_FONT' in '.*gfx/console.vrn'");

  // A font of the wrong type is no font.
  write_console_datafile({{"CONSOLE_FONT", DAT_BITMAP}, {"CONSOLE_BACK", DAT_BITMAP}, {"CONSOLE_BACK2", DAT_BITMAP}});
  // The CONSOLE_FONT entry exists but is stored as a bitmap, and load_graphics exits as if it were
  // absent.
  EXPECT_EXIT(console->load_graphics(), testing::ExitedWithCode(1), "can't find 'CONSOLE_FONT'");
}
