/*
 * Drives the GUI in headless tests by feeding a fake mouse and keyboard and stepping the system
 * one frame at a time. Every flip reaches on_frame through the recorder's frame hook. A frame the
 * driver did not draw itself comes from a blocking loop, and it is matched against a queue of
 * expectations. The matched action then runs on its own thread. The test's thread and each action
 * thread pass a baton (a mutex and a condition variable) so only one of them goes on at a time: an
 * action's step hands control back so the loop can run its next pass, and the loop's next frame
 * resumes the action. A run whose dialog has left the modal stack is marked gone and resumed until
 * its action returns, and finish, called from TearDown, ends all runs and reports expectations
 * that never came.
 */
#include "gui_driver.h"

#include <allegro.h>

#include <algorithm>
#include <thread>

#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/system.h"
#include "gui/zgui_button.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "gui/zgui_listbox.h"
#include "gui/zgui_menu.h"
#include "gui/zgui_text.h"

namespace {

// Pairs a character with the key that types it, for characters outside the letter and digit
// ranges.
struct KEY_OF {
  char c;
  int scancode;
};

// The key that types a character on a US keyboard; 0 for others.
int scancode_of(char c)
{
  // Both cases give the same key, e.g. 'c' and 'C' both give KEY_A + 2; the character itself
  // travels beside it in type, so no shift state is set.
  if (c >= 'a' && c <= 'z')
    return KEY_A + (c - 'a');
  if (c >= 'A' && c <= 'Z')
    return KEY_A + (c - 'A');
  // Only 1 to 9 are counted up from KEY_1; '0' goes through the table.
  if (c >= '1' && c <= '9')
    return KEY_1 + (c - '1');
  // Shifted symbols map to the key they sit on, e.g. '%' to KEY_5 and '?' to KEY_SLASH.
  static const KEY_OF keys[] = {
      {'0', KEY_0},     {')', KEY_0},         {' ', KEY_SPACE},      {'.', KEY_STOP},     {'>', KEY_STOP},
      {',', KEY_COMMA}, {'<', KEY_COMMA},     {'/', KEY_SLASH},      {'?', KEY_SLASH},    {'-', KEY_MINUS},
      {'_', KEY_MINUS}, {'=', KEY_EQUALS},    {'+', KEY_EQUALS},     {';', KEY_SEMICOLON}, {':', KEY_SEMICOLON},
      {'\'', KEY_QUOTE}, {'"', KEY_QUOTE},    {'[', KEY_OPENBRACE},  {'{', KEY_OPENBRACE}, {']', KEY_CLOSEBRACE},
      {'}', KEY_CLOSEBRACE}, {'\\', KEY_BACKSLASH}, {'|', KEY_BACKSLASH}, {'`', KEY_TILDE}, {'~', KEY_TILDE},
      {'!', KEY_1},     {'@', KEY_2},         {'#', KEY_3},          {'$', KEY_4},        {'%', KEY_5},
      {'^', KEY_6},     {'&', KEY_7},         {'*', KEY_8},          {'(', KEY_9},
  };
  for (const KEY_OF& k : keys)
    if (k.c == c)
      return k.scancode;
  // Any other character, such as a tab or a byte above 127, gives 0 but is still queued with its
  // character by type.
  return 0;
}

int down_flag(int button)
{
  // Any value that is neither RIGHT nor MIDDLE counts as the left button.
  return button == GUI_DRIVER::RIGHT ? MOUSE_FLAG_RIGHT_DOWN
         : button == GUI_DRIVER::MIDDLE ? MOUSE_FLAG_MIDDLE_DOWN
                                         : MOUSE_FLAG_LEFT_DOWN;
}

int up_flag(int button)
{
  return button == GUI_DRIVER::RIGHT ? MOUSE_FLAG_RIGHT_UP
         : button == GUI_DRIVER::MIDDLE ? MOUSE_FLAG_MIDDLE_UP
                                         : MOUSE_FLAG_LEFT_UP;
}

// Every object below the root, depth first, in child order.
template <typename F>
void walk(ZEPHGUI* object, F&& visit)
{
  if (!object)
    return;
  // The root itself is never visited; each child is visited before its own children.
  for (LIST_NODE<ZEPHGUI>* n = object->get_children()->first(); n; n = n->next) {
    visit(n->get_data());
    walk(n->get_data(), visit);
  }
}

template <typename T>
std::vector<T*> all_of(ZEPHGUI* root)
{
  std::vector<T*> found;
  walk(root, [&found](ZEPHGUI* o) {
    // dynamic_cast also picks up subclasses of T.
    if (T* t = dynamic_cast<T*>(o))
      found.push_back(t);
  });
  return found;
}

}  // namespace

