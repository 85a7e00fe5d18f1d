/*
 * Tests the tileset file list that tsm_scan_files builds from the fixture's gfx/tileset folder:
 * which names make it in, in what order, and how many are kept.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/editor_tileset_files.h"
#include "gui_driver.h"
#include "support/temp_dir.h"

namespace {

class TilesetFilesTest : public GUI_DRIVER_TEST {
 protected:
  // The scanned list lives outside the fixture, so it is cleared before the next test can see it.
  void TearDown() override
  {
    tsm_clear_files();
    GUI_DRIVER_TEST::TearDown();
  }

  std::string folder() const { return dir.file("gfx/tileset"); }
  void put(const std::string& name) { write_file(folder() + "/" + name, "x"); }

  std::vector<std::string> listed() const
  {
    std::vector<std::string> names;
    int32_t count = -1;
    // Reads items until a null name ends the list. Each call also reports the count, which must
    // equal the number of names read.
    for (int32_t i = 0; const char* name = tsm_files_item(i, &count); ++i)
      names.push_back(name);
    EXPECT_EQ(count, int32_t(names.size()));
    return names;
  }
};

}  // namespace

// Only regular, visible files whose names end exactly in ".vrn", sorted byte
// by byte; a name longer than a set's is left out and said so.
TEST_F(TilesetFilesTest, ListsVisibleSetFilesSortedByteByByte)
{
  const std::string long_name = std::string(66, 'L') + ".vrn";
  ASSERT_EQ(long_name.size(), 70u);
  // The folder starts with these two sets; removing them leaves only the names this test puts
  // there.
  for (const char* name : {"metal.vrn", "rock.vrn"})
    ASSERT_EQ(std::remove((folder() + "/" + name).c_str()), 0);
  for (const std::string& name : {std::string("b.vrn"), std::string("a.vrn"), std::string("C.vrn"),
                                  std::string("x.VRN"), std::string(".hidden.vrn"), long_name})
    put(name);
  ASSERT_EQ(mkdir((folder() + "/folder.vrn").c_str(), 0755), 0);

  tsm_scan_files();
  // Byte order puts "C" (0x43) before "a" (0x61). x.VRN, the hidden file, the folder and the
  // 70-character name are all absent.
  EXPECT_EQ(listed(), std::vector<std::string>({"C.vrn", "a.vrn", "b.vrn"}));
  EXPECT_EQ(tsm_get_file(-1), nullptr);
  EXPECT_EQ(tsm_get_file(3), nullptr);
  int warnings = 0;
  for (const std::string& line : console_lines())
    warnings += line.find(long_name) != std::string::npos;
  EXPECT_EQ(warnings, 1);

  tsm_clear_files();
  EXPECT_TRUE(listed().empty());
}

TEST_F(TilesetFilesTest, KeepsTheFirst512FilesFound)
{
  for (int i = 0; i < TSM_MAX_FILES + 8; ++i)
    put("set" + std::to_string(i) + ".vrn");
  tsm_scan_files();
  EXPECT_EQ(tsm_file_count(), TSM_MAX_FILES);
  EXPECT_EQ(listed().size(), size_t(TSM_MAX_FILES));
}
