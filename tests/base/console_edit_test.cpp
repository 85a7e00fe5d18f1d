/*
 * Drives the console's input line with key events and checks the text, cursor, echo, command runs
 * and the two histories. The commands registered in SetUp record their arguments, replace the
 * input or switch to chat mode while they run, so Enter's order of echo, run, remember and clear
 * can be observed. history(0) holds console lines and history(1) chat lines, as
 * MessageModeUsesTheChatHistoryWithoutEcho shows. The state built by earlier key presses carries
 * into later rows, except where set_input resets it.
 */
#include <allegro.h>

#include <string>
#include <vector>

#include "console_display_fixture.h"

namespace {

// The character codes that arrive with the Backspace, Enter and Delete keys.
const int BACKSPACE = 8, ENTER = 13, DEL = 127;

struct KEY {
  int c, scancode;
};
// Each key pairs a character with a scancode; keys that type nothing carry character 0.
const KEY k_backspace{BACKSPACE, KEY_BACKSPACE}, k_del{DEL, KEY_DEL}, k_enter{ENTER, KEY_ENTER},
    k_enter_pad{ENTER, KEY_ENTER_PAD}, k_insert{0, KEY_INSERT}, k_home{0, KEY_HOME}, k_end{0, KEY_END},
    k_left{0, KEY_LEFT}, k_right{0, KEY_RIGHT}, k_up{0, KEY_UP}, k_down{0, KEY_DOWN};

// 78 distinct-looking characters: a full input line.
std::string full_line()
{
  std::string s;
  // From '0' (48), i % 75 reaches 122, 'z', at most, so every character can be typed and none is
  // the apostrophe (39).
  for (int i = 0; i < CONSOLE::INPUT_MAX; ++i)
    s += char('0' + i % 75);
  return s;
}

std::vector<std::string> recorded;
// A null argument list is recorded as "null", so it can be told apart from an empty one.
void cmd_note(const char* args) { recorded.push_back(args ? args : "null"); }
// A command that replaces the line it was typed on, as the chat commands do.
void cmd_retype(const char*) { console->set_input(std::string(100, 'r').c_str()); }
// A command that switches to the chat line, as "message" does.
void cmd_chat(const char*) { console->set_message_mode(true); }

class ConsoleEditTest : public CONSOLE_DISPLAY_TEST {
 protected:
  void SetUp() override
  {
    CONSOLE_DISPLAY_TEST::SetUp();
    // recorded is shared by all tests, so it is emptied before each.
    recorded.clear();
    console->add_command("note", cmd_note, true);
    console->add_command("retype", cmd_retype, true);
    console->add_command("chat", cmd_chat, true);
  }
  void press(const std::vector<KEY>& keys)
  {
    for (const KEY& k : keys)
      key(k.c, k.scancode);
  }
};

}  // namespace

TEST_F(ConsoleEditTest, TypedCharactersOutsideTheRangeOrTheApostropheDoNothing)
{
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    console->set_input("");
    // KEY_A is no editing key, so only the character decides what happens.
    key(c, KEY_A);  // a letter's scancode is no editing key
    // Typed characters run from 32 through 122, all but the apostrophe; every other code leaves
    // the line empty.
    bool typed = c >= 32 && c <= 122 && c != '\'';
    EXPECT_EQ(std::string(console->get_input()), typed ? std::string(1, char(c)) : "");
    EXPECT_EQ(console->get_cursor(), typed ? 1 : 0);
  }
}

