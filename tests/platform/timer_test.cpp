#include <gtest/gtest.h>

#include <atomic>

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
  // bounded wait: at most two seconds for ten ticks
  for (int i = 0; i < 200 && fast.load() < 10; ++i)
    platform_sleep_ms(10);
  EXPECT_GE(fast.load(), 10);
  platform_timer_stop();
  int after_stop = fast.load();
  platform_sleep_ms(50);
  EXPECT_EQ(fast.load(), after_stop);
}

TEST(Clock, MillisecondsMoveForward)
{
  uint32_t a = platform_ms();
  platform_sleep_ms(20);
  uint32_t b = platform_ms();
  EXPECT_GE(b - a, 19u);
  EXPECT_LT(b - a, 5000u);
}
