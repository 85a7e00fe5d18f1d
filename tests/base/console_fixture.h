#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "support/system_controls_fixture.h"
#include "support/temp_dir.h"

// A started console as the program's global one (command handlers reach it
// through the global), with information logging off so that the scroll-back
// holds only what commands print.
class CONSOLE_TEST : public testing::Test {
 protected:
  void SetUp() override
  {
    logging_enabled = 0;
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
  }
  void TearDown() override
  {
    // Off first: a test may leave the log unwritable, and the controls log
    // as they go.
    logging_enabled = 0;
    delete_test_controls();
  }

  // The lines a console line printed.
  std::vector<std::string> run(const char* line)
  {
    int before = console->get_line_count();
    console->execute(line);
    return lines_from(before);
  }

  std::vector<std::string> lines_from(int index) const
  {
    std::vector<std::string> out;
    for (int i = index; i < console->get_line_count(); ++i)
      out.push_back(console->get_line(i));
    return out;
  }

  std::vector<std::string> all_lines() const { return lines_from(0); }

  TEMP_DIR dir;
};

using LINES = std::vector<std::string>;
