/*
 * Tests SYSTEM_CONTROL's log routines against their sinks: stderr, the system.log file, the
 * started console from CONSOLE_TEST, and the console notice for errors. A table drives log_level
 * through each level with the global logging_enabled off and then on. Further tests cover plain
 * log, arguments that contain percent signs, overlong text, lines written before the console
 * starts, and a log file that cannot be opened. Each table case first removes system.log and
 * clears the notice, so what it reads back comes only from its own call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "console_fixture.h"

namespace {

// A started console with the system control's log routines writing to
// "system.log" in the test's folder.
class LogTest : public CONSOLE_TEST {
 protected:
  // Returns an empty string when the console has no lines, so callers can compare without checking
  // the count first.
  std::string last_console_line() const
  {
    int n = console->get_line_count();
    return n ? console->get_line(n - 1) : "";
  }
};

struct LEVEL_CASE {
  bool logging;
  int level;
  const char* file_and_stderr;  // what both streams get, "" for nothing
  const char* console_line;     // "" for nothing
  // Whether the console notice is set to console_line with a message time of 250.
  bool notice;
};

// With logging off, levels 0 and 1 reach no sink, while higher levels still reach the console and
// only level 2 sets a notice. With logging on, every level reaches stderr and the file, and only
// levels 2 and 3 get a prefix.
const LEVEL_CASE level_cases[] = {
    {false, 0, "", "", false},
    {false, 1, "", "", false},
    {false, 2, "", "! ERROR: disk full", true},
    {false, 3, "", "! WARNING: disk full", false},
    {false, 7, "", "disk full", false},
    {false, -1, "", "disk full", false},  // compared unsigned: a large level
    {true, 0, "disk full\n", "disk full", false},
    {true, 1, "disk full\n", "disk full", false},
    {true, 2, "! ERROR: disk full\n", "! ERROR: disk full", true},
    {true, 3, "! WARNING: disk full\n", "! WARNING: disk full", false},
    {true, 7, "disk full\n", "disk full", false},
};

}  // namespace

TEST_F(LogTest, LevelsReachTheirSinks)
{
  for (const LEVEL_CASE& c : level_cases) {
    SCOPED_TRACE(testing::Message() << "logging " << c.logging << " level " << c.level);
    std::remove("system.log");
    console->set_message("");
    console->set_message_time(0);
    int lines_before = console->get_line_count();
    // Set per case because this is a global and the previous case left its own value in it.
    logging_enabled = c.logging;

    testing::internal::CaptureStderr();
    system_control->log_level(c.level, "disk %s", "full");
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, c.file_and_stderr);
    EXPECT_EQ(read_file("system.log"), c.file_and_stderr);
    if (*c.console_line) {
      EXPECT_EQ(console->get_line_count(), lines_before + 1);
      EXPECT_EQ(last_console_line(), c.console_line);
    } else {
      EXPECT_EQ(console->get_line_count(), lines_before);
    }
    EXPECT_EQ(std::string(console->get_message()), c.notice ? c.console_line : "");
    EXPECT_EQ(console->get_message_time(), c.notice ? 250 : 0);
  }
}

TEST_F(LogTest, PlainLogIsGatedAndKeepsBlankLedTextsOffTheConsole)
{
  logging_enabled = 0;
  testing::internal::CaptureStderr();
  system_control->log("hidden");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // With logging off, plain log writes nothing and does not even create the file.
  EXPECT_FALSE(file_exists("system.log"));
  EXPECT_EQ(console->get_line_count(), 0);

  logging_enabled = 1;
  testing::internal::CaptureStderr();
  system_control->log("shown %d", 1);
  // Text that starts with a blank goes to stderr and the file but stays off the console, so the
  // console gains only one line.
  system_control->log(" indented");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 1\n indented\n");
  EXPECT_EQ(read_file("system.log"), "shown 1\n indented\n");
  ASSERT_EQ(console->get_line_count(), 1);
  EXPECT_EQ(std::string(console->get_line(0)), "shown 1");
}

TEST_F(LogTest, PercentInAnArgumentIsShownUnchanged)
{
  logging_enabled = 1;
  testing::internal::CaptureStderr();
  // The argument holds conversion specifiers that must come out verbatim in every sink, so the
  // formatted text must not be formatted a second time.
  system_control->log_level(2, "unable to open '%s'", "maps/100%d%s%n.vrm");
  testing::internal::GetCapturedStderr();
  const std::string expected = "! ERROR: unable to open 'maps/100%d%s%n.vrm'";
  EXPECT_EQ(last_console_line(), expected);
  EXPECT_EQ(std::string(console->get_message()), expected);
  EXPECT_EQ(read_file("system.log"), expected + "\n");
}

TEST_F(LogTest, LongTextsAreCutAndKeepTheLineFeed)
{
  logging_enabled = 1;
  std::string long_text(3000, 'x');
  testing::internal::CaptureStderr();
  system_control->log_level(3, "%s", long_text.c_str());
  system_control->log("%s", long_text.c_str());
  testing::internal::GetCapturedStderr();
  std::vector<std::string> lines = read_lines("system.log");
  ASSERT_EQ(lines.size(), 2u);
  // Both the prefixed line and the plain line are cut to 1022 characters, prefix included, and
  // each still ends with a line feed, so read_lines finds exactly two lines.
  EXPECT_EQ(lines[0].size(), 1022u);
  EXPECT_EQ(lines[0].rfind("! WARNING: xxx", 0), 0u);
  EXPECT_EQ(lines[1], std::string(1022, 'x'));
}

TEST_F(LogTest, LinesBeforeTheConsoleAreNotReplayed)
{
  // Swap in a console that is created but not initialised, so the log call happens before the
  // console starts.
  delete console;
  console = new CONSOLE;  // created, not started
  logging_enabled = 1;
  testing::internal::CaptureStderr();
  system_control->log_level(1, "early");
  testing::internal::GetCapturedStderr();
  logging_enabled = 0;
  // After init the console shows none of the earlier line, although the file has it.
  ASSERT_TRUE(console->init(800, 200));
  EXPECT_EQ(console->get_line_count(), 0);
  EXPECT_EQ(read_file("system.log"), "early\n");
}

TEST_F(LogTest, UnwritableLogFileEndsTheProgramWithOne)
{
  // The threadsafe style re-runs the test binary for the child, so the exit happens outside this
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  logging_enabled = 1;
  // A folder named system.log makes opening the log file fail; the routine then prints the message
  // and exits with status 1.
  ASSERT_EQ(mkdir("system.log", 0700), 0);  // a folder where the file should be
  EXPECT_EXIT(system_control->log_level(1, "anything"), testing::ExitedWithCode(1),
              "unable to write to logfile");
}
