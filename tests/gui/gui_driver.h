#pragma once
#include <cstdint>
#include <deque>
#include <functional>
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
// Acting: each call runs the ticks it needs, each tick a system update, the
// control's update and a drawn frame (list boxes take their items when drawn).
//
// Blocking loops (ZEPHGUI_ALERT, ZEPHGUI_FILESELECT, a dialog on
// zgui_modal_loop) can't be acted on from the test body, which waits inside
// them. Their answers are scripted beforehand: every frame a blocking loop
// draws takes the next expectation and runs its action from inside that
// frame; the action acts as above, its ticks nested in the loop's pass. A
// dialog whose result is in may draw once more before its loop ends. A frame
// with nothing expected, a dialog whose first line differs, an expectation
// never met, or more frames than the budget fail the test; the driver then
// sets the quit flag so that every loop ends.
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

  // --- Acting.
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

  // --- The active root: the modal top, else the top dialog.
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
  // Fails the test for every expectation never met, forgets them and clears
  // the quit flag. Run by the fixture's TearDown.
  void finish();
  // ADD_FAILURE with the text, then the quit flag: whatever loop runs ends.
  void fail(const std::string& why);

 private:
  struct EXPECTATION {
    bool dialog;
    std::string first_line;
    ACTION action;
  };

  void on_frame();
  void draw_frame();
  void queue_mouse(int flags);
  void space_press();

  FAKE_INPUT& input;
  GUI_RECORDER& recorder;
  std::deque<EXPECTATION> expected;
  int budget = DEFAULT_BUDGET;
  int frames = 0;
  bool own_frame = false;
  bool failed = false;
  // Ticks the driver ran since its last press; far in the past at first.
  int ticks_since_press = 1 << 20;
};

// GUI_HEADLESS_TEST with a driver, checked at the end of each test.
class GUI_DRIVER_TEST : public GUI_HEADLESS_TEST {
 protected:
  void TearDown() override;

  GUI_DRIVER driver{input, recorder};
};
