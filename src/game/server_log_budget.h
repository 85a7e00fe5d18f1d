#pragma once
#include <cstdint>

#include "game/server_hosts.h"

// What strangers can make the server's log say again and again, bounded for
// the server as a whole: the credit of each host and each slot stops one
// peer, but a flood from hundreds of addresses, or a dozen players each
// within its own credit, is bounded only here.
//
// Three credits, spent beside the host's or the slot's own:
// - a remote connection that gets a slot: all its lines, from its arrival to
//   its departure; the burst lets two rounds of a full server join and leave
//   together, and after it the log tells of one connection every two seconds;
// - a refused connection: its arrival and its refusal, from a credit of its
//   own, so a flood of refused joins leaves the admitted players' lines;
// - a line a player repeats at will (malformed messages, chat over its
//   limit, answers the handshake lets it ask for again), from its second
//   time on: two a second after a burst.
// What none of them pays for is counted and told in one line by report(),
// which the server calls once a second. Ticks are server ticks. Main thread
// only.
class SERVER_LOG_BUDGET {
 public:
  static constexpr int32_t CONNECTION_BURST = 32;
  static constexpr int32_t CONNECTION_INTERVAL = 100;
  static constexpr int32_t REFUSAL_BURST = 16;
  static constexpr int32_t REFUSAL_INTERVAL = 100;
  static constexpr int32_t REPEATED_BURST = 32;
  static constexpr int32_t REPEATED_INTERVAL = 25;

  // Each spends a unit of its credit; false, with the connection or line
  // counted, when none is held.
  bool connection(int32_t now);
  bool refusal(int32_t now);
  bool repeated_line(int32_t now);
  // Connections the log didn't tell of, counted elsewhere and now told here.
  void add_unlogged_connections(int32_t count);

  // Logs what was counted since the last report, in one line, when anything
  // was.
  void report();
  // Every credit full and every count 0, without a word.
  void clear();

 private:
  CREDIT connections;
  CREDIT refusals;
  CREDIT lines;
  int64_t unlogged_connections = 0;
  int64_t unlogged_refusals = 0;
  int64_t unlogged_lines = 0;
};
