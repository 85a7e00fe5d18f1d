/*
 * Tests LOG_LIMITER, which lets a call site write one line per second to the system log and adds
 * to the next written line how many lines were held back. The fixture hands the limiter
 * fake_clock, so each test sets the time directly in fake_now, and TearDown passes null to put the
 * default clock back. A SYSTEM_CONTROL that is never started sends lines to system.log, which
 * lines() reads back. Stderr is captured only to keep the copies written there out of the test
 * output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "support/temp_dir.h"

namespace {

// Milliseconds reported by the fake clock; shared by all tests and set before each log call.
uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

class LogLimiterTest : public testing::Test {
 protected:
  void SetUp() override
  {
    logging_enabled = 1;
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    log_limiter_set_clock(fake_clock);
  }
  void TearDown() override
  {
    log_limiter_set_clock(nullptr);
    delete system_control;
    system_control = nullptr;
    logging_enabled = 0;
  }
  std::vector<std::string> lines() const { return read_lines("system.log"); }

  TEMP_DIR dir;
};

}  // namespace

TEST_F(LogLimiterTest, OneLineASecondAndTheNextCountsTheDropped)
{
  LOG_LIMITER limit;
  testing::internal::CaptureStderr();
  // At 5000 the first line is written, and the other 99 in the loop fall in the same second and
  // are dropped.
  fake_now = 5000;
  for (int i = 0; i < 100; ++i)
    limit.log(LOG_LEVEL_ERROR, "bad bundle at %d", i);
  fake_now = 5999;
  // 999 ms after the written line is still too soon, which brings the count to 100.
  EXPECT_FALSE(limit.log(LOG_LEVEL_ERROR, "bad bundle at %d", 100));
  EXPECT_EQ(limit.get_dropped(), 100u);
  fake_now = 6000;
  // At exactly 1000 ms the line is due and carries the count, which then resets, so the line at
  // 7000 has no suffix; the level changes only the prefix.
  EXPECT_TRUE(limit.log(LOG_LEVEL_ERROR, "bad bundle at %d", 101));
  fake_now = 7000;
  EXPECT_TRUE(limit.log(LOG_LEVEL_WARNING, "bad bundle at %d", 102));
  testing::internal::GetCapturedStderr();

  EXPECT_EQ(lines(), (std::vector<std::string>{"! ERROR: bad bundle at 0",
                                               "! ERROR: bad bundle at 101 (100 similar lines dropped)",
                                               "! WARNING: bad bundle at 102"}));
}

TEST_F(LogLimiterTest, CallSitesAreCountedApartAndTheClockMayWrap)
{
  LOG_LIMITER first, second;
  testing::internal::CaptureStderr();
  // Each limiter keeps its own last-written time, so second writes even though first has just
  // written.
  fake_now = 0xFFFFFF00u;
  EXPECT_TRUE(first.log(LOG_LEVEL_INFO, "first"));
  EXPECT_TRUE(second.log(LOG_LEVEL_INFO, "second"));
  fake_now = 0x100u;  // 512 ms later, across the wrap
  // Elapsed time is taken across the 32-bit wrap: 0x100 minus 0xFFFFFF00 is 0x200, or 512 ms,
  // which is too soon.
  EXPECT_FALSE(first.log(LOG_LEVEL_INFO, "first"));
  fake_now = 0x2F0u;  // 1008 ms after the first line
  EXPECT_TRUE(first.log(LOG_LEVEL_INFO, "first"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(), (std::vector<std::string>{"first", "second", "first (1 similar lines dropped)"}));
}

// A line that was due but kept out by another limit: the next one waits an
// interval as after a written line, and what was held before still shows.
TEST_F(LogLimiterTest, ASkippedTurnWaitsItsIntervalAndKeepsTheCount)
{
  LOG_LIMITER limit;
  testing::internal::CaptureStderr();
  fake_now = 1000;
  // due() and started() let a caller ask before logging; a fresh limiter is due but not started.
  EXPECT_TRUE(limit.due());
  EXPECT_FALSE(limit.started());
  EXPECT_TRUE(limit.log(LOG_LEVEL_INFO, "line %d", 1));
  EXPECT_TRUE(limit.started());
  EXPECT_FALSE(limit.due());
  EXPECT_FALSE(limit.log(LOG_LEVEL_INFO, "line %d", 2));
  fake_now = 2000;
  ASSERT_TRUE(limit.due());
  limit.skip();
  EXPECT_FALSE(limit.due());
  EXPECT_FALSE(limit.log(LOG_LEVEL_INFO, "line %d", 3));
  fake_now = 3000;
  EXPECT_TRUE(limit.due());
  EXPECT_TRUE(limit.log(LOG_LEVEL_INFO, "line %d", 4));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(), (std::vector<std::string>{"line 1", "line 4 (2 similar lines dropped)"}));
}
