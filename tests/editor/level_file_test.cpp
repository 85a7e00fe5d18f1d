#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "editor/editor_level_file.h"
#include "support/temp_dir.h"

// What Save as makes of the selector's answer: the level extension always,
// and no name that couldn't be opened again.
TEST(LevelFileName, ChoicesAndTheFilesTheyName)
{
  TEMP_DIR dir;
  ASSERT_EQ(mkdir(dir.file("maps").c_str(), 0755), 0);
  const std::string maps = dir.file("maps");
  struct ROW {
    std::string chosen;
    std::string named;  // empty: refused
  };
  const std::string long_base = maps + "/" + std::string(LEVEL_PATH_MAX - maps.size() - 5, 'n');
  const ROW rows[] = {
      {maps + "/x", maps + "/x.vrm"},
      {maps + "/x.txt", maps + "/x.vrm"},
      {maps + "/x.vrm", maps + "/x.vrm"},
      {maps + "/my.level.v1", maps + "/my.level.vrm"},
      {maps + "/*.vrm", ""},
      {maps + "/a?.vrm", ""},
      {maps + "/", ""},
      {maps, ""},
      {maps + "/.vrm", ""},
      {maps + "/.hidden", ""},
      {"", ""},
      {long_base, long_base + ".vrm"},
      {long_base + "n", ""},
      {maps + "/" + std::string(250, 'y'), ""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.chosen);
    char out[256] = "junk";
    EXPECT_EQ(level_file_name(row.chosen.c_str(), out, sizeof out), !row.named.empty());
    EXPECT_EQ(std::string(out), row.named);
  }
}

// A writer that fails leaves the file as it was and no side file; one that
// works replaces it; a stale side file never stands in the way.
TEST(LevelFileWrite, TheOldFileSurvivesAFailedWrite)
{
  TEMP_DIR dir;
  const std::string path = dir.file("rt.vrm");
  const std::string side = path + ".tmp";
  write_file(path, "old level");

  std::string written_to;
  EXPECT_FALSE(write_level_file(path.c_str(), [&](const char* to) {
    written_to = to;
    write_file(to, "half");
    return false;
  }));
  EXPECT_EQ(written_to, side);
  EXPECT_EQ(read_file(path), "old level");
  EXPECT_FALSE(file_exists(side));

  write_file(side, "stale");
  EXPECT_TRUE(write_level_file(path.c_str(), [&](const char* to) {
    EXPECT_FALSE(file_exists(to)) << "the stale side file is gone before writing";
    write_file(to, "new level");
    return true;
  }));
  EXPECT_EQ(read_file(path), "new level");
  EXPECT_FALSE(file_exists(side));

  // The side file can't take the file's place: a folder sits under its name.
  const std::string folder = dir.file("folder.vrm");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  write_file(folder + "/inside", "x");
  EXPECT_FALSE(write_level_file(folder.c_str(), [](const char* to) {
    write_file(to, "level");
    return true;
  }));
  EXPECT_FALSE(file_exists(folder + ".tmp"));
  EXPECT_EQ(read_file(folder + "/inside"), "x");

  // Into a missing folder nothing is written at all.
  EXPECT_FALSE(write_level_file(dir.file("missing/rt.vrm").c_str(), [](const char* to) {
    FILE* f = std::fopen(to, "wb");
    if (f)
      std::fclose(f);
    return f != nullptr;
  }));
  EXPECT_FALSE(file_exists(dir.file("missing")));
}
