#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/clock.h"
#include "platform/timer.h"

namespace {
std::atomic<int> fast{0};
std::atomic<int> slow{0};
void count_fast() { ++fast; }
void count_slow() { ++slow; }
}  // namespace

TEST(Timer, ManualModeFiresEachCallbackAtItsRate)
{
  ASSERT_EQ(platform_timer_start(), 0);
  platform_timer_set_manual(true);
  fast = slow = 0;
  ASSERT_EQ(platform_timer_install(count_fast, 50), 0);
  ASSERT_EQ(platform_timer_install(count_slow, 10), 0);
  frame_ticks = 0;
  platform_timer_advance(1000);
  EXPECT_EQ(fast.load(), 50);
  EXPECT_EQ(slow.load(), 10);
  EXPECT_EQ(frame_ticks.load(), 60);

  platform_timer_remove(count_fast);
  platform_timer_advance(1000);
  EXPECT_EQ(fast.load(), 50);
  EXPECT_EQ(slow.load(), 20);
  platform_timer_stop();
}

TEST(Timer, RejectsBadRequests)
{
  EXPECT_EQ(platform_timer_install(count_fast, 50), -1);  // not running
  ASSERT_EQ(platform_timer_start(), 0);
  EXPECT_EQ(platform_timer_install(nullptr, 50), -1);
  EXPECT_EQ(platform_timer_install(count_fast, 0), -1);
  platform_timer_stop();
  EXPECT_FALSE(platform_timer_running());
}

TEST(Timer, RealClockCountsWhileRunning)
{
  ASSERT_EQ(platform_timer_start(), 0);
  fast = 0;
  ASSERT_EQ(platform_timer_install(count_fast, 100), 0);
  // A bound that only a stopped clock reaches: a busy machine may starve the
  // timer's thread for a while.
  for (int i = 0; i < 6000 && fast.load() < 10; ++i)
    platform_sleep_ms(10);
  EXPECT_GE(fast.load(), 10);
  platform_timer_stop();
  int after_stop = fast.load();
  platform_sleep_ms(50);
  EXPECT_EQ(fast.load(), after_stop);
}

TEST(Clock, MillisecondsMoveForward)
{
  // The standard clock around it bounds what it may count, however long a
  // busy machine took over the sleep; a count in the wrong unit exceeds it.
  const auto outer_start = std::chrono::steady_clock::now();
  uint32_t a = platform_ms();
  platform_sleep_ms(20);
  uint32_t b = platform_ms();
  const auto outer = std::chrono::steady_clock::now() - outer_start;
  EXPECT_GE(b - a, 19u);
  EXPECT_LE(b - a, uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(outer).count()) + 1);
}
