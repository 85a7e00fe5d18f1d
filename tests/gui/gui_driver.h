#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gui_fixture.h"

class ZEPHGUI;
class ZEPHGUI_BUTTON;
class ZEPHGUI_INPUT;
class ZEPHGUI_LISTBOX;
class ZEPHGUI_MENU;

// Plays a user at the GUI toolkit, headless: the pointer, buttons and keys go
// in through GUI_HEADLESS_TEST's FAKE_INPUT, time moves by the manual clock.
//
// Acting from the test body: each call runs the ticks it needs, each tick a
// system update, the control's update and a drawn frame (list boxes take
// their items when drawn).
//
// Blocking loops (ZEPHGUI_ALERT, ZEPHGUI_FILESELECT, a dialog on
// zgui_modal_loop, a screen's own loop) can't be acted on from the test body,
// which waits inside them. Their answers are scripted beforehand as actions.
// A frame that a blocking loop draws, with no action under way for its
// dialog, takes the next expectation and starts its action. The action is
// written like a test body, but each of its ticks is one pass of the loop:
// the action runs on a thread of its own that hands over to the loop at every
// tick and gets it back at the loop's next frame, so the loop's own work
// between frames (end conditions, refreshes) happens as it does for a user.
// Only one of the two runs at any time. A dialog opened from inside the loop
// (an alert over a dialog) takes the next expectation in turn; its action
// ends before the one below goes on. Once its loop has ended, an action
// acts no more: its ticks, moves, clicks and keys do nothing, and nothing it
// typed reaches a later loop.
//
// A dialog is the top-most modal object that isn't a popup menu. A dialog
// whose result is in may draw once more before its loop ends. A frame with
// nothing expected, a dialog whose first line differs, an expectation never
// met, or more frames than the budget fail the test; the driver then sets the
// quit flag so that every loop ends.
class GUI_DRIVER {
 public:
  static constexpr int DEFAULT_BUDGET = 20000;
  // Allegro's mouse button bits.
  enum BUTTON { LEFT = 1, RIGHT = 2, MIDDLE = 4 };

  using ACTION = std::function<void(GUI_DRIVER&)>;

  struct BUTTON_INFO {
    std::string caption;
    int32_t x, y, w, h;
    bool disabled;
    ZEPHGUI_BUTTON* widget;
  };
  struct ROW_INFO {
    std::string text;
    std::string shortcut;
    int32_t x, y, w, h;
    bool disabled;
  };

  GUI_DRIVER(FAKE_INPUT& input, GUI_RECORDER& recorder);
  ~GUI_DRIVER();
  GUI_DRIVER(const GUI_DRIVER&) = delete;
  GUI_DRIVER& operator=(const GUI_DRIVER&) = delete;

  // --- Acting (from the test body or an action).
  void tick(int n = 1);
  // The pointer goes to (x, y); one tick.
  void move(int x, int y);
  // Move, 2 ticks, press, tick. Presses come at least DOUBLE_CLICK_TICKS
  // apart (the driver waits) unless double_click asks for the second press
  // of a double-click.
  void press(int x, int y, int button = LEFT, bool double_click = false);
  // Release, tick.
  void release(int button = LEFT);
  void click(int x, int y, int button = LEFT, bool double_click = false);
  // The key goes down (typed once: character c) and up again, a tick each.
  void key(int scancode, int c = 0, int shifts = 0);
  // The key goes down and stays down, or comes up; one tick.
  void hold(int scancode);
  void let_go(int scancode);
  // Typed as characters only (no key states), each with its key's scancode.
  void type(const std::string& text);
  void wheel(int delta);

  // --- The active root: the dialog (the top-most modal object that isn't a
  // popup menu), else the top dialog.
  ZEPHGUI* root() const;
  // Its texts (ZEPHGUI_TEXT) in tree order.
  std::vector<std::string> lines() const;
  std::vector<BUTTON_INFO> buttons() const;
  // Read and set them through the widget.
  std::vector<ZEPHGUI_INPUT*> inputs() const;
  std::vector<ZEPHGUI_LISTBOX*> lists() const;
  // The rows of the popup menu on the modal top; none when there is none.
  std::vector<ROW_INFO> popup_rows() const;
  ZEPHGUI_MENU* popup() const;
  // The rows of a list as its getter gives them.
  static std::vector<std::string> list_rows(const ZEPHGUI_LISTBOX* list);

  // Clicks the middle of the root's button with this caption, or of the
  // popup row with this text, or of a list's row (visible rows only). A
  // missing one fails the test.
  void click_button(const std::string& caption);
  void click_row(const std::string& text);
  void click_list_row(const ZEPHGUI_LISTBOX* list, int row, bool double_click = false);

  // --- Blocking loops.
  // The next blocking frame must be a dialog whose first line is first_line;
  // its button with the caption is clicked.
  void expect_dialog(const std::string& first_line, const std::string& button_caption);
  // ... or the action is run.
  void expect_dialog(const std::string& first_line, ACTION action);
  // The next blocking frame, of whatever loop, runs the action.
  void expect_loop(ACTION action);
  void set_budget(int frames) { budget = frames; }
  int get_frames() const { return frames; }
  // Lets every action still waiting end, fails the test for every
  // expectation never met, forgets them and clears the quit flag. Run by the
  // fixture's TearDown.
  void finish();
  // ADD_FAILURE with the text, then the quit flag: whatever loop runs ends.
  void fail(const std::string& why);

 private:
  struct EXPECTATION {
    bool dialog;
    std::string first_line;
    ACTION action;
  };
  struct RUN;

  void on_frame();
  void draw_frame();
  void queue_mouse(int flags);
  void space_press();
  // False once the test failed, or on an action's thread once its loop ended.
  bool acting();
  // One tick; false when none could run (acting() is false).
  bool step();
  // The action thread's side of a tick: the loop runs a pass meanwhile.
  bool hand_over();
  // The loop's side: the action runs until its next tick or its end.
  void resume(RUN* run);
  void start(ACTION action, ZEPHGUI* dialog);
  // Ends every action whose loop is gone; all of them when `all`.
  void settle(bool all);
  static ZEPHGUI* current_dialog();

  // The action the calling thread runs; null on the test's own thread.
  static thread_local RUN* this_run;

  FAKE_INPUT& input;
  GUI_RECORDER& recorder;
  std::deque<EXPECTATION> expected;
  int budget = DEFAULT_BUDGET;
  int frames = 0;
  bool own_frame = false;
  bool failed = false;
  // Ticks the driver ran since its last press; far in the past at first.
  int ticks_since_press = 1 << 20;
  // Actions under way, innermost last.
  std::vector<RUN*> runs;
  std::mutex baton;
  std::condition_variable passed;
};

// GUI_HEADLESS_TEST with a driver, checked at the end of each test.
class GUI_DRIVER_TEST : public GUI_HEADLESS_TEST {
 protected:
  void TearDown() override;

  GUI_DRIVER driver{input, recorder};
};
