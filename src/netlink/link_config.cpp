#include <cctype>
#include <cstdlib>
#include <cstring>

#include "netlink/link_internal.h"

namespace {
enum { LINE_SIZE = 1024 };  // 1023 characters and the zero

// One line into buf without its line end; a line too long for buf is read
// to its end and reported as skipped, so its tail can't pass for a line.
enum LINE_RESULT { LINE_OK, LINE_SKIPPED, LINE_EOF };

LINE_RESULT read_line(FILE* f, char* buf)
{
  if (!std::fgets(buf, LINE_SIZE, f))
    return LINE_EOF;
  size_t n = std::strlen(buf);
  if (n > 0 && buf[n - 1] == '\n') {
    buf[--n] = 0;
  } else {
    // A full buffer stops fgets before it sees what follows: a line of
    // exactly the longest length is whole when its end comes next.
    int c = std::fgetc(f);
    if (c != '\n' && c != EOF) {
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
      return LINE_SKIPPED;
    }
  }
  if (n > 0 && buf[n - 1] == '\r')
    buf[--n] = 0;
  return LINE_OK;
}

char* trim(char* s)
{
  while (*s && std::isspace(static_cast<unsigned char>(*s)))
    s++;
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1])))
    s[--n] = 0;
  return s;
}
}  // namespace

bool link_config_section(FILE* file, const char* section,
                         void (*pair)(const char* key, const char* value, void* context), void* context)
{
  if (!file || !section)
    return false;
  std::rewind(file);
  char buf[LINE_SIZE];
  char header[LINE_SIZE];
  if (std::strlen(section) + 3 > sizeof header)
    return false;
  header[0] = '[';
  std::strcpy(header + 1, section);
  std::strcat(header, "]");

  LINE_RESULT r;
  bool found = false;
  while ((r = read_line(file, buf)) != LINE_EOF) {
    if (r == LINE_OK && std::strcmp(buf, header) == 0) {
      found = true;
      break;
    }
  }
  if (!found)
    return false;
  while ((r = read_line(file, buf)) != LINE_EOF) {
    if (r == LINE_SKIPPED)
      continue;
    if (buf[0] == '[')
      break;
    if (buf[0] == '#')
      continue;
    char* eq = std::strchr(buf, '=');
    if (!eq)
      continue;
    *eq = 0;
    if (pair)
      pair(trim(buf), trim(eq + 1), context);
  }
  return true;
}

bool link_config_flag(const char* value)
{
  if (!value)
    return false;
  if (value[0] == 'y' || value[0] == 'Y')
    return true;
  return std::strtol(value, nullptr, 10) != 0;
}
