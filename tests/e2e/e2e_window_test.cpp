#include <gtest/gtest.h>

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
