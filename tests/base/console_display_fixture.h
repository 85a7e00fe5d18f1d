#pragma once
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/allegro_start.h"
#include "support/temp_dir.h"
#include "support/system_controls_fixture.h"

// A console as the program has it on an 800 by 600 screen, without a display:
// Allegro without a system driver, its built-in 8 by 8 font as the console
// font (listed with the graphics control, never uploaded), and the event
// registry so that system events reach the panel.
class CONSOLE_DISPLAY_TEST : public testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_start_allegro(true), 0);
    start(nullptr);
    ASSERT_EQ(console->get_line_height(), 8);
  }
  // Once Allegro runs: the controls and a started console with the given font
  // (Allegro's built-in one for null).
  void start(FONT* console_font)
  {
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    event_control = new EVENT_CONTROL;
    gfx_control = new GFX_CONTROL;
    gfx_control->init();
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
    screen_width = 800;
    screen_height = 600;
    console->set_font(console_font ? console_font : font);
  }
  void TearDown() override
  {
    delete_test_controls();
    screen_width = screen_height = -1;
    allegro_exit();
  }

  // Typed keys as the input control hands them over, then one tick.
  void key(int c, int scancode, int shifts = 0)
  {
    EVENT e(EV_KEY_CHAR);
    e.data[0] = c;
    e.data[1] = shifts;
    e.data[2] = scancode;
    console->receive_input(e);
    console->update();
  }
  void type(const std::string& text)
  {
    for (char c : text)
      key(c, c == ' ' ? KEY_SPACE : KEY_A);
  }

  void ticks(int n)
  {
    for (int i = 0; i < n; ++i)
      console->update();
  }

  std::vector<std::string> lines() const
  {
    std::vector<std::string> out;
    for (int i = 0; i < console->get_line_count(); ++i)
      out.push_back(console->get_line(i));
    return out;
  }

  std::vector<std::string> history(int which) const
  {
    std::vector<std::string> out;
    for (int i = 0; i < console->get_history_count(which); ++i)
      out.push_back(console->get_history_line(which, i));
    return out;
  }

  TEMP_DIR dir;
};