struct GUI_DRIVER::RUN {
  std::thread thread;
  // The dialog it answers; null for a loop with none. The serial tells it
  // from a later dialog at the same address (the allocator hands a freed
  // frame's memory to the next one built alike).
  ZEPHGUI* dialog = nullptr;
  // Filled in by start from the dialog's serial; it stays 0 for a loop with no dialog.
  uint32_t serial = 0;
  // Guarded by the baton: whose turn it is, and how the action stands.
  bool action_turn = false;
  // Set on the action thread once its action returns, so the waiting resume can join and delete
  // the run.
  bool finished = false;
  // Set by settle once the run's loop is over; acting and hand_over then return false.
  bool gone = false;

  // Whether a dialog that exists (null: none) is the one it was started for.
  bool answers(const ZEPHGUI* shown) const { return shown == dialog && (!shown || shown->get_serial() == serial); }
};

// Each action thread sets this to its own run, so step on that thread hands over instead of
// pumping frames; on the test's thread it stays null.
thread_local GUI_DRIVER::RUN* GUI_DRIVER::this_run = nullptr;

namespace {

bool on_modal_stack(const ZEPHGUI* object)
{
  for (ZEPHGUI* m = zgui_control ? zgui_control->get_modal_top() : nullptr; m; m = m->get_modal_below())
    if (m == object)
      return true;
  return false;
}

}  // namespace

GUI_DRIVER::GUI_DRIVER(FAKE_INPUT& input_, GUI_RECORDER& recorder_) : input(input_), recorder(recorder_)
{
  // Every flip goes through the recorder, so each frame drawn by any loop, including a blocking
  // one, reaches on_frame.
  recorder.frame_hook = [this] { on_frame(); };
}

GUI_DRIVER::~GUI_DRIVER()
{
  // Ends every run still alive, so no action thread outlives the driver or the hook it relies on.
  settle(true);
  recorder.frame_hook = nullptr;
}

ZEPHGUI* GUI_DRIVER::current_dialog()
{
  // A modal frame whose first child is a menu is a popup, not a dialog, so it is skipped; the
  // topmost other modal frame is the dialog.
  for (ZEPHGUI* m = zgui_control ? zgui_control->get_modal_top() : nullptr; m; m = m->get_modal_below()) {
    LIST_NODE<ZEPHGUI>* first = m->get_children()->first();
    if (!first || first->get_data()->get_type() != ZEPHGUI_TYPE_MENU)
      return m;
  }
  return nullptr;
}

void GUI_DRIVER::start(ACTION action, ZEPHGUI* dialog)
{
  RUN* run = new RUN;
  run->dialog = dialog;
  run->serial = dialog ? dialog->get_serial() : 0;
  runs.push_back(run);
  // The thread waits for its turn first, so the action begins only inside the resume below.
  run->thread = std::thread([this, run, action = std::move(action)] {
    {
      std::unique_lock<std::mutex> lock(baton);
      passed.wait(lock, [run] { return run->action_turn; });
    }
    // Set on the action thread itself, since the pointer is thread_local.
    this_run = run;
    action(*this);
    this_run = nullptr;
    std::lock_guard<std::mutex> lock(baton);
    run->finished = true;
    run->action_turn = false;
    passed.notify_all();
  });
  // Blocks until the action takes its first step or returns.
  resume(run);
}

void GUI_DRIVER::resume(RUN* run)
{
  {
    std::unique_lock<std::mutex> lock(baton);
    run->action_turn = true;
    passed.notify_all();
    // The test's thread waits here until the action hands the baton back.
    passed.wait(lock, [run] { return !run->action_turn; });
    if (!run->finished)
      return;
  }
  // Joined after the lock is released, since the thread's last step takes the baton.
  run->thread.join();
  runs.erase(std::find(runs.begin(), runs.end(), run));
  delete run;
}

