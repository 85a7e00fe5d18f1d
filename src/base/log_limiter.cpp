/*
 * Writes at most one line per interval through system_log_level and counts the lines held back,
 * reading time from a replaceable millisecond clock.
 */
#include "base/log_limiter.h"

#include <cstdarg>
#include <cstdio>

#include "base/system_control.h"
#include "platform/clock.h"

namespace {
uint32_t (*limiter_clock)() = platform_ms;
}  // namespace

void log_limiter_set_clock(uint32_t (*clock)())
{
  limiter_clock = clock ? clock : platform_ms;
}

LOG_LIMITER::LOG_LIMITER(uint32_t interval_ms) : interval(interval_ms), last_time(0), any_written(false), dropped(0)
{
}

bool LOG_LIMITER::log(int level, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  const bool written = vlog(level, format, args);
  va_end(args);
  return written;
}

bool LOG_LIMITER::due() const
{
  // Unsigned difference: right across the clock's 32-bit wrap.
  return !any_written || limiter_clock() - last_time >= interval;
}

void LOG_LIMITER::skip()
{
  any_written = true;
  last_time = limiter_clock();
}

bool LOG_LIMITER::vlog(int level, const char* format, va_list args)
{
  uint32_t now = limiter_clock();
  // Unsigned difference: right across the clock's 32-bit wrap.
  if (any_written && now - last_time < interval) {
    ++dropped;
    return false;
  }
  char line[1024];
  int n = vsnprintf(line, sizeof line, format, args);
  if (n < 0)
    line[0] = 0;
  // The count goes after whatever the format produced, cut if the line is full: three drops add "
  // (3 similar lines dropped)".
  if (dropped > 0) {
    size_t used = 0;
    while (used < sizeof line && line[used])
      ++used;
    snprintf(line + used, sizeof line - used, " (%u similar lines dropped)", unsigned(dropped));
  }
  system_log_level(level, "%s", line);
  any_written = true;
  last_time = now;
  dropped = 0;
  return true;
}
