/*
 * Tests buttons, a check box, texts, a hidden frame and animated buttons by moving the pointer and
 * pressing keys through the driver, then reading widget state and what the recorder drew.
 * ButtonTest builds a frame whose callback logs RESULT events into a shared vector, holding one
 * REPORT button; the tests read its state (0 plain, 1 hovered, 2 pressed, as the expectations use
 * them) and its CHANGED flag. Each driver tick draws a frame, so recorder.last_frame shows the
 * state after that tick.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <memory>
#include <string>
#include <vector>

#include "base/animation.h"
#include "base/event.h"
#include "dfedit/dfedit.h"
#include "gui/zgui_button.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_text.h"
#include "gui_driver.h"

namespace {

// Shared with the frame's callback, a plain function that knows no object; SetUp empties it before
// each test.
std::vector<int32_t> results;

void log_results(EVENT* e)
{
  // Only result events are kept, each as its first data word, the reporting button's id: 5 here.
  if (e->type == ZEPHGUI_EV_RESULT)
    results.push_back(e->data[0]);
}

// A frame that logs the result events it gets, holding a REPORT button with
// the id 5 and shortcut Enter.
class ButtonTest : public GUI_DRIVER_TEST {
 protected:
  void SetUp() override
  {
    GUI_DRIVER_TEST::SetUp();
    results.clear();
    frame = new ZEPHGUI_FRAME(100, 100, 300, 200);
    frame->set_callback(log_results);
    button = new ZEPHGUI_BUTTON(150, 150, 100, 30, KEY_ENTER);
    button->set_text("Go");
    button->set_id(5);
    button->set_flags(ZEPHGUI_FLAG_REPORT);
    frame->add_child(button);
    zgui_control->add_object(frame);
  }

  ZEPHGUI_FRAME* frame = nullptr;
  ZEPHGUI_BUTTON* button = nullptr;
};

class WidgetTest : public GUI_DRIVER_TEST {};

// What a frame shows of the widgets: their panels and texts, not the pointer.
std::vector<std::string> widgets_drawn(const std::vector<GFX_RECORD>& frame)
{
  std::vector<std::string> out;
  for (const GFX_RECORD& r : frame)
    if (r.op == GFX_OP_TEXT || (r.op == GFX_OP_QUAD && r.name.rfind("MOUSE_", 0) != 0))
      out.push_back(r.name);
  return out;
}

// ON is the button's centre, 150 + 100/2 and 150 + 30/2; OFF lies inside the frame at (100,100)
// but outside the button.
constexpr int ON_X = 200, ON_Y = 165;    // on the button
constexpr int OFF_X = 120, OFF_Y = 120;  // on the frame beside it

}  // namespace

// Pressed, off and back on while held: pressed again; the release reports
// once.
TEST_F(ButtonTest, ALeaveAndReturnWhileHeldStillReportsOnce)
{
  std::vector<int32_t> states;
  driver.move(ON_X, ON_Y);
  states.push_back(button->get_state());
  driver.press(ON_X, ON_Y);
  states.push_back(button->get_state());
  driver.move(OFF_X, OFF_Y);
  states.push_back(button->get_state());
  driver.move(ON_X, ON_Y);
  states.push_back(button->get_state());
  driver.release();
  states.push_back(button->get_state());
  driver.tick();

  // Hovered 1, pressed 2, 0 while held off the button, 2 again on return, then 1: released but
  // still hovered.
  EXPECT_EQ(states, std::vector<int32_t>({1, 2, 0, 2, 1}));
  EXPECT_EQ(results, std::vector<int32_t>({5}));
  EXPECT_EQ(frame->get_result(), 5);
  EXPECT_TRUE(button->is_changed());
}

TEST_F(ButtonTest, AReleaseElsewhereReportsNothing)
{
  driver.press(ON_X, ON_Y);
  driver.move(OFF_X, OFF_Y);
  driver.release();
  driver.tick();
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(button->is_changed());
  EXPECT_FALSE(button->is_pressed());
  // Coming back after the release is only hovering.
  driver.move(ON_X, ON_Y);
  // 1, not 2: the release elsewhere ended the press.
  EXPECT_EQ(button->get_state(), 1);
}

// The shortcut acts when its key goes down; the release restores the look and
// nothing more, so an owner polling CHANGED acts once. Keypad Enter is another
// key.
TEST_F(ButtonTest, TheShortcutActsOnTheKeyDownOnly)
{
  // Enter is set down and typed straight on the fake input, with no key-up, so the state while it
  // is held can be read.
  input.keys[KEY_ENTER] = true;
  input.type(KEY_ENTER, 13);
  driver.tick();
  EXPECT_EQ(button->get_state(), 2);
  EXPECT_TRUE(button->is_changed());
  // Cleared so the next check sees only what the release sets.
  button->clear_changed();

  driver.let_go(KEY_ENTER);
  driver.tick(2);
  EXPECT_EQ(results, std::vector<int32_t>({5}));
  EXPECT_FALSE(button->is_changed()) << "the release set CHANGED again";
  EXPECT_EQ(button->get_state(), 0);

  // The keypad key types 13 too, but the shortcut matches only the KEY_ENTER scancode, so nothing
  // more is reported.
  driver.key(KEY_ENTER_PAD, 13);
  driver.tick();
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(button->is_changed());
}

// Pressed, hovered and plain captions sit one pixel off the centre in
// opposite directions.
TEST_F(ButtonTest, TheCaptionShiftsWithTheState)
{
  // Caption centre: x = 150 + 100/2 - half the text width, y = 150 + 30/2 - half the font height;
  // plain is drawn at (cx-1, ty-1), pressed at (cx+1, ty+1).
  const int32_t cx = 150 + 50 - zgui_text_width("Go") / 2;
  const int32_t ty = 150 + 15 - zgui_font_height() / 2;
  auto caption_at = [this]() {
    driver.tick();
    // The caption is the frame's first text; with none drawn, "none" makes the comparison fail
    // readably.
    std::vector<GFX_RECORD> texts = GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT);
    return texts.empty() ? std::string("none") : std::to_string(texts[0].x) + "," + std::to_string(texts[0].y);
  };
  EXPECT_EQ(caption_at(), std::to_string(cx - 1) + "," + std::to_string(ty - 1));
  driver.press(ON_X, ON_Y);
  EXPECT_EQ(caption_at(), std::to_string(cx + 1) + "," + std::to_string(ty + 1));
  driver.release();
}

TEST_F(WidgetTest, ACheckBoxTogglesOnThePress)
{
  ZEPHGUI_CHECKBOX* box = new ZEPHGUI_CHECKBOX(50, 50);
  zgui_control->add_object(box);
  // Without a caption the box is its 16-pixel square; set_text widens it to the text width plus
  // 20.
  EXPECT_EQ(box->get_w(), 16);
  box->set_text("Sound");
  EXPECT_EQ(box->get_w(), zgui_text_width("Sound") + 20);

  // (58,58) lies in the 16-pixel box at (50,50); the state flips on the press, and the release
  // leaves it as it is.
  driver.press(58, 58);
  EXPECT_TRUE(box->is_checked());
  EXPECT_TRUE(box->is_changed());
  box->clear_changed();
  driver.release();
  EXPECT_TRUE(box->is_checked());
  EXPECT_FALSE(box->is_changed());

  driver.click(58, 58);
  EXPECT_FALSE(box->is_checked());
  box->set_checked(true);
  EXPECT_TRUE(box->is_checked());
}

// The constructor's text is no format; set_text formats.
TEST_F(WidgetTest, TextsKeepTheirPercentSignsAndSetTextFormats)
{
  ZEPHGUI_TEXT* text = new ZEPHGUI_TEXT(10, 10, 100, 20, "100% %d", ZEPHGUI_TEXT_LEFT);
  zgui_control->add_object(text);
  driver.tick();
  std::vector<GFX_RECORD> drawn = GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "100% %d");

  // set_text formats printf style, and nullptr gives an empty text rather than null.
  text->set_text("X: %d Y: %d", 3, 4);
  EXPECT_STREQ(text->get_text(), "X: 3 Y: 4");
  text->set_text(nullptr);
  EXPECT_STREQ(text->get_text(), "");
}

TEST_F(WidgetTest, AHiddenFrameHidesItsChildren)
{
  ZEPHGUI_FRAME* frame = new ZEPHGUI_FRAME(10, 10, 200, 100);
  ZEPHGUI_BUTTON* button = new ZEPHGUI_BUTTON(20, 20, 50, 20, 0);
  button->set_text("Hidden");
  frame->add_child(button);
  zgui_control->add_object(frame);
  driver.tick();
  EXPECT_FALSE(widgets_drawn(recorder.last_frame).empty());
  // Only the frame is flagged hidden; its button goes undrawn as well, leaving no panel or text.
  frame->set_flags(ZEPHGUI_FLAG_HIDDEN);
  driver.tick();
  EXPECT_EQ(widgets_drawn(recorder.last_frame), std::vector<std::string>());
}

namespace {

BITMAP* picture()
{
  // An 8 by 8, 32-bit bitmap, all opaque white, so the colour set before each quad decides the
  // tint.
  BITMAP* b = create_bitmap_ex(32, 8, 8);
  clear_to_color(b, makeacol32(255, 255, 255, 255));
  return b;
}

// A still per state, and "LOOP": two frames looping a frame a tick.
DATAFILE* button_pictures()
{
  // dfedit_insert_object returns the datafile to use from then on, so dat and frames are
  // reassigned at each insert.
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const char* name : {"NORMAL", "HIGH", "PRESSED"})
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, picture(), 0);
  DATAFILE* frames = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const char* name : {"F0", "F1"})
    frames = dfedit_insert_object(frames, nullptr, name, DAT_BITMAP, picture(), 0);
  DATAFILE* loop = nullptr;
  // loop receives the inserted nested entry, so the properties are set on that entry rather than
  // on the outer datafile.
  dat = dfedit_insert_object(dat, &loop, "LOOP", DAT_FILE, frames, 0);
  dfedit_set_property(loop, DAT_ID('T', 'Y', 'P', 'E'), "3");
  dfedit_set_property(loop, DAT_ID('S', 'P', 'E', 'D'), "1");
  return dat;
}

struct DATAFILE_DELETER {
  // unload_datafile frees the whole datafile, nested entries included, when the test ends.
  void operator()(DATAFILE* d) const { unload_datafile(d); }
};

}  // namespace

// An animated button draws its state's animation over its rectangle, in white
// at its alpha, the caption on top, and steps its animations every tick.
TEST_F(WidgetTest, AnAnimatedButtonDrawsItsStatesAnimation)
{
  std::unique_ptr<DATAFILE, DATAFILE_DELETER> dat(button_pictures());
  ANIMATION normal(dat.get(), "NORMAL", 0, 0, 8, 8);
  ANIMATION high(dat.get(), "HIGH", 0, 0, 8, 8);
  ANIMATION pressed(dat.get(), "PRESSED", 0, 0, 8, 8);
  // In state order: plain, hovered, pressed.
  ANIMATION* anims[3] = {&normal, &high, &pressed};
  ZEPHGUI_BUTTON* button = new ZEPHGUI_BUTTON(150, 150, 100, 30, 0, anims);
  button->set_text("Play");
  button->set_alpha(0.5f);
  zgui_control->add_object(button);

  auto drawn = [this]() {
    driver.tick();
    std::vector<std::string> out;
    for (const std::string& line : describe_records(recorder.last_frame))
      if (line.rfind("quad 'MOUSE", 0) != 0 && line.rfind("clip", 0) != 0 && line != "frame")
        out.push_back(line);
    return out;
  };
  const std::vector<std::string> lines = drawn();
  ASSERT_GE(lines.size(), 4u);
  // White at the button's 0.5 alpha, then the state's still stretched over the button's 100x30
  // rectangle, then the caption colour at the same alpha.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            std::vector<std::string>({"color 1.00 1.00 1.00 0.50", "quad 'NORMAL' 150,150 100x30",
                                      "color 0.55 0.39 0.04 0.50"}));
  EXPECT_EQ(lines[3].rfind("text 'Play'", 0), 0u) << lines[3];
  driver.move(200, 165);
  EXPECT_EQ(drawn()[1], "quad 'HIGH' 150,150 100x30");
  driver.press(200, 165);
  EXPECT_EQ(drawn()[1], "quad 'PRESSED' 150,150 100x30");
  driver.release();
  delete button;

  ANIMATION loop(dat.get(), "LOOP", 0, 0, 8, 8);
  // One animation serves all three states, so it steps whatever the button's state.
  ANIMATION* looping[3] = {&loop, &loop, &loop};
  zgui_control->add_object(new ZEPHGUI_BUTTON(10, 10, 50, 20, 0, looping));
  const int32_t before = loop.get_frame();
  driver.tick();
  // A single tick moves the loop on, at its one frame a tick.
  EXPECT_NE(loop.get_frame(), before);
  // The looping button is the top dialog's last child; it is deleted here, while loop still
  // exists, rather than outliving loop until the control is torn down.
  delete zgui_control->get_top_dialog()->get_children()->last()->get_data();
}