bool GUI_DRIVER::hand_over()
{
  RUN* run = this_run;
  std::unique_lock<std::mutex> lock(baton);
  // A gone run never waits again, so an action that keeps stepping after its loop has ended gets
  // false at once.
  if (run->gone)
    return false;
  run->action_turn = false;
  passed.notify_all();
  // Waits for resume, either on the loop's next frame or because settle marked the run gone.
  passed.wait(lock, [run] { return run->action_turn; });
  return !run->gone;
}

void GUI_DRIVER::settle(bool all)
{
  // Newest runs first; an erased entry only shifts entries already passed.
  for (size_t i = runs.size(); i-- > 0;) {
    RUN* run = runs[i];
    // On the stack, the object at that address exists and can be asked.
    if (!all && (!run->dialog || (on_modal_stack(run->dialog) && run->answers(run->dialog))))
      continue;
    {
      std::lock_guard<std::mutex> lock(baton);
      run->gone = true;
    }
    // Each resume lets the action take one more step, which returns false at once, until it
    // returns and resume deletes the run.
    while (std::find(runs.begin(), runs.end(), run) != runs.end())
      resume(run);
  }
}

void GUI_DRIVER::draw_frame()
{
  if (!gfx_control)
    return;
  gfx_control->draw_drawers();
  // Marks the flip as the driver's own, so on_frame only counts it against the budget.
  own_frame = true;
  gfx_control->flip();
  own_frame = false;
}

bool GUI_DRIVER::acting()
{
  if (failed)
    return false;
  if (!this_run)
    return true;
  std::lock_guard<std::mutex> lock(baton);
  return !this_run->gone;
}

bool GUI_DRIVER::step()
{
  if (failed)
    return false;
  ++ticks_since_press;
  // Inside an action, a step yields to the blocking loop; the loop's next frame ends the step.
  if (this_run)
    return hand_over();
  // The test's own thread acts only while no loop runs: every action left
  // is one whose loop ended.
  settle(true);
  // On the test's thread the driver pumps a frame itself; the update may open a blocking loop,
  // which calls on_frame before this returns.
  system_update();
  if (zgui_control)
    zgui_control->update();
  draw_frame();
  return true;
}

void GUI_DRIVER::tick(int n)
{
  // Stops early once a step returns false: after a failure, or once the action's loop is gone.
  for (int i = 0; i < n && step(); ++i) {
  }
}

void GUI_DRIVER::queue_mouse(int flags) { INPUT_CONTROL::on_mouse(flags); }

void GUI_DRIVER::move(int x, int y)
{
  if (!acting())
    return;
  input.x = x;
  input.y = y;
  queue_mouse(MOUSE_FLAG_MOVE);
  tick();
}

void GUI_DRIVER::space_press()
{
  // Waits out the double click window, so two separate presses are not read as one double click.
  while (ticks_since_press < INPUT_CONTROL::DOUBLE_CLICK_TICKS && step()) {
  }
}

void GUI_DRIVER::press(int x, int y, int button, bool double_click)
{
  if (!acting())
    return;
  input.x = x;
  input.y = y;
  queue_mouse(MOUSE_FLAG_MOVE);
  tick(2);
  if (!double_click)
    space_press();
  // The ticks above may have ended the loop the press was meant for.
  if (!acting())
    return;
  input.buttons |= button;
  queue_mouse(down_flag(button));
  // The next press measures its double click window from here.
  ticks_since_press = 0;
  tick();
}

void GUI_DRIVER::release(int button)
{
  if (!acting())
    return;
  input.buttons &= ~button;
  queue_mouse(up_flag(button));
  tick();
}

void GUI_DRIVER::click(int x, int y, int button, bool double_click)
{
  press(x, y, button, double_click);
  release(button);
}

void GUI_DRIVER::key(int scancode, int c, int shifts)
{
  if (!acting())
    return;
  // The shift state lasts only for this key's press and release.
  input.shifts = shifts;
  input.keys[scancode] = true;
  input.type(scancode, c);
  tick();
  input.keys[scancode] = false;
  tick();
  input.shifts = 0;
}

