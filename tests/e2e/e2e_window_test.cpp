#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// The windowed start-up on the test display: a "quit" in autoexec.cfg ends it
// before the menu.
TEST(E2eWindow, QuitAtStartUpWritesTheSameConfiguration)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  write_file("autoexec.cfg", "quit\n");
  ASSERT_EQ(run_program({}, false), 0) << read_file("stderr.txt");
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

// Ctrl+C in the terminal, or a service manager's stop, while the menu shows:
// the program ends as "quit" ends it, its settings written.
TEST(E2eWindow, InterruptAndTerminateEndTheMenuAsQuitDoes)
{
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    TEMP_DIR dir;
    copy_test_data(dir.path());
    const pid_t pid = start_program({}, false);
    ASSERT_GT(pid, 0);
    if (!wait_for_log(pid, "gfx data loaded from './/gfx/menugui.vrn'", LIMIT_S)) {
      wait_for_exit(pid, 0);
      FAIL() << "no menu\n" << read_file("stderr.txt");
    }
    kill(pid, signal_number);
    EXPECT_EQ(wait_for_exit(pid, LIMIT_S), 0) << read_file("stderr.txt");
    std::string missing;
    EXPECT_TRUE(shut_down_in_order(&missing)) << "missing or out of order: " << missing;
    EXPECT_EQ(read_file("config.cfg"), golden_config());
  }
}

// The X server goes away under the menu, as when a remote session drops: the
// program ends at once with code 1, and its log's last line says which
// display went. It used to log Xlib's own "X connection to :N broken" and
// then sleep for good, deaf to SIGTERM, its settings unwritten.
TEST(E2eWindow, LostDisplayEndsTheProgramNamingTheDisplay)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  OWN_DISPLAY x(LIMIT_S);
  ASSERT_FALSE(x.name().empty()) << "no X server of the test's own\n" << read_file("xvfb.txt");
  const pid_t pid = start_program({}, false);
  ASSERT_GT(pid, 0);
  if (!wait_for_log(pid, "gfx data loaded from './/gfx/menugui.vrn'", LIMIT_S) ||
      find_visible_window("VRN 2", LIMIT_S).empty()) {
    wait_for_exit(pid, 0);
    FAIL() << "no menu\n" << read_file("stderr.txt");
  }

  const auto lost = std::chrono::steady_clock::now();
  const bool stopped = x.stop(LIMIT_S);
  int code = -1;
  const bool ended = wait_for_end(pid, LIMIT_S * 1000, &code);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count();
  if (!ended)
    wait_for_exit(pid, 0);
  ASSERT_TRUE(stopped) << "the X server didn't end\n" << read_file("xvfb.txt");
  ASSERT_TRUE(ended) << "still running " << LIMIT_S << " s after the display went\n" << read_file("stderr.txt");
  std::printf("the program ended %.2f s after the display went\n", seconds);
  EXPECT_EQ(code, 1) << read_file("stderr.txt");
  const std::vector<std::string> log = read_lines("vrn2.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "! ERROR: SYSTEM_CONTROL: lost the X display '" + x.name() + "': the program ends");
}
