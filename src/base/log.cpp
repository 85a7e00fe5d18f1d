/*
 * Formats log text into one line for the log file, stderr and the console. Each entry point
 * formats into a 1024-byte buffer, compose_line adds prefix and line feed, write_line does the
 * output, and the line feed is stripped before the console gets it.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"

namespace {

constexpr size_t LINE_SIZE = 1024;

// prefix + text + line feed into a 1024-byte line; a long text is cut, the
// line feed always stays.
void compose_line(char* line, const char* prefix, const char* text)
{
  // snprintf returns the untruncated length, so n at or above LINE_SIZE means the text was cut: a
  // 2000-character text gives n 2001, and the line then ends with its line feed at index 1022.
  int n = std::snprintf(line, LINE_SIZE, "%s%s\n", prefix, text);
  if (n < 0) {
    std::snprintf(line, LINE_SIZE, "\n");
  } else if (size_t(n) >= LINE_SIZE) {
    line[LINE_SIZE - 2] = '\n';
    line[LINE_SIZE - 1] = 0;
  }
}

void strip_line_feed(char* line)
{
  size_t len = std::strlen(line);
  if (len && line[len - 1] == '\n')
    line[len - 1] = 0;
}

}  // namespace

void SYSTEM_CONTROL::write_line(const char* line)
{
  // The file is opened in append mode and closed for each line, so every line is in the file
  // before the next is written.
  if (file_logging) {
    FILE* f = std::fopen(log_file_name, "a");
    if (!f) {
      file_logging = false;
      fatal_error("%sunable to write to logfile", "CRITICAL ERROR: ");
    }
    std::fputs(line, f);
    std::fclose(f);
  }
  std::fputs(line, stderr);
}

void SYSTEM_CONTROL::log_level(int level, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vlog_level(level, format, args);
  va_end(args);
}

void SYSTEM_CONTROL::vlog_level(int level, const char* format, va_list args)
{
  char text[LINE_SIZE];
  std::vsnprintf(text, sizeof text, format, args);

  const char* prefix = "";
  // Plain and info lines are dropped while logging is disabled; errors, warnings and other levels
  // still reach the console.
  switch (unsigned(level)) {
    case 0:
    case LOG_LEVEL_INFO:
      if (!logging_enabled)
        return;
      break;
    case LOG_LEVEL_ERROR:
      prefix = "! ERROR: ";
      break;
    case LOG_LEVEL_WARNING:
      prefix = "! WARNING: ";
      break;
    default:
      break;
  }

  char line[LINE_SIZE];
  compose_line(line, prefix, text);
  if (logging_enabled)
    write_line(line);
  strip_line_feed(line);
  if (console) {
    // Errors also become the console's message, with a time of 250.
    if (unsigned(level) == LOG_LEVEL_ERROR) {
      console->set_message(line);
      console->set_message_time(250);
    }
    console->print(line);
  }
}

void SYSTEM_CONTROL::log(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vlog(format, args);
  va_end(args);
}

void SYSTEM_CONTROL::vlog(const char* format, va_list args)
{
  if (!logging_enabled)
    return;
  char text[LINE_SIZE];
  std::vsnprintf(text, sizeof text, format, args);

  char line[LINE_SIZE];
  compose_line(line, "", text);
  write_line(line);
  strip_line_feed(line);
  // Text beginning with a space goes to the file and stderr but not the console.
  if (console && text[0] != ' ')
    console->print(line);
}

void system_log_level(int level, const char* format, ...)
{
  if (!system_control)
    return;
  va_list args;
  va_start(args, format);
  system_control->vlog_level(level, format, args);
  va_end(args);
}

void system_log(const char* format, ...)
{
  if (!system_control)
    return;
  va_list args;
  va_start(args, format);
  system_control->vlog(format, args);
  va_end(args);
}
