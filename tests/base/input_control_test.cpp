/*
 * Tests INPUT_CONTROL over a FAKE_INPUT source. Each update compares key and mouse state, sends
 * events to receivers, and runs console bindings according to whether the console is open or in
 * message mode. The bound test commands record their name and arguments in calls, tick() drains
 * the receiver list into text, and table-driven tests step through console states. Other tests
 * cover the mouse queue filled by on_mouse (including from a second thread), double clicks, the
 * bind, bindlist and keylist commands, writing bindings to a config file, and the map from
 * scancodes to saved slots.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <vector>

#include "base/console.h"
#include "base/event.h"
#include "base/input_control.h"
#include "base/input_source.h"
#include "base/system.h"
#include "base/system_control.h"
#include "support/input_fake.h"
#include "support/temp_dir.h"

namespace {

// What the bound test commands were called with, in order.
std::vector<std::string> calls;

void record(const char* name, const char* args)
{
  // Null arguments are written as "null", so a press, which gets null, differs from a release,
  // which gets "1".
  calls.push_back(std::string(name) + ":" + (args ? args : "null"));
}
void cmd_plus_fire(const char* args) { record("+fire", args); }
void cmd_say(const char* args) { record("say", args); }
// This local command lets a binding run "screenshot" without taking one.
void cmd_screenshot(const char* args) { record("screenshot", args); }

// A console and an input control over a fake source; nothing else of the
// system base.
class InputTest : public testing::Test {
 protected:
  void SetUp() override
  {
    calls.clear();
    logging_enabled = 1;
    // Logging goes to stderr, which is captured here and released at the end of TearDown.
    testing::internal::CaptureStderr();
    system_control = new SYSTEM_CONTROL;
    event_control = new EVENT_CONTROL;
    event_control->register_list(&system_events);
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
    console->add_command("+fire", cmd_plus_fire, true);
    console->add_command("say", cmd_say, true);
    console->add_command("screenshot", cmd_screenshot, true);
    input = new INPUT_CONTROL(fake);
    // The global and input are the same object, and TearDown clears the global before deleting it.
    input_control = input;
    input->init();
    input->add_receiver(&received);
    // Every test starts with the console closed and message mode off.
    set_console(false, false);
  }
  void TearDown() override
  {
    input->unhook_mouse();
    input_control = nullptr;
    delete input;
    delete console;
    console = nullptr;
    event_control->unregister_list(&system_events);
    delete event_control;
    event_control = nullptr;
    delete system_control;
    system_control = nullptr;
    logging_enabled = 0;
    testing::internal::GetCapturedStderr();
  }

  void set_console(bool open, bool message_mode)
  {
    // toggle flips the state, so it is only called when the state differs.
    if (console->is_open() != open)
      console->toggle();
    console->set_message_mode(message_mode);
  }

  void run(const char* line) { console->execute(line); }

  // One tick of the input control; the events the receiver got, as text.
  std::vector<std::string> tick()
  {
    input->update();
    std::vector<std::string> out;
    // Each event is removed as it is read, so one tick returns only that tick's events.
    while (EVENT* e = received.get_next()) {
      out.push_back(describe(*e));
      received.remove(e);
    }
    return out;
  }

  static std::string describe(const EVENT& e)
  {
    return std::to_string(e.type) + "(" + std::to_string(e.data[0]) + "," + std::to_string(e.data[1]) + "," +
           std::to_string(e.data[2]) + ")";
  }

  std::string last_line() const
  {
    int n = console->get_line_count();
    return n ? console->get_line(n - 1) : "";
  }

  TEMP_DIR dir;
  FAKE_INPUT fake;
  INPUT_CONTROL* input = nullptr;
  EVENT_LIST received;
  EVENT_LIST system_events;
};

std::string key_event(int type, int scancode, int shifts = 0)
{
  // A key event carries 1000 + scancode in data[0], or 'a' for a character event, followed by the
  // shift flags and the scancode.
  int c = type == EV_KEY_CHAR ? 'a' : 1000 + scancode;
  return std::to_string(type) + "(" + std::to_string(c) + "," + std::to_string(shifts) + "," +
         std::to_string(scancode) + ")";
}

}  // namespace

TEST_F(InputTest, KeyStatesReachReceiversAndBindingsByConsoleState)
{
  run("bind w +fire");
  run("bind lcontrol say");
  const std::string w_up = key_event(EV_KEY_UP, KEY_W);

  struct STEP {
    bool open, message;  // the console's state before the tick
    int key;             // toggled in the key array, -1 for none
    std::vector<std::string> events;
    std::vector<std::string> calls;
  };
  struct ROW {
    const char* name;
    std::vector<STEP> steps;
  };
  // Key presses send no receiver event, only releases do. A "+" command runs with null on the
  // press and "1" on the release, and that release runs even when the console has opened in
  // between.
  const ROW rows[] = {
      {"closed: press fires down, release fires up",
       {{false, false, KEY_W, {}, {"+fire:null"}}, {false, false, KEY_W, {w_up}, {"+fire:1"}}}},
      {"held while the console opens: the release still arrives",
       {{false, false, KEY_W, {}, {"+fire:null"}}, {true, false, KEY_W, {w_up}, {"+fire:1"}}}},
      {"open: the press fires nothing, the release is sent",
       {{true, false, KEY_W, {}, {}}, {true, false, KEY_W, {w_up}, {"+fire:1"}}}},
      {"message mode keeps the press from the binding",
       {{false, true, KEY_W, {}, {}}, {false, true, KEY_W, {w_up}, {"+fire:1"}}}},
      {"left control is bound by name and keeps its scancode",
       {{false, false, KEY_LCONTROL, {}, {"say:"}},
        {false, false, KEY_LCONTROL, {key_event(EV_KEY_UP, KEY_LCONTROL)}, {}}}},
      {"a scancode without a slot fires nothing but is still sent",
       {{false, false, KEY_SEMICOLON, {}, {}},
        {false, false, KEY_SEMICOLON, {key_event(EV_KEY_UP, KEY_SEMICOLON)}, {}}}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    for (size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "step " << i);
      const STEP& s = row.steps[i];
      calls.clear();
      // The console state is set before the key changes, so it is the state in force at that tick.
      set_console(s.open, s.message);
      if (s.key >= 0)
        fake.keys[s.key] = !fake.keys[s.key];
      EXPECT_EQ(tick(), s.events);
      EXPECT_EQ(calls, s.calls);
    }
  }
}

TEST_F(InputTest, ShiftFlagsAndScancodeTravelWithKeyEvents)
{
  fake.shifts = KB_SHIFT_FLAG;
  fake.keys[KEY_A] = true;
  EXPECT_TRUE(tick().empty());
  fake.keys[KEY_A] = false;
  fake.keys[KEY_B] = true;
  // The release of A and nothing for the press of B.
  EXPECT_EQ(tick(), std::vector<std::string>{key_event(EV_KEY_UP, KEY_A, KB_SHIFT_FLAG)});
  EXPECT_TRUE(tick().empty());
}

TEST_F(InputTest, TypedKeysGoToReceiversOrOnlyToTheConsole)
{
  fake.type(KEY_A, 'a');
  EXPECT_EQ(tick(), std::vector<std::string>{key_event(EV_KEY_CHAR, KEY_A)});

  // The space bar's character is always a blank.
  fake.type(KEY_SPACE, 0);
  // data[0] is 32 although the fake typed 0.
  EXPECT_EQ(tick(), std::vector<std::string>{"11(32,0," + std::to_string(KEY_SPACE) + ")"});

  set_console(true, false);
  fake.type(KEY_A, 'a');
  // With the console open, typing goes only to the console. After console->update the input line
  // collects it, so "a" and then "b" make "ab".
  EXPECT_TRUE(tick().empty());
  console->update();
  EXPECT_STREQ(console->get_input(), "a");

  set_console(false, true);
  fake.type(KEY_B, 'b');
  EXPECT_TRUE(tick().empty());
  console->update();
  EXPECT_STREQ(console->get_input(), "ab");
}

TEST_F(InputTest, TypedF10TogglesTheConsoleInEveryState)
{
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    set_console(open, false);
    fake.type(KEY_F10, 0);
    // F10 reaches no receiver and no input line. It sends one SYS_CONSOLE_TOGGLE to the system
    // list, whether the console is open or closed.
    EXPECT_TRUE(tick().empty());
    EVENT* e = system_events.get_next();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, SYS_CONSOLE_TOGGLE);
    system_events.remove(e);
    EXPECT_EQ(system_events.get_next(), nullptr);
    console->update();
    EXPECT_STREQ(console->get_input(), "");
  }
}

TEST_F(InputTest, MouseQueueMakesEventsAndDoubleClicks)
{
  const int L = MOUSE_FLAG_LEFT_DOWN, R = MOUSE_FLAG_RIGHT_DOWN;
  const std::string ldown = "1(10,20,0)", ldbl = "2(10,20,0)", rdown = "4(10,20,0)", rdbl = "5(10,20,0)";
  struct ROW {
    const char* name;
    int first, second, gap;  // flags of two entries, gap ticks apart
    std::vector<std::string> then;
  };
  // The second press arrives gap ticks after the first. A second press within 15 ticks sends the
  // double event before the down event, even when it is a different button.
  const ROW rows[] = {
      {"left presses 15 ticks apart", L, L, 15, {ldbl, ldown}},
      {"left presses 16 ticks apart", L, L, 16, {ldown}},
      {"left then right within 15 ticks", L, R, 3, {rdbl, rdown}},
  };
  fake.x = 10;
  fake.y = 20;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    input->hook_mouse();
    // Twenty idle ticks make sure the previous row's double-click countdown has run out.
    for (int i = 0; i < 20; ++i)
      tick();  // any earlier countdown runs out
    INPUT_CONTROL::on_mouse(row.first);
    EXPECT_EQ(tick(), std::vector<std::string>{ldown});
    for (int i = 1; i < row.gap; ++i)
      EXPECT_TRUE(tick().empty());
    INPUT_CONTROL::on_mouse(row.second);
    EXPECT_EQ(tick(), row.then);
    // Unhooking lets the next row's hook start from an empty queue.
    input->unhook_mouse();
  }
}

TEST_F(InputTest, MouseEntriesSendTheirLastEventAndDropBeyondTheQueue)
{
  input->hook_mouse();
  fake.x = 3;
  fake.y = 4;

  // One entry, one plain event: the last of move, buttons and wheel.
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE | MOUSE_FLAG_LEFT_UP);
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE);
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE_Z);  // z is 0: nothing
  // Three entries give two events. The wheel-only entry adds nothing while z is 0.
  EXPECT_EQ(tick(), (std::vector<std::string>{"0(3,4,0)", "10(3,4,0)"}));
  // The wheel position is the library's at the tick; it is read once.
  fake.z = -2;
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE | MOUSE_FLAG_MOVE_Z);
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE_Z);
  // Two entries that both move the wheel give one event with data[0] = -2, after which the fake's
  // z is reset to 0.
  EXPECT_EQ(tick(), (std::vector<std::string>{"9(-2,4,0)"}));
  EXPECT_EQ(fake.z, 0);

  // One entry more than the queue holds is dropped, and the following tick finds nothing left.
  for (int i = 0; i < INPUT_CONTROL::MOUSE_QUEUE_SIZE + 1; ++i)
    INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE);
  EXPECT_EQ(tick().size(), size_t(INPUT_CONTROL::MOUSE_QUEUE_SIZE));
  EXPECT_TRUE(tick().empty());

  // Hooking again starts from an empty queue.
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_MOVE);
  input->unhook_mouse();
  // The entry made before the unhook is gone after hooking again.
  input->hook_mouse();
  EXPECT_TRUE(tick().empty());
}

TEST_F(InputTest, MouseButtonBindingsFireWithTheConsoleOpen)
{
  run("bind mouse1 +fire");
  run("bind mouse2 say right");
  set_console(true, false);
  input->hook_mouse();
  // Mouse bindings run even with the console open. +fire gets null and then "1", and "say right"
  // runs only on the press.
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_LEFT_DOWN);
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_LEFT_UP);
  tick();
  // The twenty ticks keep the right press from counting as a double click with the left one.
  for (int i = 0; i < 20; ++i)
    tick();
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_RIGHT_DOWN);
  INPUT_CONTROL::on_mouse(MOUSE_FLAG_RIGHT_UP);
  tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"+fire:null", "+fire:1", "say:right"}));
}

// The library's input thread against the main loop: every entry arrives once,
// in order, while the writer never runs more than a queue ahead.
TEST_F(InputTest, MouseCallbackOnAnotherThreadLosesAndReordersNothing)
{
  input->hook_mouse();
  const int pattern[] = {MOUSE_FLAG_MOVE, MOUSE_FLAG_LEFT_UP, MOUSE_FLAG_RIGHT_UP, MOUSE_FLAG_MIDDLE_UP};
  const int expected_type[] = {EV_MOUSE_MOVE, EV_LBUTTON_UP, EV_RBUTTON_UP, EV_MBUTTON_UP};
  const int total = 20000;
  std::atomic<int> consumed{0};
  std::atomic<bool> stop{false};

  std::thread writer([&] {
    for (int i = 0; i < total && !stop; ++i) {
      // The writer stays less than a queue ahead of what has been read, so no entry is dropped.
      // With consumed at 0 it posts entries 0 to MOUSE_QUEUE_SIZE - 1 and then waits.
      while (i - consumed.load() >= INPUT_CONTROL::MOUSE_QUEUE_SIZE && !stop)
        std::this_thread::yield();
      INPUT_CONTROL::on_mouse(pattern[i % 4]);
    }
  });

  std::vector<int> types;
  // The deadline bounds the loop, and stop lets the writer leave its wait if the reader gives up.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (int(types.size()) < total && std::chrono::steady_clock::now() < deadline) {
    input->update();
    while (EVENT* e = received.get_next()) {
      types.push_back(e->type);
      received.remove(e);
    }
    // Publishing the count after each update lets the writer go on.
    consumed = int(types.size());
  }
  stop = true;
  writer.join();

  ASSERT_EQ(int(types.size()), total);
  for (int i = 0; i < total; ++i)
    ASSERT_EQ(types[i], expected_type[i % 4]) << "entry " << i;
}

TEST_F(InputTest, BindCommandMessagesAndTable)
{
  run("bind w +fire");
  struct ROW {
    const char* line;
    const char* printed;  // the console's last line afterwards
    int slot;             // the slot looked at afterwards
    uint8_t kind;
    const char* name;
  };
  // 23 and 7 are the saved slots of W and G. Keys match without regard to case.
  const int W = 23, G = 7;
  const ROW rows[] = {
      {"bind", "usage: bind <key> <cmd> ( leave cmd blank to unbind )", W, BINDING_COMMAND, "+fire"},
      {"bind nokey say", "unknown key: <nokey>", W, BINDING_COMMAND, "+fire"},
      {"bind w nosuch", "unknown command: <nosuch>", W, BINDING_COMMAND, "+fire"},
      {"bind g say hello there", "INPUT_CONTROL: key <g> bound to <say hello there>", G, BINDING_COMMAND, "say"},
      {"bind G say hello there", "unchanged", G, BINDING_COMMAND, "say"},
      {"bind W", "unchanged", W, BINDING_NONE, "+fire"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.line);
    std::string before = last_line();
    run(row.line);
    // Rows marked "unchanged" must add no console line. "bind W" empties the slot's kind and
    // leaves its name in place.
    EXPECT_EQ(last_line(), std::string(row.printed) == "unchanged" ? before : row.printed);
    EXPECT_EQ(input->get_binding(row.slot).kind, row.kind);
    EXPECT_STREQ(input->get_binding(row.slot).name, row.name);
  }
  // The words after the command are stored as its arguments.
  EXPECT_STREQ(input->get_binding(G).args, "hello there");
}

TEST_F(InputTest, AliasBindingRunsByNameAndSurvivesTheAliasGoing)
{
  run("alias greet say hi");
  run("bind g greet");
  // An alias binding keeps only the name and looks it up on each press.
  ASSERT_EQ(input->get_binding(7).kind, BINDING_ALIAS);
  fake.keys[KEY_G] = true;
  tick();
  EXPECT_EQ(calls, std::vector<std::string>{"say:hi"});
  fake.keys[KEY_G] = false;
  // The key is released first, so the next tick sees a new press.
  tick();

  run("alias greet");
  calls.clear();
  fake.keys[KEY_G] = true;
  tick();
  EXPECT_TRUE(calls.empty());
  // Once the alias is removed, the press runs nothing and the console reports the unknown name.
  EXPECT_EQ(last_line(), "<greet> is not a known command/variable/alias");
}

TEST_F(InputTest, BoundBindRebindsItsOwnKey)
{
  // The binding runs bind on its own key during its own dispatch, so the first press only replaces
  // the binding, and the next press runs screenshot with empty arguments.
  run("bind b bind b screenshot");
  fake.keys[KEY_B] = true;
  tick();
  EXPECT_EQ(input->get_binding(KEY_B).kind, BINDING_COMMAND);
  EXPECT_STREQ(input->get_binding(KEY_B).name, "screenshot");
  EXPECT_STREQ(input->get_binding(KEY_B).args, "");
  fake.keys[KEY_B] = false;
  tick();
  fake.keys[KEY_B] = true;
  tick();
  EXPECT_EQ(calls, std::vector<std::string>{"screenshot:"});
}

TEST_F(InputTest, BindlistAndKeylist)
{
  run("bind w +fire");
  run("bind mouse1 say left click");
  run("alias greet say hi");
  run("bind ALT greet");
  int before = console->get_line_count();
  run("bindlist");
  // Bindings are listed in slot order: W at 23, ALT at 107, then MOUSE1. Each line shows the
  // command or alias name without its arguments.
  ASSERT_EQ(console->get_line_count(), before + 3);
  EXPECT_STREQ(console->get_line(before), "W -> +fire");
  EXPECT_STREQ(console->get_line(before + 1), "ALT -> greet");
  EXPECT_STREQ(console->get_line(before + 2), "MOUSE1 -> say");

  before = console->get_line_count();
  run("keylist");
  // keylist prints the 126 slot names from 0 to 125: "(none)" first, LCONTROL at 105 and JOY4
  // last.
  ASSERT_EQ(console->get_line_count(), before + 126);
  EXPECT_STREQ(console->get_line(before), "(none)");
  EXPECT_STREQ(console->get_line(before + 105), "LCONTROL");
  EXPECT_STREQ(console->get_line(before + 125), "JOY4");
}

TEST_F(InputTest, WriteBindingsAppendsCommandBindingsOnly)
{
  write_file("config.cfg", "volume 3\r\n");
  run("bind w +fire");
  run("bind lcontrol say hello there");
  run("alias greet say hi");
  run("bind g greet");
  ASSERT_TRUE(input->write_bindings("config.cfg"));
  // Command bindings are appended after the existing bytes, and the alias binding is left out. A
  // binding with no arguments still ends with a space before the newline.
  EXPECT_EQ(read_file("config.cfg"), "volume 3\r\nbind W +fire \nbind LCONTROL say hello there\n");

  // Run again at start-up, the lines restore the same bindings.
  run("bind w");
  run("bind lcontrol");
  // Running the file binds the cleared slots again from its lines.
  console->exec("config.cfg");
  EXPECT_EQ(input->get_binding(23).kind, BINDING_COMMAND);
  EXPECT_STREQ(input->get_binding(23).name, "+fire");
  EXPECT_STREQ(input->get_binding(23).args, "");
  EXPECT_EQ(input->get_binding(105).kind, BINDING_COMMAND);
  EXPECT_STREQ(input->get_binding(105).args, "hello there");

  // A directory can't be appended to: the caller keeps its old file.
  ASSERT_EQ(mkdir("sub", 0700), 0);
  // A directory can't be opened for appending, so the call returns false and logs the path.
  EXPECT_FALSE(input->write_bindings("sub"));
  EXPECT_EQ(last_line(), "! ERROR: INPUT_CONTROL: unable to write binding config to <sub>");
}

TEST_F(InputTest, StartAndShutdownAreGuarded)
{
  input->init();
  // A second init and a second shutdown each log a warning.
  EXPECT_EQ(last_line(), "! WARNING: INPUT_CONTROL: already initialized");
  input->shutdown();
  EXPECT_FALSE(input->is_started());
  input->shutdown();
  EXPECT_EQ(last_line(), "! WARNING: INPUT_CONTROL: cannot shutdown - not initialized");
  // Without receivers events still fire bindings.
  run("bind w +fire");
  fake.keys[KEY_W] = true;
  input->update();
  EXPECT_EQ(calls, std::vector<std::string>{"+fire:null"});
}

TEST_F(InputTest, ControlWithoutASourceReadsTheDefaultOne)
{
  FAKE_INPUT other;
  other.x = 123;
  set_default_input_source(&other);
  INPUT_CONTROL with_default;
  // A control built without a source takes the one set by set_default_input_source. When that is
  // null, it takes allegro_input_source().
  EXPECT_EQ(&with_default.get_source(), &other);
  set_default_input_source(nullptr);
  INPUT_CONTROL with_library;
  EXPECT_EQ(&with_library.get_source(), &allegro_input_source());
}

TEST(KeySlots, ScancodesMapOntoTheSavedSlotNumbers)
{
  struct ROW {
    int scancode, slot;
    const char* name;
  };
  const ROW rows[] = {
      {0, 0, "(none)"},          {KEY_A, 1, "A"},           {KEY_F10, 56, "F10"},
      {KEY_KANJI, 102, "KANJI"}, {KEY_EQUALS_PAD, -1, ""},  {KEY_SEMICOLON, -1, ""},
      {KEY_UNKNOWN8, -1, ""},    {KEY_LSHIFT, 103, "LSHIFT"}, {KEY_LCONTROL, 105, "LCONTROL"},
      {KEY_ALT, 107, "ALT"},     {KEY_CAPSLOCK, 114, "CAPSLOCK"}, {KEY_MAX, -1, ""},
      {-1, -1, ""},
  };
  // Scancodes with no saved slot, and out-of-range ones such as KEY_MAX and -1, map to -1.
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.scancode);
    EXPECT_EQ(key_slot_of_scancode(row.scancode), row.slot);
    // Names go back to the same slot only for mapped scancodes.
    if (row.slot >= 0) {
      EXPECT_STREQ(key_slot_name(row.slot), row.name);
      EXPECT_EQ(key_slot_find(row.name), row.slot);
    }
  }
  // Name lookup ignores case and covers mouse and joystick slots up to JOY4 at 125. Slot 126 has
  // no name.
  EXPECT_EQ(key_slot_find("mouse3"), KEY_SLOT_MOUSE3);
  EXPECT_EQ(key_slot_find("JOY4"), 125);
  EXPECT_EQ(key_slot_find("JOY5"), -1);
  EXPECT_EQ(key_slot_name(126), nullptr);
}
