#include "base/write_aside.h"

#include <unistd.h>

#include <cstdio>
#include <string>

WRITE_ASIDE_RESULT write_aside(const char* path, const std::function<bool(const char* temp_path)>& write)
{
  const std::string temp = std::string(path) + ".tmp";
  // unlink, not remove: a folder the user keeps under the temporary name makes
  // the write fail instead of disappearing.
  unlink(temp.c_str());
  if (!write(temp.c_str())) {
    unlink(temp.c_str());
    return WRITE_ASIDE_WRITE_FAILED;
  }
  if (std::rename(temp.c_str(), path) != 0) {
    unlink(temp.c_str());
    return WRITE_ASIDE_REPLACE_FAILED;
  }
  return WRITE_ASIDE_DONE;
}
