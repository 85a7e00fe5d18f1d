#pragma once
#include <cstdint>

// Keeps a log line that a peer or a file can repeat at will from flooding the
// log: at most one line per interval (a second) passes, and the first one after
// a quiet spell says how many were held back. One limiter per call site,
// usually a function-local static:
//
//   static LOG_LIMITER limit;
//   limit.log(LOG_LEVEL_ERROR, "PACKET_MERGER: invalid data at %d", pos);
//
// Lines go through system_log_level, so they cost nothing without a system
// control. Main thread only.
class LOG_LIMITER {
 public:
  explicit LOG_LIMITER(uint32_t interval_ms = 1000);

  // Logs the line unless one passed less than an interval ago; answers whether
  // it was written.
  bool log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // Lines held back since the last one written.
  uint32_t get_dropped() const { return dropped; }

 private:
  uint32_t interval;
  uint32_t last_time;
  bool any_written;
  uint32_t dropped;
};

// Test hook: the millisecond clock every limiter reads; null goes back to the
// platform's monotonic clock.
void log_limiter_set_clock(uint32_t (*clock)());
