/*
 * Computes a file's CRC-32 by reading it in 64 KiB blocks through zlib's crc32. Reads interrupted
 * by a signal are retried. It returns 0 when the file can't be opened as a regular file or a read
 * fails.
 */
#include "game/file_crc.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include "base/system_control.h"
#include "platform/regular_file.h"

uint32_t file_crc32(const char* path)
{
  const int fd = platform_open_regular(path);
  if (fd < 0) return 0;

  uLong crc = crc32(0L, Z_NULL, 0);
  unsigned char block[65536];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      system_log_level(LOG_LEVEL_ERROR, "file_crc32: unable to read '%s'", path);
      close(fd);
      return 0;
    }
    crc = crc32(crc, block, uInt(got));
  }
  close(fd);
  return uint32_t(crc);
}
