#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/gfx_recorder.h"
#include "support/gfx_fixture.h"
#include "support/input_fake.h"

class INPUT_CONTROL;

// Keeps what is drawn instead of drawing it. Each flip moves the records of
// its frame into last_frame and moves the manual clock one tick on, so loops
// that wait for ticks inside their own frames run on; then frame_hook runs, for
// tests that act from inside such loops.
class GUI_RECORDER : public GFX_RECORDER {
 public:
  // One logic tick of the manual clock.
  static constexpr int TICK_MS = 20;

  void record(const GFX_RECORD& record) override;
  void on_frame() override;
  // Refuses the sizes listed in refused_modes, as a driver refuses a mode
  // the machine can't do.
  bool accept_mode(int32_t w, int32_t h, bool fullscreen) override;

  // Drawn since the last frame ended (or the last clear).
  std::vector<GFX_RECORD> records;
  // Everything the last flipped frame drew, its frame record last.
  std::vector<GFX_RECORD> last_frame;
  int frames = 0;
  std::function<void()> frame_hook;
  // Width and height pairs; empty at first.
  std::vector<std::pair<int32_t, int32_t>> refused_modes;

  // The records of one kind, in order.
  static std::vector<GFX_RECORD> only(const std::vector<GFX_RECORD>& from, GFX_OP op);
};

// The GUI toolkit as the menu has it, without a display: the dedicated server's
// graphics start (no GL) with the recorder set and an 800 by 600 screen, the
// generated data set in the test's own folder, the input control reading
// FAKE_INPUT, the manual clock with the tick counter, and an active control
// with "menugui.vrn" loaded (text widths come from its real fonts).
//
// A tick is system_update() then the control's update(), so the input
// control's routing runs for real: set the pointer, buttons and keys on
// `input`, queue mouse changes with the helpers below, then tick.
class GUI_HEADLESS_TEST : public GFX_QUICK_START_TEST {
 public:
  static constexpr int WIDTH = 800;
  static constexpr int HEIGHT = 600;

  void tick(int n = 1);
  // Every drawer, then the flip: the frame ends up in recorder.last_frame.
  void frame();

  // A mouse change as the library reports it (MOUSE_FLAG_*), read at the
  // next tick.
  void mouse(int flags);
  // The pointer goes to (x, y); read at the next tick.
  void move(int x, int y);
  // Left button: 1 down, 0 up (the held state follows); read at the next tick.
  void left(bool down);

  FAKE_INPUT input;
  GUI_RECORDER recorder;

 protected:
  void SetUp() override;
  void TearDown() override;
};

// The GUI toolkit on a real (software) GL window: the system base's graphics
// as GFX_GL_TEST has them, the generated data set in the test's own folder
// and an initialised, inactive control with nothing loaded.
class GUI_GL_TEST : public GFX_GL_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;
};
