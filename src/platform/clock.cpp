/*
 * Millisecond timing on the monotonic clock, with sleeps that resume after signals.
 */
#include "platform/clock.h"

#include <sched.h>
#include <time.h>

uint32_t platform_ms()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cut to 32 bits wraps every 2^32 ms, about 49.7 days.
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return uint32_t(ms);
}

void platform_sleep_ms(int ms)
{
  if (ms <= 0) {
    sched_yield();
    return;
  }
  timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0) {
    // interrupted by a signal: sleep the rest
  }
}
