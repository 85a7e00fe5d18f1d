#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// A key bound from the console ends the program, and the binding is saved.
TEST(E2eKeys, ControlBoundToQuitInTheConsoleEndsTheProgram)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  pid_t pid = start_program({}, false);
  ASSERT_GT(pid, 0);
  // Start-up ends with the console's closing; from then on the menu loop
  // reads the keyboard every tick.
  if (!wait_for_log(pid, "--- game init complete ---", 30)) {
    wait_for_exit(pid, 0);
    FAIL() << "no start-up\n" << read_file("stderr.txt");
  }
  const std::string window = find_visible_window("VRN 2", 20);
  if (window.empty() || !focus_window(window, 20)) {
    wait_for_exit(pid, 0);
    FAIL() << "no window, or it won't take the focus: '" << window << "'";
  }

  // The console opens on the tick after the one that reads F10, and the
  // program shows no sign of it but pixels; typed keys that arrive in the
  // same tick as F10 would go to the menu. The pause covers a few ticks.
  xdotool("key F10");
  pause_ms(300);
  xdotool("type --delay 30 'bind lcontrol quit'");
  xdotool("key Return");
  if (!wait_for_log(pid, "INPUT_CONTROL: key <lcontrol> bound to <quit >", 10)) {
    wait_for_exit(pid, 0);
    FAIL() << "the typed binding never ran\n" << read_file("vrn2.log");
  }
  xdotool("key F10");

  // A press while the console still has the keyboard fires no binding, and
  // the closing F10 may be read a tick late on a loaded machine: Control goes
  // down again until the program ends. Each press is held for a few ticks,
  // since the key state is scanned once a tick.
  int exit_code = -1;
  bool ended = false;
  for (int attempt = 0; attempt < 30 && !ended; ++attempt) {
    xdotool("keydown Control_L");
    ended = wait_for_end(pid, 1000, &exit_code);
    xdotool("keyup Control_L");
  }
  if (!ended)
    exit_code = wait_for_exit(pid, 0);

  EXPECT_EQ(exit_code, 0) << read_file("stderr.txt");
  // The new binding takes the default's place.
  std::string expected = golden_config();
  const std::string fire = "bind LCONTROL +attack1 \n";
  expected.replace(expected.find(fire), fire.size(), "bind LCONTROL quit \n");
  EXPECT_EQ(read_file("config.cfg"), expected);
}
