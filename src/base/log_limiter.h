#pragma once
#include <cstdarg>
#include <cstdint>

// Keeps a log line that a peer or a file can repeat at will from flooding the
// log: at most one line per interval (a second) passes, and the next one
// written says how many were held back. A line that happens once per event
// (a player joins, a player leaves) needs no limiter: one per call site would
// drop the second player's line along with the first one's repeats.
//
// A limiter counts what it is given, so it belongs to whoever may repeat the
// line: a member per peer where each of several peers can cause it (the
// server keeps one per player slot and line), or a function-local static where
// one source stands behind the line (a level file, the one server a client
// talks to):
//
//   static LOG_LIMITER limit;
//   limit.log(LOG_LEVEL_ERROR, "PACKET_MERGER: invalid data at %d", pos);
//
// A limiter that goes with its peer writes no more lines, so its owner tells
// of get_dropped() then. Lines go through system_log_level, so they cost
// nothing without a system control. Main thread only.
class LOG_LIMITER {
 public:
  explicit LOG_LIMITER(uint32_t interval_ms = 1000);

  // Logs the line unless one passed less than an interval ago; answers whether
  // it was written.
  bool log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool vlog(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

  // Lines held back since the last one written.
  uint32_t get_dropped() const { return dropped; }

  // Whether a line given now would be written.
  bool due() const;
  // Whether a line was given its turn before, written or skipped.
  bool started() const { return any_written; }
  // A line that was due was kept out by another limit, which counts it: the
  // next one waits an interval, as after a line written, so the owner's
  // other limiters get their turn at that limit.
  void skip();

 private:
  uint32_t interval;
  uint32_t last_time;
  bool any_written;
  uint32_t dropped;
};

// Test hook: the millisecond clock every limiter reads; null goes back to the
// platform's monotonic clock.
void log_limiter_set_clock(uint32_t (*clock)());
