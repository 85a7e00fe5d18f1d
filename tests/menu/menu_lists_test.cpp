/*
 * Tests the lists the menu's forms show: the scan of the maps folder with its row callback, the
 * lookup of a stored map, and the four fixed speed rows. Both row callbacks return the text for an
 * index, return null past the end, and write the row count through the pointer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/menu_lists.h"
#include "menu_fixture.h"
#include "support/temp_dir.h"

namespace {

using MenuListsTest = MENU_HEADLESS_TEST;

// Reads rows until the callback returns null. count starts at -1, so the check below also shows
// that the callback wrote it.
std::vector<std::string> map_rows()
{
  std::vector<std::string> rows;
  int32_t count = -1;
  for (int32_t i = 0; const char* text = menu_maplist_item(i, &count); ++i)
    rows.push_back(text);
  EXPECT_EQ(count, int32_t(rows.size()));
  return rows;
}

// Only ordinary files named *.vrm, by name without regard to case; a name
// the settings can't hold is left out, never cut, and said so.
TEST_F(MenuListsTest, TheMapScanListsMapFilesSortedAndLeavesOutLongNames)
{
  std::filesystem::remove_all("maps");
  // A folder named like a map, which the scan must skip.
  std::filesystem::create_directories("maps/folder.vrm");
  // With ".vrm" these make names of 31 and 32 characters, one each side of the limit.
  const std::string name31(27, 'l'), name32(28, 'x');
  const std::vector<std::string> files = {"b.vrm", "Arena.vrm",  "c.vrm",          "x.txt",
                                         "C.VRM", ".hidden.vrm", name31 + ".vrm", name32 + ".vrm"};
  for (const std::string& file : files)
    write_file("maps/" + file, "level");

  menu_scan_maps();
  const std::vector<std::string> expected = {"Arena.vrm", "b.vrm", "c.vrm", name31 + ".vrm"};
  EXPECT_EQ(map_rows(), expected);
  EXPECT_TRUE(console_has("! WARNING: menu: map file name longer than 31 characters left out: " + name32 + ".vrm"));

  // The index is the row in the sorted list: Arena, b, c.
  EXPECT_EQ(menu_find_map("c.vrm"), 2);
  EXPECT_EQ(menu_find_map("C.vrm"), -1) << "the stored map must match exactly";
  EXPECT_EQ(menu_find_map(""), -1);

  // A scan starts afresh.
  std::filesystem::remove("maps/b.vrm");
  menu_scan_maps();
  EXPECT_EQ(map_rows().size(), 3u);
  std::filesystem::remove_all("maps");
  menu_scan_maps();
  EXPECT_TRUE(map_rows().empty());
}

TEST(MenuLists, SpeedRowsAreTheFourNetspeeds)
{
  int32_t count = 0;
  const std::vector<std::string> expected = {"LAN", "CABLE/DSL", "ISDN", "MODEM"};
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(menu_speed_item(i, &count), expected[size_t(i)]);
  EXPECT_EQ(count, 4);
  // Indices past either end give null.
  EXPECT_EQ(menu_speed_item(4, &count), nullptr);
  EXPECT_EQ(menu_speed_item(-1, &count), nullptr);
}

}  // namespace
