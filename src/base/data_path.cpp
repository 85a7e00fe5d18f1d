/*
 * Builds paths under data_dir and tells whether a name is a single path component with no
 * separators or control characters.
 */
#include "base/data_path.h"

#include <cstdio>
#include <cstring>

#include "base/system.h"

bool data_path(char* out, size_t size, const char* folder, const char* name)
{
  if (!out || size == 0)
    return false;
  const char* dir = folder ? folder : "";
  int n = name ? std::snprintf(out, size, "%s/%s/%s", data_dir, dir, name)
               : std::snprintf(out, size, "%s/%s", data_dir, dir);
  // An error or a truncated result empties out, so callers never use a partial path.
  if (n < 0 || size_t(n) >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool is_bare_name(const char* name)
{
  // "." and ".." are refused because each would name a directory rather than a file inside it.
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7F)
      return false;
  return true;
}