void GUI_DRIVER::hold(int scancode)
{
  if (!acting())
    return;
  input.keys[scancode] = true;
  tick();
}

void GUI_DRIVER::let_go(int scancode)
{
  if (!acting())
    return;
  input.keys[scancode] = false;
  tick();
}

void GUI_DRIVER::type(const std::string& text)
{
  if (!acting())
    return;
  for (char c : text)
    input.type(scancode_of(c), static_cast<unsigned char>(c));
  // Steps until the loop has read every queued character, or until stepping stops.
  while (!input.typed.empty() && step()) {
  }
  // What the loop never read before it ended goes with it, not to the
  // next one.
  input.typed.clear();
}

void GUI_DRIVER::wheel(int delta)
{
  if (!acting())
    return;
  input.z = delta;
  queue_mouse(MOUSE_FLAG_MOVE_Z);
  tick();
}

ZEPHGUI* GUI_DRIVER::root() const
{
  if (!zgui_control)
    return nullptr;
  ZEPHGUI* dialog = current_dialog();
  // With no modal dialog shown, the top dialog is used.
  return dialog ? dialog : zgui_control->get_top_dialog();
}

std::vector<std::string> GUI_DRIVER::lines() const
{
  std::vector<std::string> out;
  for (ZEPHGUI_TEXT* t : all_of<ZEPHGUI_TEXT>(root()))
    out.push_back(t->get_text() ? t->get_text() : "");
  return out;
}

std::vector<GUI_DRIVER::BUTTON_INFO> GUI_DRIVER::buttons() const
{
  std::vector<BUTTON_INFO> out;
  for (ZEPHGUI_BUTTON* b : all_of<ZEPHGUI_BUTTON>(root()))
    out.push_back({b->get_text(), b->get_x(), b->get_y(), b->get_w(), b->get_h(), b->is_disabled(), b});
  return out;
}

std::vector<ZEPHGUI_INPUT*> GUI_DRIVER::inputs() const { return all_of<ZEPHGUI_INPUT>(root()); }

std::vector<ZEPHGUI_LISTBOX*> GUI_DRIVER::lists() const { return all_of<ZEPHGUI_LISTBOX>(root()); }

ZEPHGUI_MENU* GUI_DRIVER::popup() const
{
  if (!zgui_control)
    return nullptr;
  // Only the top modal frame is searched, and the first menu in depth-first order wins.
  std::vector<ZEPHGUI_MENU*> menus = all_of<ZEPHGUI_MENU>(zgui_control->get_modal_top());
  return menus.empty() ? nullptr : menus.front();
}

std::vector<GUI_DRIVER::ROW_INFO> GUI_DRIVER::popup_rows() const
{
  std::vector<ROW_INFO> out;
  const ZEPHGUI_MENU* menu = popup();
  if (!menu || !menu->get_items())
    return out;
  const int32_t fh = zgui_font_height();
  // The items end at the first entry with null text.
  for (int32_t k = 0; menu->get_items()[k].text; ++k) {
    const ZEPHGUI_MENU_ITEM& item = menu->get_items()[k];
    out.push_back({item.text, item.shortcut ? item.shortcut : "", menu->get_x(), menu->row_y(k), menu->get_w(), fh,
                   (item.flags & ZEPHGUI_MENU_DISABLED) != 0});
  }
  return out;
}

std::vector<std::string> GUI_DRIVER::list_rows(const ZEPHGUI_LISTBOX* list)
{
  std::vector<std::string> out;
  ZEPHGUI_LIST_GETTER getter = list->get_getter();
  if (!getter)
    return out;
  int32_t count = 0;
  // This first call is only for the count; rows are then fetched by index.
  getter(0, &count);
  for (int32_t i = 0; i < count; ++i) {
    const char* text = getter(i, &count);
    out.push_back(text ? text : "");
  }
  return out;
}

void GUI_DRIVER::click_button(const std::string& caption)
{
  for (const BUTTON_INFO& b : buttons()) {
    if (b.caption == caption) {
      // Clicks the centre of the first button with that caption; a button at 100,200 of 80 x 20 is
      // clicked at 140,210.
      click(b.x + b.w / 2, b.y + b.h / 2);
      return;
    }
  }
  fail("no button \"" + caption + "\"");
}

