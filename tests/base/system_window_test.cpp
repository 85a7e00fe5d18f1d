#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/system.h"
#include "support/temp_dir.h"

// A windowed start-up on the test display: Allegro's X11 driver and the
// keyboard, mouse and joystick handlers come up and go again.
TEST(SystemWindow, StartsAndStopsWithInputDrivers)
{
  TEMP_DIR dir;
  quick_start = 0;
  logging_enabled = 1;
  testing::internal::CaptureStderr();
  system_init("vrn2.cfg", "vrn2.log", "VRN 2");
  system_shutdown();
  testing::internal::GetCapturedStderr();

  std::vector<std::string> lines = read_lines("vrn2.log");
  std::vector<std::string> wanted = {
      "SYSTEM_CONTROL: timer system initialized",
      "SYSTEM_CONTROL: keyboard handler initialized",
      "SYSTEM_CONTROL: mouse handler initialized",
      "SYSTEM_CONTROL: joystick handler initialized",
      "SYSTEM_CONTROL: data directory set to './'",
      "SYSTEM_CONTROL: startup complete",
      "--- system init complete ---",
      "--- system shutdown complete ---",
  };
  size_t at = 0;
  for (const std::string& line : lines)
    if (at < wanted.size() && line == wanted[at])
      ++at;
  EXPECT_EQ(at, wanted.size()) << "missing or out of order: " << (at < wanted.size() ? wanted[at] : "");
}
