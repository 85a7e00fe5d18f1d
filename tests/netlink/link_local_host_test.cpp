/*
 * Checks the local-host link driver, whose addresses are bare port numbers inside the process. The
 * tests open channels, mostly through the fixture's open helper, which records a failure for a
 * refused binding. They check how a binding becomes a port, how free ports are chosen, and how a
 * datagram sent to a target lands in the queue that the channels on that port share. They also
 * check the driver's ring depth, its size limit and how it truncates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link_test_tools.h"

namespace {
class LocalHost : public LINK_FIXTURE {
 protected:
  // Opening may give null; the failure is recorded with the binding, or "(null)" for a null
  // binding, and the null is still returned.
  LINK_CHANNEL* open(const char* binding)
  {
    LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_LOCAL_HOST, binding);
    EXPECT_NE(ch, nullptr) << (binding ? binding : "(null)");
    return ch;
  }
};

TEST_F(LocalHost, BindingsGivePorts)
{
  struct ROW {
    const char* binding;
    const char* local;  // null: refused
  };
  // One leading colon is allowed, and digits are read up to the first non-digit, so "7xyz" binds
  // 7. An empty binding is port 0, text without digits is refused, and an overlong number
  // saturates at 2147483647.
  const ROW rows[] = {
      {":12", "12"}, {"7", "7"}, {"7xyz", "7"}, {"", "0"}, {"abc", nullptr}, {":", nullptr}, {"::3", nullptr},
      {"99999999999999", "2147483647"},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.binding);
    LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_LOCAL_HOST, r.binding);
    if (!r.local) {
      EXPECT_EQ(ch, nullptr);
      continue;
    }
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(link_get_local_address(ch), r.local);
    link_close_channel(ch);
  }
}

TEST_F(LocalHost, FreePortsPassOverPortsInUse)
{
  // A null binding takes the lowest free port counting from 1.
  LINK_CHANNEL* a = open(nullptr);
  LINK_CHANNEL* b = open(nullptr);
  LINK_CHANNEL* c = open(nullptr);
  EXPECT_STREQ(link_get_local_address(a), "1");
  EXPECT_STREQ(link_get_local_address(b), "2");
  EXPECT_STREQ(link_get_local_address(c), "3");
  link_close_channel(a);
  link_close_channel(b);
  link_close_channel(c);
}

TEST_F(LocalHost, FreePortsSkipAnExplicitBinding)
{
  LINK_CHANNEL* two = open("2");
  // With 2 bound by hand, the free-port search gives 1, then passes over 2 to reach 3.
  EXPECT_STREQ(link_get_local_address(open(nullptr)), "1");
  EXPECT_STREQ(link_get_local_address(open(nullptr)), "3");
  link_close_channel(two);
}

TEST_F(LocalHost, ChannelsOnOnePortShareItsDatagrams)
{
  // Two channels on port 0 share one queue: both report the datagram, and once b reads it, a finds
  // nothing.
  LINK_CHANNEL* a = open("");
  LINK_CHANNEL* b = open("");
  LINK_CHANNEL* sender = open("5");
  EXPECT_EQ(link_set_target(sender, "0"), 0);
  EXPECT_EQ(link_send(sender, "one", 3), 0);
  EXPECT_EQ(link_query(a), 1);
  EXPECT_EQ(link_query(b), 1);
  char buf[16];
  char from[LINK_ADDRESS_SIZE];
  EXPECT_EQ(link_receive(b, buf, sizeof buf, from), 3);
  EXPECT_STREQ(from, "5");
  EXPECT_EQ(link_query(a), 0);
  EXPECT_EQ(link_receive(a, buf, sizeof buf, nullptr), -1);
  // The port lives while one channel is bound to it.
  link_close_channel(a);
  EXPECT_EQ(link_send(sender, "two", 3), 0);
  EXPECT_EQ(link_receive(b, buf, sizeof buf, nullptr), 3);
  link_close_channel(b);
  EXPECT_EQ(link_send(sender, "lost", 4), 0);  // nobody there: dropped
  // A port opened afresh starts empty, so the datagram dropped earlier was not kept for it.
  LINK_CHANNEL* again = open("");
  EXPECT_EQ(link_query(again), 0);
}

TEST_F(LocalHost, RingHoldsSixteenAndDropsTheSeventeenth)
{
  LINK_CHANNEL* to = open("40");
  LINK_CHANNEL* from = open("41");
  EXPECT_EQ(link_set_target(from, "40"), 0);
  // All seventeen sends return 0, yet only sixteen arrive, in order; the last one is dropped
  // without an error.
  for (int i = 0; i < 17; i++) {
    uint8_t b = uint8_t(i);
    EXPECT_EQ(link_send(from, &b, 1), 0) << i;
  }
  uint8_t got = 0xFF;
  for (int i = 0; i < 16; i++) {
    ASSERT_EQ(link_receive(to, &got, 1, nullptr), 1);
    EXPECT_EQ(got, i);
  }
  EXPECT_EQ(link_receive(to, &got, 1, nullptr), -1);
  // The ring works on after wrapping.
  for (int i = 0; i < 20; i++) {
    uint8_t b = uint8_t(100 + i);
    link_send(from, &b, 1);
    ASSERT_EQ(link_receive(to, &got, 1, nullptr), 1);
    EXPECT_EQ(got, 100 + i);
  }
}

TEST_F(LocalHost, SizesAndTruncation)
{
  LINK_CHANNEL* to = open("50");
  LINK_CHANNEL* from = open("51");
  std::vector<uint8_t> big(1025, 1);
  // A send longer than the 1024-byte max_datagram fails with -1. Within the limit, a send with no
  // target returns 0 and delivers nothing.
  EXPECT_EQ(link_send(from, big.data(), 1025), -1);
  EXPECT_EQ(link_send(from, big.data(), 12), 0);  // no target yet: dropped
  EXPECT_EQ(link_query(to), 0);
  // A target that isn't a port is refused; ":50" is accepted, in the same form a binding takes.
  EXPECT_EQ(link_set_target(from, "x"), -1);
  EXPECT_EQ(link_set_target(from, ":50"), 0);

  std::vector<uint8_t> three(300);
  for (size_t i = 0; i < three.size(); i++)
    three[i] = uint8_t(i);
  EXPECT_EQ(link_send(from, three.data(), 300), 0);
  EXPECT_EQ(link_send(from, "z", 1), 0);
  EXPECT_EQ(link_send(from, "", 0), 0);
  EXPECT_EQ(link_send(from, big.data(), 1024), 0);
  std::vector<uint8_t> buf(1100, 0xEE);
  EXPECT_EQ(link_receive(to, buf.data(), 100, nullptr), 100);
  EXPECT_EQ(buf[99], 99);
  EXPECT_EQ(buf[100], 0xEE);  // cut to the buffer, the rest is lost
  EXPECT_EQ(link_receive(to, buf.data(), 100, nullptr), 1);
  EXPECT_EQ(buf[0], 'z');
  // The empty datagram is delivered and reads as 0, which is distinct from the -1 returned once
  // the queue is empty.
  EXPECT_EQ(link_receive(to, buf.data(), 100, nullptr), 0);
  EXPECT_EQ(link_receive(to, buf.data(), 1100, nullptr), 1024);
  EXPECT_EQ(link_receive(to, buf.data(), 1100, nullptr), -1);
  EXPECT_EQ(link_query(to), 0);
}

TEST_F(LocalHost, SameAddressComparesThePort)
{
  LINK_CHANNEL* ch = open(nullptr);
  LINK_DRIVER* d = link_driver_by_id(LINK_DRIVER_LOCAL_HOST);
  // Matching is by port number, not by text prefix, so after ":9" the address "90" fails; with no
  // target, or with text that isn't a port, nothing matches.
  EXPECT_EQ(d->same_address(ch, "9"), 0);  // no target yet
  EXPECT_EQ(link_set_target(ch, ":9"), 0);
  EXPECT_EQ(d->same_address(ch, "9"), 1);
  EXPECT_EQ(d->same_address(ch, "90"), 0);
  EXPECT_EQ(d->same_address(ch, "x"), 0);
  EXPECT_EQ(d->same_address(ch, ""), 0);
  EXPECT_EQ(d->max_datagram, 1024);
}
}  // namespace
