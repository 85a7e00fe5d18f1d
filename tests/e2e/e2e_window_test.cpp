#include <gtest/gtest.h>

#include <signal.h>

#include <string>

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
