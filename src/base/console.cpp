#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CONSOLE::CONSOLE() : started(false), message_time(0) { message[0] = 0; }

CONSOLE::~CONSOLE()
{
  for (LIST_NODE<char>* n = lines.first(); n; n = n->next)
    delete[] n->get_data();
  lines.clear();
}

bool CONSOLE::init(int, int)
{
  started = true;
  return true;
}

void CONSOLE::update()
{
  if (message_time > 0)
    --message_time;
}

void CONSOLE::print(const char* text)
{
  if (!started || !text)
    return;
  size_t len = std::strlen(text);
  char* line = new char[len + 1];
  std::memcpy(line, text, len + 1);
  lines.append(line);
  while (lines.get_count() > MAX_LINES) {
    LIST_NODE<char>* oldest = lines.first();
    delete[] oldest->get_data();
    lines.remove(oldest);
  }
}

void CONSOLE::printf(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print(text);
}

void CONSOLE::set_message(const char* text)
{
  std::snprintf(message, sizeof message, "%s", text ? text : "");
}

void CONSOLE::set_message_time(int ticks) { message_time = ticks; }

const char* CONSOLE::get_line(int index) const
{
  LIST_NODE<char>* n = lines.get_nth(index);
  return n ? n->get_data() : nullptr;
}
