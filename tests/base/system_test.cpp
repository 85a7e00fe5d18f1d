/*
 * Tests of system start-up and shutdown with quick_start set, where no display or input drivers
 * come up. Each test reads back the log and config files the system wrote and checks them. The
 * tests also check exit code 1 and the message on fatal errors, that shutdown nulls every control
 * global, and that logic ticks run at fifty a second. SetUp turns on quick start and logging
 * before any init. TearDown always calls system_shutdown, so a test that leaves the system running
 * is still shut down.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "support/temp_dir.h"

namespace {

// The dedicated server's start-up: no display, no input drivers.
class SystemTest : public testing::Test {
 protected:
  void SetUp() override
  {
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quick_start = 1;
    logging_enabled = 1;
  }
  void TearDown() override
  {
    // Also runs after tests that already shut down, so system_shutdown must cope with every
    // control already being null.
    system_shutdown();
    quick_start = 0;
    logging_enabled = 0;
  }

  // Start-up and shutdown of the control alone, with the error stream kept
  // out of the test's output.
  void start_and_stop_control(const char* log_file = "vrn2.log")
  {
    testing::internal::CaptureStderr();
    system_control = new SYSTEM_CONTROL;
    // The config name, log name and title appear verbatim in the expected log lines.
    system_control->init("vrn2.cfg", log_file, "VRN 2");
    system_control->shutdown();
    delete system_control;
    // Cleared after the delete so that TearDown's system_shutdown finds no control left to shut
    // down.
    system_control = nullptr;
    testing::internal::GetCapturedStderr();
  }

  TEMP_DIR dir;
};

// The exact log of the control alone. It has no "--- system init complete ---" line, because that
// banner appears only when the whole system_init runs, as the full start-up test shows.
std::vector<std::string> expected_control_lines()
{
  return {
      "--- system init started ---",
      std::string("SYSTEM_CONTROL: Allegro initialized (") + ALLEGRO_VERSION_STR + ")",
      std::string("SYSTEM_CONTROL: AllegGL installed (") + AGL_VERSION_STR + ")",
      "SYSTEM_CONTROL: window title set to 'VRN 2'",
      "SYSTEM_CONTROL: config file is 'vrn2.cfg'",
      "SYSTEM_CONTROL: timer system initialized",
      "SYSTEM_CONTROL: dedicated server: keyboard, mouse and joystick not installed",
      "SYSTEM_CONTROL: netlink driver [Local Host] initialized",
      "SYSTEM_CONTROL: netlink driver [Winsock from Windows] initialized",
      "SYSTEM_CONTROL: netlink initialized",
      "SYSTEM_CONTROL: data directory set to './'",
      "SYSTEM_CONTROL: startup complete",
      "SYSTEM_CONTROL: shutting down...",
      "SYSTEM_CONTROL: shutdown netlink",
      "SYSTEM_CONTROL: exiting allegro",
      "SYSTEM_CONTROL: shutdown complete",
      "--- system shutdown complete ---",
  };
}

}  // namespace

TEST_F(SystemTest, ControlLogsEveryStepInOrderIntoAnEmptiedLog)
{
  // Stale text is written first, so exact equality proves the log was emptied at init rather than
  // appended to.
  write_file("vrn2.log", "left over from the last run\n");
  start_and_stop_control();
  EXPECT_EQ(read_lines("vrn2.log"), expected_control_lines());
}

TEST_F(SystemTest, MissingDataSectionIsWrittenWithTheDefault)
{
  start_and_stop_control();
  set_config_file("vrn2.cfg");  // Allegro is gone; read the file back by hand
  std::string cfg = read_file("vrn2.cfg");
  EXPECT_NE(cfg.find("[DATA]"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("PATH = ./"), std::string::npos) << cfg;
  // With no [DATA] section, both the written config and the data_dir global take "./".
  EXPECT_STREQ(data_dir, "./");
}

TEST_F(SystemTest, ConfiguredDataDirectoryIsKept)
{
  const std::string elsewhere = dir.file("vrn2-data");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  write_file("vrn2.cfg", "[DATA]\nPATH = " + elsewhere + "\n");
  start_and_stop_control();
  EXPECT_EQ(std::string(data_dir), elsewhere);
  // The write-back keeps the configured path rather than replacing it with "./".
  EXPECT_NE(read_file("vrn2.cfg").find("PATH = " + elsewhere), std::string::npos);
}

TEST_F(SystemTest, LoggingOffDeletesTheOldLogAndMakesNone)
{
  // Overrides SetUp for this test only; TearDown resets it.
  logging_enabled = 0;
  write_file("vrn2.log", "old\n");
  start_and_stop_control();
  EXPECT_FALSE(file_exists("vrn2.log"));

  // Only the log the control was given goes.
  write_file("vrn2.log", "someone else's\n");
  write_file("server.log", "old\n");
  // With logging off, only the log file named in init is removed, even when another log file
  // exists.
  start_and_stop_control("server.log");
  EXPECT_FALSE(file_exists("server.log"));
  EXPECT_EQ(read_file("vrn2.log"), "someone else's\n");
}

TEST_F(SystemTest, SecondInitIsFatal)
{
  // The block runs in a child process. It must exit with code 1 and write a message matching the
  // regex to stderr.
  EXPECT_EXIT(
      {
        system_control = new SYSTEM_CONTROL;
        system_control->init("vrn2.cfg", "vrn2.log", "VRN 2");
        system_control->init("vrn2.cfg", "vrn2.log", "VRN 2");
      },
      testing::ExitedWithCode(1), "CRITICAL ERROR: tried to initialize the system twice");
}

TEST_F(SystemTest, UnwritableLogFileEndsWithOneNotACrash)
{
  // A directory at the log's name makes the log impossible to open as a file.
  ASSERT_EQ(mkdir("vrn2.log", 0700), 0);
  EXPECT_EXIT(system_init("vrn2.cfg", "vrn2.log", "VRN 2"), testing::ExitedWithCode(1),
              "CRITICAL ERROR: unable to open logfile");
}

TEST_F(SystemTest, WholeSystemStartsAndStopsInOrder)
{
  testing::internal::CaptureStderr();
  system_init("vrn2.cfg", "vrn2.log", "VRN 2");
  EXPECT_NE(system_control, nullptr);
  EXPECT_NE(event_control, nullptr);
  EXPECT_NE(gfx_control, nullptr);
  EXPECT_NE(console, nullptr);
  EXPECT_NE(input_control, nullptr);
  EXPECT_NE(sound_control, nullptr);
  system_update();
  system_shutdown();
  testing::internal::GetCapturedStderr();

  EXPECT_EQ(system_control, nullptr);
  EXPECT_EQ(event_control, nullptr);
  EXPECT_EQ(gfx_control, nullptr);
  EXPECT_EQ(console, nullptr);
  EXPECT_EQ(input_control, nullptr);
  EXPECT_EQ(sound_control, nullptr);

  std::vector<std::string> lines = read_lines("vrn2.log");
  // Index of the first line equal to text, or -1 when absent. Only started is asserted present; a
  // missing later banner shows up as a failed comparison.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text)
        return int(i);
    return -1;
  };
  int started = at("SYSTEM_CONTROL: startup complete");
  int complete = at("--- system init complete ---");
  int shutdown_started = at("--- system shutdown started ---");
  int shutdown_complete = at("--- system shutdown complete ---");
  ASSERT_GE(started, 0);
  EXPECT_LT(started, complete);
  EXPECT_LT(complete, shutdown_started);
  // A blank line separates the running log from the shutdown banner.
  EXPECT_EQ(lines[shutdown_started - 1], "");
  EXPECT_LT(shutdown_started, shutdown_complete);
  // The shutdown banner must be the very last line written.
  EXPECT_EQ(shutdown_complete, int(lines.size()) - 1);
}

TEST_F(SystemTest, ShutdownSkipsControlsThatWereNeverMade)
{
  testing::internal::CaptureStderr();
  // Only three controls exist; console, input, sound and the rest stay null for shutdown to skip.
  system_control = new SYSTEM_CONTROL;
  system_control->init("vrn2.cfg", "vrn2.log", "VRN 2");
  event_control = new EVENT_CONTROL;
  gfx_control = new GFX_CONTROL;
  system_shutdown();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(system_control, nullptr);
  EXPECT_EQ(event_control, nullptr);
  EXPECT_EQ(gfx_control, nullptr);
  EXPECT_EQ(screen_width, 0);  // set by GFX_CONTROL's construction, not reset
}

TEST_F(SystemTest, LogicTicksCountFiftyASecond)
{
  testing::internal::CaptureStderr();
  system_init("vrn2.cfg", "vrn2.log", "VRN 2");

  // exact on the timer's own clock, counted from just after a tick
  platform_timer_set_manual(true);
  int32_t at_switch = logic_ticks.load();
  // In manual mode, time moves only when advanced, 1 ms per step here. It stops at the first tick
  // (at most 20 steps at 50 a second), so the counts below start from a tick boundary.
  for (int ms = 0; ms < 20 && logic_ticks.load() == at_switch; ++ms)
    platform_timer_advance(1);
  ASSERT_EQ(logic_ticks.load(), at_switch + 1);
  int32_t before = logic_ticks.load();
  // Ticks fall due every 20 ms, at 20, 40 … 980 within 999 ms, which is 49. The next millisecond
  // completes the 50th, and another full second adds 50 more.
  platform_timer_advance(999);
  EXPECT_EQ(logic_ticks.load() - before, 49);
  platform_timer_advance(1);
  EXPECT_EQ(logic_ticks.load() - before, 50);
  platform_timer_advance(1000);
  EXPECT_EQ(logic_ticks.load() - before, 100);

  // and on the real one: ticks keep coming, never faster than the clock (a
  // busy machine may make them late, never early). The switch owes nothing
  // for the time in manual mode, so every tick counted from it fell due
  // within the time measured around it. The wait's bound is one that only a
  // stopped clock reaches.
  const uint32_t start = platform_ms();
  before = logic_ticks.load();
  platform_timer_set_manual(false);
  // Sleeps 10 ms at a time, up to 6000 times (60 s), until 25 real ticks have arrived.
  for (int i = 0; i < 6000 && logic_ticks.load() - before < 25; ++i)
    platform_sleep_ms(10);
  const int32_t counted = logic_ticks.load() - before;
  const uint32_t elapsed = platform_ms() - start;
  EXPECT_GE(counted, 25);
  // At most one more tick than whole 20 ms periods measured; for example, 510 ms elapsed allows
  // 26.
  EXPECT_LE(counted, int32_t(elapsed / 20) + 1);
  system_shutdown();
  testing::internal::GetCapturedStderr();
}
