/*
 * Tests PACKET_MERGER in both directions: merging queued PACKET_RECORDs from the front into one
 * bundle under a size maximum, and splitting a bundle back into records. Each bundle entry is a
 * 0xFF mark, a two-byte little-endian length and the message, so every entry costs 3 bytes more
 * than its message. A fake millisecond clock drives the log limiter, which makes rate-limited
 * error lines deterministic. Table cases cover how many messages fit, the exact header bytes,
 * restoring the queue, and malformed bundles that end a split with one logged error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_limiter.h"
#include "object/packet_merger.h"
#include "object_test_base.h"

namespace {

using BYTES = std::vector<uint8_t>;

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

class ObjMergerTest : public OBJECT_LOG_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_LOG_TEST::SetUp();
    log_limiter_set_clock(fake_clock);
    fake_now += 10000;  // every test starts with the limiter open
  }
  void TearDown() override
  {
    // The records were allocated with new and appended, so both lists are freed here at the end of
    // each test.
    packet_queue_clear(queue);
    packet_queue_clear(out);
    log_limiter_set_clock(nullptr);
    OBJECT_LOG_TEST::TearDown();
  }
  // A message of n bytes, each its own tag.
  void queue_message(size_t n, uint8_t tag)
  {
    auto* r = new PACKET_RECORD;
    r->data.assign(n, tag);
    queue.append(r);
  }
  std::vector<BYTES> contents(LIST<PACKET_RECORD>& list)
  {
    std::vector<BYTES> v;
    for (LIST_NODE<PACKET_RECORD>* n = list.first(); n; n = n->next)
      v.push_back(n->get_data()->data);
    return v;
  }
  std::vector<BYTES> split(const BYTES& bundle)
  {
    packet_queue_clear(out);
    // The records that come out of the split carry reliable 1 and delay 0, as the split test
    // checks.
    PACKET_MERGER splitter(bundle.data(), int32_t(bundle.size()), &out);
    splitter.unmerge_packets(0, 1);
    return contents(out);
  }

  LIST<PACKET_RECORD> queue;
  LIST<PACKET_RECORD> out;
};

struct MERGE_CASE {
  const char* name;
  std::vector<size_t> sizes;
  int32_t max;
  int32_t bundle_size;  // 0: no bundle
  size_t taken;
};

// With 3 header bytes per entry: {100,100,100} gives 103, then 206, and 309 would not be below
// 256, so two are taken. {10,250,10} stops after 13 because 13 + 253 = 266. A lone 97-byte message
// gives 100, which is not below 100, so it travels alone, the same way 300 does.
const MERGE_CASE merge_cases[] = {
    {"three of 100 below 256: two fit", {100, 100, 100}, 256, 206, 2},
    {"a message too big travels alone", {300, 10}, 256, 303, 1},
    {"the first that doesn't fit ends the bundle", {10, 250, 10}, 256, 13, 1},
    {"fits only strictly below the maximum", {97, 10}, 100, 100, 1},
    {"an empty queue gives nothing", {}, 256, 0, 0},
};

}  // namespace

TEST_F(ObjMergerTest, MergesFromTheFrontWithinTheMaximum)
{
  for (const MERGE_CASE& c : merge_cases) {
    SCOPED_TRACE(c.name);
    packet_queue_clear(queue);
    for (size_t i = 0; i < c.sizes.size(); ++i)
      queue_message(c.sizes[i], uint8_t(i + 1));
    std::vector<BYTES> before = contents(queue);

    PACKET_MERGER merger(&queue, c.max);
    int32_t size = -1;
    const uint8_t* bundle = merger.merge_packets(&size);
    EXPECT_EQ(size, c.bundle_size);
    // A null bundle must come back exactly when no bundle is expected.
    ASSERT_EQ(bundle != nullptr, c.bundle_size > 0);
    EXPECT_EQ(size_t(queue.get_count()), c.sizes.size() - c.taken);
    if (!bundle)
      continue;
    // The bundle splits back into exactly the messages taken.
    std::vector<BYTES> back = split(BYTES(bundle, bundle + size));
    EXPECT_EQ(back, std::vector<BYTES>(before.begin(), before.begin() + long(c.taken)));
    // Each case frees its bundle before the next case refills the queue.
    merger.free_merged();
  }
}

TEST_F(ObjMergerTest, AnEntryHeaderIsMarkAndLittleEndianLength)
{
  queue_message(300, 7);
  PACKET_MERGER merger(&queue, 256);
  int32_t size = 0;
  const uint8_t* bundle = merger.merge_packets(&size);
  ASSERT_EQ(size, 303);
  // The length 300 is 0x012C, so it is stored low byte first as 0x2C, 0x01 after the 0xFF mark; 7
  // is the first payload byte.
  EXPECT_EQ(BYTES(bundle, bundle + 4), (BYTES{0xFF, 0x2C, 0x01, 7}));
  merger.free_merged();
  EXPECT_EQ(queue.get_count(), 0);
}

TEST_F(ObjMergerTest, RestoreLeavesTheQueueAsItWas)
{
  for (uint8_t i = 1; i <= 5; ++i)
    queue_message(60, i);
  std::vector<BYTES> before = contents(queue);
  {
    PACKET_MERGER merger(&queue, 256);
    // Five 63-byte entries: four make 252, which is below 256, and the fifth would make 315, so
    // one record stays queued. merge_packets also accepts nullptr in place of a size.
    ASSERT_NE(merger.merge_packets(nullptr), nullptr);
    EXPECT_EQ(queue.get_count(), 1);
    // The taken records go back into the queue in their order while the merger is still in scope.
    merger.restore_merged();
  }
  EXPECT_EQ(contents(queue), before);
}

struct SPLIT_CASE {
  const char* name;
  BYTES bundle;
  std::vector<BYTES> records;
  const char* log;  // "" for none
};

// An entry at offset 0 with length 1 ends at 4, so an error in the next entry is reported at 4. A
// length of 0 also counts as invalid data.
const SPLIT_CASE split_cases[] = {
    {"two entries", {0xFF, 2, 0, 24, 1, 0xFF, 1, 0, 9}, {{24, 1}, {9}}, ""},
    {"second entry without its mark", {0xFF, 1, 0, 5, 0xFE, 1, 0, 6}, {{5}}, "PACKET_MERGER: invalid data at 4"},
    {"last entry claims more than is left", {0xFF, 1, 0, 5, 0xFF, 3, 0, 1, 2}, {{5}}, "PACKET_MERGER: invalid data at 4"},
    {"a header cut short", {0xFF, 1, 0, 5, 0xFF, 1}, {{5}}, "PACKET_MERGER: invalid data at 4"},
    {"an empty entry", {0xFF, 0, 0, 0xFF, 1, 0, 5}, {}, "PACKET_MERGER: invalid data at 0"},
    {"an empty entry after a good one", {0xFF, 1, 0, 5, 0xFF, 0, 0}, {{5}}, "PACKET_MERGER: invalid data at 4"},
};

TEST_F(ObjMergerTest, SplitStopsAtMalformedEntriesKeepingWhatCameBefore)
{
  for (const SPLIT_CASE& c : split_cases) {
    SCOPED_TRACE(c.name);
    // A step of 1000 ms is one second of the fake clock, which lets the limiter pass each case's
    // error line.
    fake_now += 1000;
    log.mark();
    EXPECT_EQ(split(c.bundle), c.records);
    std::vector<std::string> lines = log.since_mark();
    if (*c.log) {
      EXPECT_EQ(lines, std::vector<std::string>{std::string("! ERROR: ") + c.log});
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // Splitting sets the records' path and delay.
  split({0xFF, 1, 0, 5});
  ASSERT_EQ(out.get_count(), 1);
  EXPECT_EQ(out.first()->get_data()->reliable, 1);
  EXPECT_EQ(out.first()->get_data()->delay, 0);
}

TEST_F(ObjMergerTest, NothingToSplitOrNowhereToPutIt)
{
  BYTES bundle = {0xFF, 1, 0, 5};
  // A size of 0 returns nullptr without logging; a null list returns nullptr and logs the single
  // expected line.
  PACKET_MERGER empty(bundle.data(), 0, &out);
  EXPECT_EQ(empty.unmerge_packets(0, 0), nullptr);
  PACKET_MERGER no_list(bundle.data(), 4, nullptr);
  EXPECT_EQ(no_list.unmerge_packets(0, 0), nullptr);
  EXPECT_EQ(log.since_mark(),
            std::vector<std::string>{"! ERROR: PACKET_MERGER::unmerge_packets(): no result data structure given"});
}

TEST_F(ObjMergerTest, AFloodOfBadBundlesLogsOneLineASecond)
{
  BYTES bad = {0xFF, 0, 0};
  // The 500 splits come 3 ms apart. The first error is logged, and the next line goes out at the
  // 335th split, once 1002 ms have passed, counting splits 2 to 334 as 333 dropped lines. The rest
  // fall within the following second, so they add no line.
  for (int i = 0; i < 500; ++i) {
    fake_now += 3;  // 1.5 s in all
    split(bad);
  }
  std::vector<std::string> lines = log.since_mark();
  EXPECT_EQ(lines, (std::vector<std::string>{"! ERROR: PACKET_MERGER: invalid data at 0",
                                              "! ERROR: PACKET_MERGER: invalid data at 0 (333 similar lines dropped)"}));
}
