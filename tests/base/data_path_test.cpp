/*
 * Tests data_path, which writes the global data_dir, a folder and an optional name joined by
 * slashes into a caller's buffer, and is_bare_name, which the cases show rejecting null, empty,
 * dot entries, separators and control characters. The fixture copies data_dir before each test and
 * restores it afterwards, so the path set here does not leak into other tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/data_path.h"
#include "base/system.h"

namespace {

class DataPathTest : public testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved, data_dir, sizeof saved); }
  void TearDown() override { std::memcpy(data_dir, saved, sizeof saved); }
  char saved[sizeof data_dir];
};

}  // namespace

TEST_F(DataPathTest, JoinsTheDataDirectoryFolderAndNameOrLeavesNothing)
{
  std::snprintf(data_dir, sizeof data_dir, "%s", "./data");
  const std::string whole = "./data/gfx/main.vrn";  // 19 characters
  struct CASE {
    size_t size;
    bool ok;
  };
  // The joined path is 19 characters, so a size of 20 fits it with its terminator, while 19 or 1
  // fails and must leave an empty string.
  const CASE cases[] = {{64, true}, {whole.size() + 1, true}, {whole.size(), false}, {1, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    char out[64];
    // Filling with 'x' makes any byte the call fails to write show up in the comparison.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(data_path(out, c.size, "gfx", "main.vrn"), c.ok);
    EXPECT_EQ(std::string(out), c.ok ? whole : "");
  }
  char folder[64];
  EXPECT_TRUE(data_path(folder, sizeof folder, "music", nullptr));
  EXPECT_STREQ(folder, "./data/music");

  char none[1] = {'x'};
  // A size of zero fails without touching even the first byte.
  EXPECT_FALSE(data_path(none, 0, "gfx", "main.vrn"));
  EXPECT_EQ(none[0], 'x');
}

TEST(IsBareName, AcceptsOnlyNamesThatStayInTheirFolder)
{
  struct CASE {
    const char* name;
    bool bare;
  };
  const CASE cases[] = {
      {"level1.vrm", true}, {"..hidden", true}, {"a.b.c", true}, {"x", true},
      {nullptr, false},     {"", false},        {".", false},    {"..", false},
      {"../x", false},      {"maps/x", false},  {"/etc", false}, {"a\\b", false},
      {"a\nb", false},      {"a\tb", false},    {"\x7f", false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(is_bare_name(c.name), c.bare);
  }
}