void GUI_DRIVER::click_row(const std::string& text)
{
  for (const ROW_INFO& r : popup_rows()) {
    if (r.text == text) {
      click(r.x + r.w / 2, r.y + r.h / 2);
      return;
    }
  }
  fail("no popup row \"" + text + "\"");
}

void GUI_DRIVER::click_list_row(const ZEPHGUI_LISTBOX* list, int row, bool double_click)
{
  const int32_t fh = ZEPHGUI_LISTBOX::row_height();
  const int32_t k = row - list->get_first_visible();
  // Below the list's top and its 3 pixel border, k rows down, then the middle of the row plus 1:
  // top 50, row height 10, k = 2 gives 50 + 3 + 20 + 5 + 1 = 79.
  const int32_t y = list->get_y() + 3 + k * fh + fh / 2 + 1;
  if (k < 0 || y > list->get_bottom()) {
    fail("list row " + std::to_string(row) + " is not shown");
    return;
  }
  click(list->get_x() + 5, y, LEFT, double_click);
}

void GUI_DRIVER::expect_dialog(const std::string& first_line, const std::string& button_caption)
{
  expect_dialog(first_line, [button_caption](GUI_DRIVER& d) { d.click_button(button_caption); });
}

void GUI_DRIVER::expect_dialog(const std::string& first_line, ACTION action)
{
  expected.push_back({true, first_line, std::move(action)});
}

void GUI_DRIVER::expect_loop(ACTION action) { expected.push_back({false, "", std::move(action)}); }

void GUI_DRIVER::fail(const std::string& why)
{
  ADD_FAILURE() << why;
  // Once set, acting and step return false, so later input calls do nothing.
  failed = true;
  quit_flag = 1;
}

void GUI_DRIVER::on_frame()
{
  ++frames;
  // Own frames count too; past the budget the failure is reported only once.
  if (frames > budget) {
    if (!failed)
      fail("the frame budget of " + std::to_string(budget) + " ran out");
    quit_flag = 1;
    return;
  }
  // Frames the driver drew itself, or any after a failure, need no answer.
  if (own_frame || failed)
    return;
  // A frame of a blocking loop: the next pass of an action's loop, or a
  // dialog opened over it.
  settle(false);
  if (!runs.empty()) {
    RUN* run = runs.back();
    // Only the newest run is resumed, and only while its own dialog is shown; a new dialog over it
    // falls through to the expectations.
    if (run->answers(current_dialog())) {
      resume(run);
      return;
    }
  }
  // A dialog whose answer is in draws one more frame before its loop sees
  // the result and ends.
  if (zgui_control && zgui_control->get_modal_top() && zgui_control->get_modal_top()->get_result() != -1)
    return;
  const std::vector<std::string> shown = lines();
  const std::string first = shown.empty() ? "" : shown.front();
  if (expected.empty()) {
    fail("a blocking loop ran with nothing expected (first line \"" + first + "\")");
    return;
  }
  EXPECTATION next = std::move(expected.front());
  expected.pop_front();
  // A loop expectation accepts any frame; a dialog expectation needs a shown dialog whose first
  // text line matches.
  if (next.dialog && (!current_dialog() || first != next.first_line)) {
    fail("expected the dialog \"" + next.first_line + "\", found \"" + first + "\"");
    return;
  }
  // With no dialog shown, the run is started for null, which answers() matches on a later frame
  // with none.
  start(std::move(next.action), current_dialog());
}

void GUI_DRIVER::finish()
{
  settle(true);
  for (const EXPECTATION& e : expected)
    ADD_FAILURE() << (e.dialog ? "the dialog \"" + e.first_line + "\" never opened" : "no blocking loop ran");
  expected.clear();
  // The driver's failure state and quit_flag are reset so the next test starts from zero.
  failed = false;
  quit_flag = 0;
}

void GUI_DRIVER_TEST::TearDown()
{
  // Runs first, so every action thread has ended before the base class tears down.
  driver.finish();
  GUI_HEADLESS_TEST::TearDown();
}
