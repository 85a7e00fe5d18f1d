#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "base/tick_step.h"

namespace {

struct CATCH_UP_CASE {
  const char* name;
  int32_t done;  // the loop's count
  int32_t now;   // the counter
  int32_t due;   // ticks the loop runs to catch up
};

// A plain "done < now" stops at the wrap: from INT32_MAX nothing is ever less
// again and the loop runs no logic for the next 497 days.
const CATCH_UP_CASE CATCH_UP_CASES[] = {
    {"caught up", 100, 100, 0},
    {"one behind", 100, 101, 1},
    {"a slow frame behind", 100, 105, 5},
    {"counter behind the count", 100, 99, 0},
    {"at the top", INT32_MAX, INT32_MAX, 0},
    {"one across the wrap", INT32_MAX, INT32_MIN, 1},
    {"three across the wrap", INT32_MAX - 1, INT32_MIN + 1, 3},
    {"past the wrap", INT32_MIN, INT32_MIN + 2, 2},
    {"counter just before the wrap, count past it", INT32_MIN, INT32_MAX, 0},
    {"through zero", -2, 1, 3},
};

}  // namespace

TEST(TickStepTest, CatchesUpAcrossTheCountersWrap)
{
  for (const CATCH_UP_CASE& c : CATCH_UP_CASES) {
    SCOPED_TRACE(c.name);
    TICK_STEP step;
    step.restart(c.done);
    int32_t ran = 0;
    while (ran < 20 && step.due(c.now))
      ++ran;
    EXPECT_EQ(ran, c.due);
    // Caught up, one more tick of the counter past the count is one more step.
    const int32_t next = int32_t(uint32_t(c.due > 0 ? c.now : c.done) + 1);
    EXPECT_TRUE(step.due(next));
    EXPECT_FALSE(step.due(next));
  }
}

TEST(TickStepTest, APassTellsWhetherItTookATick)
{
  TICK_STEP step;
  step.restart(7);
  EXPECT_FALSE(step.due(7));
  EXPECT_FALSE(step.end_pass());
  EXPECT_TRUE(step.due(9));
  EXPECT_TRUE(step.due(9));
  EXPECT_FALSE(step.due(9));
  EXPECT_TRUE(step.end_pass());
  EXPECT_FALSE(step.end_pass());
  // A restart forgets the ticks taken and counts from its own tick.
  EXPECT_TRUE(step.due(10));
  step.restart(20);
  EXPECT_FALSE(step.end_pass());
  EXPECT_FALSE(step.due(20));
}