TEST_F(ConsoleEditTest, EditingKeys)
{
  const std::string full = full_line();
  struct ROW {
    const char* name;
    std::string start;  // set as the input, cursor at its end
    std::vector<KEY> keys;
    std::string input;
    int cursor;
  };
  // Insert three times: the first two characters, three blanks, then characters 2 to 74. That is 2
  // + 3 + 73 = 78, so the last three fall off and the cursor stays at 2.
  const ROW rows[] = {
      {"a 79th character", full, {{'x', KEY_X}}, full, 78},
      {"typing inside a full line drops its last character",
       full,
       {k_home, {'x', KEY_X}},
       "x" + full.substr(0, 77),
       1},
      {"insert three times inside a full line stays 78",
       full,
       {k_home, k_right, k_right, k_insert, k_insert, k_insert},
       full.substr(0, 2) + "   " + full.substr(2, 73),
       2},
      {"insert at the end does nothing", "abc", {k_insert}, "abc", 3},
      {"backspace", "abc", {k_left, k_backspace}, "ac", 1},
      {"backspace at the start", "abc", {k_home, k_backspace}, "abc", 0},
      {"del", "abc", {k_home, k_del}, "bc", 0},
      {"del at the end", "abc", {k_del}, "abc", 3},
      {"left stops at the start", "ab", {k_left, k_left, k_left}, "ab", 0},
      {"right stops at the end", "ab", {k_home, k_right, k_right, k_right}, "ab", 2},
      {"right at the end of a full line", full, {k_right}, full, 78},
      {"home and end", "abc", {k_home, {'x', KEY_X}, k_end, {'y', KEY_Y}}, "xabcy", 5},
      {"up with an empty history", "abc", {k_up}, "abc", 3},
      {"down with no recall empties the line", "abc", {k_down}, "", 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    console->set_input(row.start.c_str());
    press(row.keys);
    EXPECT_EQ(std::string(console->get_input()), row.input);
    EXPECT_EQ(console->get_cursor(), row.cursor);
  }
}

TEST_F(ConsoleEditTest, SetInputCutsToTheLine)
{
  // 100 characters are cut to the 78 that fit, and the cursor goes to the end.
  console->set_input(std::string(100, 'q').c_str());
  EXPECT_EQ(std::string(console->get_input()), std::string(78, 'q'));
  EXPECT_EQ(console->get_cursor(), 78);
  // A null input leaves the line empty.
  console->set_input(nullptr);
  EXPECT_EQ(std::string(console->get_input()), "");
}

TEST_F(ConsoleEditTest, EnterEchoesRunsAndRemembersTheLine)
{
  type("note hi there");
  press({k_enter});
  EXPECT_EQ(recorded, std::vector<std::string>{"hi there"});
  EXPECT_EQ(lines().back(), "> note hi there");
  EXPECT_EQ(history(0), std::vector<std::string>{"note hi there"});
  EXPECT_EQ(std::string(console->get_input()), "");
  EXPECT_EQ(console->get_cursor(), 0);

  // Enter on an empty line runs and remembers nothing.
  int before = console->get_line_count();
  // The keypad Enter on an empty line prints no echo and adds no history.
  press({k_enter_pad});
  EXPECT_EQ(console->get_line_count(), before);
  EXPECT_EQ(history(0).size(), 1u);
}

TEST_F(ConsoleEditTest, EnterOnACommandThatReplacesTheInput)
{
  type("retype");
  press({k_enter});
  EXPECT_EQ(lines().back(), "> retype");
  // The echo and history hold the line as typed, before the command replaced the input.
  EXPECT_EQ(history(0), std::vector<std::string>{"retype"});
  // The line is cleared after it ran, whatever it set.
  EXPECT_EQ(std::string(console->get_input()), "");
}

TEST_F(ConsoleEditTest, MessageModeUsesTheChatHistoryWithoutEcho)
{
  // Closed, so typing only reaches the line through chat mode.
  console->toggle();  // closed
  ASSERT_FALSE(console->is_open());
  console->set_message_mode(true);
  type("note hello");
  int before = console->get_line_count();
  press({k_enter});
  // In chat mode there is no echo: the line count is unchanged.
  EXPECT_EQ(console->get_line_count(), before);
  EXPECT_EQ(recorded, std::vector<std::string>{"hello"});
  EXPECT_EQ(history(1), std::vector<std::string>{"note hello"});
  EXPECT_TRUE(history(0).empty());
  // Enter ends chat mode once the line has run.
  EXPECT_FALSE(console->is_message_mode());

  // Closed and out of message mode: keys are ignored.
  type("x");
  // With the panel closed and chat mode off, typing does not reach the line.
  EXPECT_EQ(std::string(console->get_input()), "");

  // An empty chat line only ends the mode.
  console->set_message_mode(true);
  press({k_enter});
  EXPECT_FALSE(console->is_message_mode());
  // The empty chat line adds nothing to the chat history.
  EXPECT_EQ(history(1).size(), 1u);
}

TEST_F(ConsoleEditTest, HistoryRecallWalksAndStopsAtTheEnds)
{
  for (const char* line : {"one", "two", "three"}) {
    type(line);
    press({k_enter});
  }
  struct STEP {
    KEY key;
    const char* input;
  };
  // Up walks to older lines and stays on the oldest; Down past the newest empties the line; Up
  // then starts again from the newest.
  const STEP steps[] = {{k_up, "three"}, {k_up, "two"},   {k_up, "one"}, {k_up, "one"},
                        {k_down, "two"}, {k_down, "three"}, {k_down, ""},  {k_up, "three"}};
  for (const STEP& s : steps) {
    press({s.key});
    EXPECT_EQ(std::string(console->get_input()), s.input);
    // Every recall puts the cursor at the end of the recalled line.
    EXPECT_EQ(console->get_cursor(), int(std::string(s.input).size()));
  }
}

TEST_F(ConsoleEditTest, HistoryKeepsTheNewestForty)
{
  // 45 lines against a limit of 40: line0 to line4 are dropped.
  for (int i = 0; i < 45; ++i) {
    type("line" + std::to_string(i));
    press({k_enter});
  }
  std::vector<std::string> h = history(0);
  ASSERT_EQ(h.size(), 40u);
  EXPECT_EQ(h.front(), "line5");
  EXPECT_EQ(h.back(), "line44");
}

// The recalled oldest line leaves the full history as it runs, and the line
// switches histories on the way: nothing may still point at it afterwards.
TEST_F(ConsoleEditTest, RecalledOldestLineThatSwitchesToChatLeavesNoRecall)
{
  type("chat");
  press({k_enter});
  // "chat" plus MAX_HISTORY - 1 more lines fill the history, so "chat" is the oldest entry.
  for (int i = 1; i < CONSOLE::MAX_HISTORY; ++i) {
    type("line" + std::to_string(i));
    press({k_enter});
  }
  for (int i = 0; i < CONSOLE::MAX_HISTORY; ++i)
    press({k_up});
  ASSERT_EQ(std::string(console->get_input()), "chat");
  // Running the recalled "chat" adds it as the newest entry, and the oldest entry, the recalled
  // one, drops out.
  press({k_enter});
  ASSERT_FALSE(console->is_message_mode());
  press({k_up});  // reads the recall: the sanitizers see a freed node
  EXPECT_EQ(std::string(console->get_input()), "chat");
  // The history now runs from line1 to the re-added "chat".
  EXPECT_EQ(history(0).front(), "line1");
}

TEST_F(ConsoleEditTest, OpeningLeavesMessageModeAndClosingRestoresIt)
{
  console->toggle();  // closed
  console->set_message_mode(true);
  // Opening the panel ends chat mode, and closing it again brings chat mode back.
  console->toggle();  // open
  EXPECT_FALSE(console->is_message_mode());
  console->toggle();  // closed again
  EXPECT_TRUE(console->is_message_mode());
}
