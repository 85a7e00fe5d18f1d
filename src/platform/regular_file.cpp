/*
 * Opens a path only when both its name and the opened descriptor are regular files.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int platform_open_regular(const char* path)
{
  struct stat st;
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

FILE* platform_fopen_regular(const char* path)
{
  const int fd = platform_open_regular(path);
  if (fd < 0)
    return nullptr;
  FILE* f = fdopen(fd, "rb");
  // Once fdopen succeeds, fclose owns the descriptor; on failure it is closed here.
  if (!f)
    close(fd);
  return f;
}
