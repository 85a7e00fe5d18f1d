/*
 * Tests the TKXID ID pool through a fixture that also watches the log. IDs are either drawn with
 * reserve or claimed by number with reserve_id, bound to a pointer once with set, and freed with
 * remove. The tests pin down several rules: freed IDs queue behind the ones never handed out, the
 * table grows in steps of 100 up to 65536 entries, and IDs outside the table are ignored without a
 * warning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "object/tkxid.h"
#include "object_test_base.h"

namespace {

class ObjIdPoolTest : public OBJECT_LOG_TEST {
 protected:
  // Reserves n IDs in a row and returns them in the order they were handed out, so a test can
  // compare the whole sequence at once.
  std::vector<int32_t> draw(int n)
  {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i)
      out.push_back(pool.reserve());
    return out;
  }
  TKXID pool;
  // Only the addresses of a and b are used, as distinct pointers to bind; their values are never
  // read.
  int a = 0, b = 0;
};

}  // namespace

TEST_F(ObjIdPoolTest, FreedIdsComeBackLastAndTheTableGrowsByAHundred)
{
  EXPECT_EQ(draw(2), (std::vector<int32_t>{0, 1}));
  pool.remove(0);
  pool.remove(1);
  std::vector<int32_t> expected;
  for (int32_t id = 2; id < 100; ++id)
    expected.push_back(id);
  expected.push_back(0);
  expected.push_back(1);
  // After 0 and 1 are freed, the next 100 draws hand out 2..99 first and only then 0 and 1. Freed
  // IDs go to the back of the free list.
  EXPECT_EQ(draw(100), expected);
  EXPECT_EQ(pool.get_capacity(), 100);
  // The 101st live ID needs slot 100, so the table grows from 100 to 200.
  EXPECT_EQ(pool.reserve(), 100);
  EXPECT_EQ(pool.get_capacity(), 200);
  EXPECT_EQ(pool.get_count(), 101);
  EXPECT_TRUE(log.since_mark().empty());
}

TEST_F(ObjIdPoolTest, BindingNeedsAReservation)
{
  pool.set(5, &a);
  EXPECT_EQ(pool.get(5), nullptr);
  EXPECT_EQ(log.since_mark(), (std::vector<std::string>{"! WARNING: TKXID: id not reserved: 5"}));

  int32_t id = pool.reserve();
  EXPECT_EQ(pool.get(id), nullptr);  // reserved, not yet bound
  pool.set(id, &a);
  EXPECT_EQ(pool.get(id), &a);
  pool.set(id, &b);  // bound already: stays with a
  EXPECT_EQ(pool.get(id), &a);

  log.mark();
  pool.remove(id);
  // The second remove finds the ID unused and logs one warning naming it.
  pool.remove(id);
  EXPECT_EQ(pool.get(id), nullptr);
  EXPECT_EQ(log.since_mark(), (std::vector<std::string>{"! WARNING: TKXID: tried to remove unused: 0"}));
  EXPECT_EQ(pool.get_count(), 0);
}

TEST_F(ObjIdPoolTest, ReservingAnIdInUseTakesItOver)
{
  int32_t id = pool.reserve();
  pool.set(id, &a);
  ASSERT_TRUE(pool.reserve_id(id));
  EXPECT_EQ(pool.get_count(), 1);
  EXPECT_EQ(pool.get(id), nullptr);
  pool.set(id, &b);
  EXPECT_EQ(pool.get(id), &b);
  // The ID was taken out of the free list, not drawn again.
  for (int32_t drawn : draw(150))
    EXPECT_NE(drawn, id);
}

TEST_F(ObjIdPoolTest, ReservingBeyondTheTableGrowsItToReach)
{
  // Claiming 250 grows the table in steps of 100 until it covers 250: 100, then 200, then 300.
  ASSERT_TRUE(pool.reserve_id(250));
  EXPECT_EQ(pool.get_capacity(), 300);
  pool.set(250, &a);
  EXPECT_EQ(pool.get(250), &a);
  // 299 draws fill the other 299 slots of the 300-entry table, skipping 250. Only the next reserve
  // forces growth, and it returns 300.
  std::vector<int32_t> drawn = draw(299);
  EXPECT_EQ(drawn.front(), 0);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 250), 0);
  EXPECT_EQ(pool.get_capacity(), 300);
  EXPECT_EQ(pool.reserve(), 300);
}

TEST_F(ObjIdPoolTest, IdsOutsideTheTableTouchNothing)
{
  // The IDs cover negatives, exactly one past the last valid ID, and the largest int32_t.
  for (int32_t id : {-1, -100, 65536, 70000, 2147483647}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(pool.reserve_id(id));
    pool.set(id, &a);
    EXPECT_EQ(pool.get(id), nullptr);
    EXPECT_FALSE(pool.in_use(id));
    pool.remove(id);
  }
  EXPECT_EQ(pool.get_capacity(), 100);
  EXPECT_EQ(pool.get_count(), 0);
  EXPECT_TRUE(log.since_mark().empty());
}

TEST_F(ObjIdPoolTest, StopsAt65536Ids)
{
  ASSERT_TRUE(pool.reserve_id(65535));
  // Growth goes 100, 200, …, 65500, and the last step is capped at the 65536 ceiling.
  EXPECT_EQ(pool.get_capacity(), 65536);  // the last step is 36, not 100
  for (int32_t i = 0; i < 65535; ++i)
    ASSERT_GE(pool.reserve(), 0) << i;
  // With every ID in use, reserve answers -1 and grow refuses.
  EXPECT_EQ(pool.reserve(), -1);
  EXPECT_FALSE(pool.grow(100));
  EXPECT_EQ(pool.get_capacity(), 65536);
  pool.remove(17);
  // A freed ID can still be handed out at the ceiling.
  EXPECT_EQ(pool.reserve(), 17);

  pool.clear();
  // clear shrinks the table back to its starting capacity of 100.
  EXPECT_EQ(pool.get_capacity(), 100);
  EXPECT_EQ(pool.get_count(), 0);
  EXPECT_EQ(pool.reserve(), 0);
}
