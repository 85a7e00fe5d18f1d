#include "game/file_crc.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(CrcFile, CheckValueAndLargeFile)
{
  TEMP_DIR dir;
  write_file("check", "123456789");
  EXPECT_EQ(file_crc32("check"), 0xCBF43926u);

  // Longer than one read block, so the blocks must chain.
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); i++) big[i] = char(i * 31 + i / 7);
  write_file("big", big);
  EXPECT_EQ(file_crc32("big"), 0x1B6A7C1Cu);
}

// Each answers 0 at once; a FIFO or a device that were read would block or
// never end.
TEST(CrcFile, NothingToReadGivesZero)
{
  TEMP_DIR dir;
  write_file("empty", "");
  ASSERT_EQ(mkdir("folder", 0700), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  for (const char* path : {"empty", "missing", "folder", "fifo", "/dev/zero", "/dev/null", ""}) {
    EXPECT_EQ(file_crc32(path), 0u) << path;
  }
  EXPECT_EQ(file_crc32(nullptr), 0u);
}

}  // namespace
