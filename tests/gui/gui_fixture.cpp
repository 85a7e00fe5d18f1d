/*
 * The recorder keeps draw calls as records instead of drawing them, and the two fixtures set up
 * and take down the GUI toolkit: one headless on the manual clock, one on a GL window. Records
 * gather in records until a frame record arrives; that frame's records then become last_frame.
 * on_frame moves the clock one tick and then calls the hook, so loops waiting inside their own
 * frames go on and a test can act between them. The headless SetUp builds the graphics, input,
 * timer and control in turn, and TearDown takes them down in reverse.
 */
#include "gui_fixture.h"

#include <allegro.h>

#include <cstdio>

#include "base/console.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "platform/timer.h"
#include "support/test_data.h"

void GUI_RECORDER::record(const GFX_RECORD& r)
{
  // The frame record goes last into its frame; swapping and then clearing leaves last_frame with
  // this frame only and records empty for the next one.
  if (r.op == GFX_OP_FRAME) {
    records.push_back(r);
    last_frame.swap(records);
    records.clear();
    return;
  }
  records.push_back(r);
}

void GUI_RECORDER::on_frame()
{
  ++frames;
  // Each flip is one tick on the manual clock, so a loop that waits for ticks between its own
  // frames still moves on; the hook then sees the advanced clock.
  platform_timer_advance(TICK_MS);
  if (frame_hook)
    frame_hook();
}

bool GUI_RECORDER::accept_mode(int32_t w, int32_t h, bool)
{
  // A mode is refused only on an exact width and height match; fullscreen plays no part.
  for (const std::pair<int32_t, int32_t>& refused : refused_modes)
    if (refused.first == w && refused.second == h)
      return false;
  return true;
}

std::vector<GFX_RECORD> GUI_RECORDER::only(const std::vector<GFX_RECORD>& from, GFX_OP op)
{
  std::vector<GFX_RECORD> out;
  for (const GFX_RECORD& r : from)
    if (r.op == op)
      out.push_back(r);
  return out;
}

void GUI_HEADLESS_TEST::SetUp()
{
  GFX_QUICK_START_TEST::SetUp();
  copy_test_data(dir.path());
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
  // The program closes the console once it has started; an open console
  // keeps every typed key to itself.
  if (console->is_open())
    console->toggle();
  gfx_set_recorder(&recorder);
  gfx_control->set_resolution(WIDTH, HEIGHT, false);
  d_showfps = 0;

  input_control = new INPUT_CONTROL(input);
  input_control->init();

  ASSERT_EQ(platform_timer_start(), 0);
  // In manual mode the clock moves only when advanced, as on_frame does once per flip.
  platform_timer_set_manual(true);
  ASSERT_EQ(platform_timer_install(tick_callback, 50), 0);

  zgui_control = new ZEPHGUI_CONTROL;
  zgui_control->init(screen_width, screen_height);
  zgui_control->load_gfx("menugui.vrn");
  zgui_control->activate();
  // Whatever the resolution change and the control's setup drew is dropped, so each test's records
  // start empty.
  recorder.records.clear();
}

void GUI_HEADLESS_TEST::TearDown()
{
  // zgui_control is cleared before the delete, so anything that checks it during the delete finds
  // no control.
  ZEPHGUI_CONTROL* gui = zgui_control;
  zgui_control = nullptr;
  delete gui;
  delete input_control;
  input_control = nullptr;
  platform_timer_stop();
  gfx_set_recorder(nullptr);
  d_showfps = 1;
  std::snprintf(data_dir, sizeof data_dir, "./");
  GFX_QUICK_START_TEST::TearDown();
}

void GUI_HEADLESS_TEST::tick(int n)
{
  for (int i = 0; i < n; ++i) {
    system_update();
    // Without a control (before SetUp ends or after TearDown) only the system update runs.
    if (zgui_control)
      zgui_control->update();
  }
}

void GUI_HEADLESS_TEST::frame()
{
  gfx_control->draw_drawers();
  gfx_control->flip();
}

void GUI_HEADLESS_TEST::mouse(int flags) { INPUT_CONTROL::on_mouse(flags); }

void GUI_HEADLESS_TEST::move(int x, int y)
{
  input.x = x;
  input.y = y;
  mouse(MOUSE_FLAG_MOVE);
}

void GUI_HEADLESS_TEST::left(bool down)
{
  // The held state lives in bit 1 of input.buttons, next to the queued change, so a tick reads
  // both.
  if (down)
    input.buttons |= 1;
  else
    input.buttons &= ~1;
  mouse(down ? MOUSE_FLAG_LEFT_DOWN : MOUSE_FLAG_LEFT_UP);
}

void GUI_GL_TEST::SetUp()
{
  GFX_GL_TEST::SetUp();
  copy_test_data(dir.path());
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
  zgui_control = new ZEPHGUI_CONTROL;
  zgui_control->init(screen_width, screen_height);
}

void GUI_GL_TEST::TearDown()
{
  ZEPHGUI_CONTROL* gui = zgui_control;
  zgui_control = nullptr;
  delete gui;
  std::snprintf(data_dir, sizeof data_dir, "./");
  GFX_GL_TEST::TearDown();
}
