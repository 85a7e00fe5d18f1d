#include <gtest/gtest.h>

#include <string>

#include "netlink/link_host_counts.h"

using namespace reliable;

namespace {

std::string host(int i, int port = 5000)
{
  return "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." +
         std::to_string(i & 255) + ":" + std::to_string(port);
}

class HostCounts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(counts = host_counts_create(), nullptr); }
  void TearDown() override { host_counts_destroy(counts); }
  HOST_COUNTS* counts = nullptr;
};

TEST_F(HostCounts, AHostIsCountedWhateverItsPortUntilItsKeptEntriesExpire)
{
  ASSERT_TRUE(host_count_add(counts, "10.0.0.1:5000"));
  ASSERT_TRUE(host_count_add(counts, "10.0.0.1:6000"));
  EXPECT_EQ(host_count(counts, "10.0.0.1:7000"), 2);
  EXPECT_EQ(host_count(counts, "10.0.0.10:5000"), 0);
  // Local Host addresses are bare ports, each a host of its own.
  ASSERT_TRUE(host_count_add(counts, "7"));
  EXPECT_EQ(host_count(counts, "7"), 1);
  EXPECT_EQ(host_count(counts, "8"), 0);

  // One entry answered, the other gave way at 1000: it counts up to 6000.
  host_count_remove(counts, "10.0.0.1:5000");
  ASSERT_TRUE(host_count_keep(counts, "10.0.0.1:6000", 1000));
  host_counts_expire(counts, 6000, 5000);
  EXPECT_EQ(host_count(counts, "10.0.0.1:1"), 1);
  host_counts_expire(counts, 6001, 5000);
  EXPECT_EQ(host_count(counts, "10.0.0.1:1"), 0);
}

// The table is full when it keeps as many entries as it can count: it
// refuses one more, forgets none, and takes more once some expire.
TEST_F(HostCounts, FullItRefusesRatherThanForgets)
{
  int kept = 0;
  while (kept < 5000 && host_count_add(counts, host(kept).c_str())) {
    if (!host_count_keep(counts, host(kept).c_str(), 1000 + uint32_t(kept))) {
      host_count_remove(counts, host(kept).c_str());
      break;
    }
    kept++;
  }
  ASSERT_GE(kept, 4000);
  ASSERT_LT(kept, 5000);
  EXPECT_FALSE(host_count_keep(counts, host(0).c_str(), 9000));
  for (int i = 0; i < kept; i++)
    ASSERT_EQ(host_count(counts, host(i).c_str()), 1) << host(i);

  host_counts_expire(counts, 6010, 5000);  // the first ten
  for (int i = 0; i < kept; i++)
    ASSERT_EQ(host_count(counts, host(i).c_str()), i < 10 ? 0 : 1) << host(i);
  EXPECT_TRUE(host_count_add(counts, host(kept + 1).c_str()));
  EXPECT_TRUE(host_count_keep(counts, host(kept + 1).c_str(), 9000));
}

// Hosts leave in any order; every other one is still found with its count
// (a slot freed in the middle of a probe run must not hide those after it).
TEST_F(HostCounts, HostsThatStayAreFoundWhateverLeaves)
{
  const int n = 3000;
  for (int i = 0; i < n; i++) {
    for (int k = 0; k <= i % 3; k++)
      ASSERT_TRUE(host_count_add(counts, host(i, k).c_str()));
  }
  for (int i = 0; i < n; i += 2) {
    for (int k = 0; k <= i % 3; k++)
      host_count_remove(counts, host(i).c_str());
  }
  for (int i = 0; i < n; i++)
    ASSERT_EQ(host_count(counts, host(i).c_str()), i % 2 ? i % 3 + 1 : 0) << host(i);
  host_count_remove(counts, "10.9.9.9:1");  // never counted: nothing changes
  EXPECT_EQ(host_count(counts, host(1).c_str()), 2);
}

}  // namespace
