#pragma once
#include <cstdint>

#include "netlink/link.h"

// Credit that a peer spends and earns back with time: one unit every interval
// ticks, at most burst of them held. Kept as the tick up to which it is spent,
// so a due tick that has come is a full credit.
struct CREDIT {
  int32_t due = 0;

  // Spends a unit when one is held; false, with nothing changed, when none is.
  bool spend(int32_t now, int32_t interval, int32_t burst);
  // Whether all of it is back by now.
  bool full(int32_t now) const;
  // Keeps the less of the two.
  void keep_less(const CREDIT& other, int32_t now);
};

// What the server keeps of a remote host (an address whatever its port)
// beyond its connections: the chat credit its players left with, so a rejoin
// brings no new burst, and how many of its connections the log may still tell
// of, with a count of those it didn't. A host is kept while either credit is
// coming back or its count waits for the log. At most CAPACITY are: a host
// beyond them takes the place of the one whose credit is back soonest, so
// hosts are forgotten early only when more than CAPACITY spent credit within
// a refill. A forgotten host's count, and those of hosts beyond the few the
// log names each second, are handed on for the server's count of what it
// left out. Ticks are server ticks. Main thread only.
class SERVER_HOSTS {
 public:
  static constexpr int32_t CAPACITY = 64;

  struct HOST {
    char address[LINK_ADDRESS_SIZE] = "";  // an address of the host; empty: a free place
    CREDIT chat;
    CREDIT log;
    int32_t unlogged = 0;  // connections the log didn't tell of
  };

  // The place of peer's host, taken when it has none.
  HOST& get(const char* peer);
  // Once a second: logs, for the named hosts with the most, how many of their
  // connections the log didn't tell of; answers the counts of the other
  // hosts and of those forgotten since the last sweep, for the caller to
  // tell; and frees the places of hosts with nothing more to keep.
  int32_t sweep(int32_t now, int32_t named);
  // Forgets every host, without a word.
  void clear();

 private:
  // Logs the count of connections not told of, when there is one.
  static void report(HOST& host);

  HOST hosts[CAPACITY];
  int32_t forgotten = 0;  // the counts of hosts whose places were taken
};
