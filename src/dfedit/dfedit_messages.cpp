#include <cstdarg>
#include <cstdio>

#include "base/system.h"
#include "base/system_control.h"
#include "dfedit/dfedit.h"

namespace {

// The data builder and the tests run without the system base; their errors
// still have to be seen, so they go to the error stream then.
void emit(int level, const char* format, va_list args)
{
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  if (system_control)
    system_control->log_level(level, "%s", text);
  else if (level == LOG_LEVEL_ERROR)
    std::fprintf(stderr, "! ERROR: %s\n", text);
}

}  // namespace

void dfedit_message(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  emit(LOG_LEVEL_INFO, format, args);
  va_end(args);
}

void dfedit_start_message(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  emit(LOG_LEVEL_INFO, format, args);
  va_end(args);
  std::fflush(stdout);
}

void dfedit_end_message(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  emit(LOG_LEVEL_INFO, format, args);
  va_end(args);
}

void dfedit_error(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  emit(LOG_LEVEL_ERROR, format, args);
  va_end(args);
}
