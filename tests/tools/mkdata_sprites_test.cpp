/*
 * Checks the sprite datafiles under gfx/sprites in the test data set. Each file is loaded with
 * Allegro, and its frames are checked for name, count, size, 32-bit depth and alpha. The two ship
 * files are also measured frame by frame through view(). gen_sprites is run twice into separate
 * temporary folders to compare bytes, and once where "gfx" is a plain file to see it fail. The
 * contact sheet is written from the test data and read back to check its size.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mkdata/contact_sheet.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// Declared here so the tests can call the sprite generator directly with an MKDATA output folder.
bool gen_sprites(const MKDATA& out);

namespace {

class MkdataSprites : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. COLORCONV_NONE keeps each loaded bitmap at the depth and
  // alpha it was stored with, which the depth and alpha checks below rely on.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(platform_start_allegro(true), 0);
    set_color_depth(32);
    set_color_conversion(COLORCONV_NONE);
  }
};

// What one sprite file must hold: its number of frames, and the size that every frame shares.
struct SPRITE {
  const char* file;
  int frames, w, h;
};

// The sprite files the builder writes. EveryBuildDrawsTheSameBytes uses the same list to choose
// which files to compare.
const SPRITE sprites[] = {
    {"ship1.vrn", 7, 64, 64},    {"ship2.vrn", 7, 64, 64},     {"shipdrv.vrn", 1, 16, 16},
    {"laser1.vrn", 4, 16, 8},    {"bullet.vrn", 4, 8, 8},      {"parasite.vrn", 4, 16, 16},
    {"mine.vrn", 2, 16, 16},     {"missile.vrn", 2, 16, 8},    {"lsexplo1.vrn", 8, 32, 32},
    {"b_explo1.vrn", 12, 64, 64}, {"p_explo.vrn", 1, 16, 16}, {"position.vrn", 2, 32, 32},
};

std::string sprite_path(const char* file) { return test_data_dir() + "/gfx/sprites/" + file; }

// Frames must come in order as F00, F01, and so on. The walk stops at the DAT_END marker, and its
// count must then equal the table's frame count.
TEST_F(MkdataSprites, EveryFileHoldsItsFramesAsSeeThroughBitmaps)
{
  for (const SPRITE& s : sprites) {
    SCOPED_TRACE(s.file);
    DATAFILE* dat = load_datafile(sprite_path(s.file).c_str());
    ASSERT_NE(dat, nullptr);
    int n = 0;
    for (DATAFILE* obj = dat; obj->type != DAT_END; ++obj, ++n) {
      char name[8];
      // Builds the expected name of frame n; for example, n = 7 gives "F07".
      std::snprintf(name, sizeof name, "F%02d", n);
      EXPECT_STREQ(get_datafile_property(obj, DAT_NAME), name);
      ASSERT_EQ(obj->type, DAT_BITMAP);
      BITMAP* b = static_cast<BITMAP*>(obj->dat);
      EXPECT_EQ(bitmap_color_depth(b), 32);
      EXPECT_EQ(b->w, s.w);
      EXPECT_EQ(b->h, s.h);
      // Real alpha: something shows, the corners don't, and what doesn't is
      // transparent magenta.
      int shown = 0;
      for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x) {
          const int p = getpixel(b, x, y);
          // A pixel counts as shown only from alpha 32 up, so faint edge pixels alone can't
          // satisfy the check after the loop.
          shown += geta32(p) >= 32;
          // A fully clear pixel must still carry the magenta key colour. The alpha byte is masked
          // off both sides before comparing, so only RGB is tested.
          if (geta32(p) == 0) {
            ASSERT_EQ(p & 0xFFFFFF, makecol32(255, 0, 255) & 0xFFFFFF) << x << "," << y;
          }
        }
      EXPECT_GT(shown, 0) << n;
      // The top-left corner must be fully clear in every frame.
      EXPECT_EQ(geta32(getpixel(b, 0, 0)), 0) << n;
    }
    EXPECT_EQ(n, s.frames);
    unload_datafile(dat);
  }
}

// The mean brightness of the ship's opaque pixels above and below its
// middle row, and how many rows it covers.
struct SHIP_VIEW {
  double upper, lower;
  int rows;
};

// Skips pixels below alpha 200, so soft edges don't widen the span or dim the means. Brightness is
// r+g+b, from 0 to 765. The middle pair of rows is skipped (rows 31 and 32 of a 64-high frame), so
// a level ship's centre line weighs on neither half. Those rows still count toward the span.
SHIP_VIEW view(BITMAP* b)
{
  double sum[2] = {}, count[2] = {};
  // top starts past the last row and bottom before the first, so the first opaque pixel sets both.
  int top = b->h, bottom = -1;
  for (int y = 0; y < b->h; ++y)
    for (int x = 0; x < b->w; ++x) {
      const int p = getpixel(b, x, y);
      if (geta32(p) < 200)
        continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      if (y == b->h / 2 || y == b->h / 2 - 1)
        continue;
      const int half = y < b->h / 2 ? 0 : 1;
      sum[half] += getr32(p) + getg32(p) + getb32(p);
      count[half] += 1;
    }
  // rows is the opaque span, inclusive; opaque pixels on rows 10 to 53 give 44.
  return {sum[0] / count[0], sum[1] / count[1], bottom - top + 1};
}

// Frame 3 is level, and rolling the ship toward 0 or 6 shows less of it vertically.
TEST_F(MkdataSprites, ShipsBankFromHardLeftToHardRight)
{
  for (const char* file : {"ship1.vrn", "ship2.vrn"}) {
    SCOPED_TRACE(file);
    DATAFILE* dat = load_datafile(sprite_path(file).c_str());
    ASSERT_NE(dat, nullptr);
    std::vector<SHIP_VIEW> frames;
    // Takes the first seven objects in file order, which the previous test checks are F00 to F06.
    for (int i = 0; i < 7; ++i)
      frames.push_back(view(static_cast<BITMAP*>(dat[i].dat)));
    // Level in the middle, the span narrowing as the roll grows.
    EXPECT_GT(frames[3].rows, frames[1].rows);
    EXPECT_GT(frames[1].rows, frames[0].rows);
    EXPECT_GT(frames[3].rows, frames[5].rows);
    EXPECT_GT(frames[5].rows, frames[6].rows);
    // Frame 0 lowers the wing on top (-y), frame 6 the one below: the lowered
    // side is the darker one.
    EXPECT_LT(frames[0].upper, frames[0].lower);
    EXPECT_GT(frames[6].upper, frames[6].lower);
    unload_datafile(dat);
  }
}

// Two builds into separate folders are compared file by file, so anything that varies between runs
// in a sprite's bytes fails here.
TEST_F(MkdataSprites, EveryBuildDrawsTheSameBytes)
{
  TEMP_DIR a, b;
  ASSERT_TRUE(gen_sprites(MKDATA(a.path())));
  ASSERT_TRUE(gen_sprites(MKDATA(b.path())));
  for (const SPRITE& s : sprites) {
    const std::string first = read_file(a.file(std::string("gfx/sprites/") + s.file));
    // Two missing or empty files would compare equal, so each one must also hold something.
    EXPECT_FALSE(first.empty()) << s.file;
    EXPECT_EQ(first, read_file(b.file(std::string("gfx/sprites/") + s.file))) << s.file;
  }
}

TEST_F(MkdataSprites, TheContactSheetShowsEveryFrame)
{
  TEMP_DIR temp;
  ASSERT_TRUE(write_contact_sheet(test_data_dir(), temp.file("sheet.bmp")));
  BITMAP* sheet = load_bitmap(temp.file("sheet.bmp").c_str(), nullptr);
  ASSERT_NE(sheet, nullptr);
  // The widest row: the fireball's twelve frames at twice their size.
  EXPECT_GE(sheet->w, 12 * 64 * 2);
  // Each row is at least 16 pixels high, and the sprite folder holds twelve files.
  EXPECT_GE(sheet->h, 12 * 16);
  destroy_bitmap(sheet);

  // A folder with no gfx/sprites inside must fail and leave no picture behind.
  EXPECT_FALSE(write_contact_sheet(temp.path(), temp.file("none.bmp")));
  EXPECT_FALSE(file_exists(temp.file("none.bmp")));
}

// A plain file named gfx stands where the sprite folder would have to be made.
TEST_F(MkdataSprites, FailWithoutLeakingWhenTheFolderCantBeMade)
{
  TEMP_DIR temp;
  write_file(temp.file("gfx"), "not a folder");
  EXPECT_FALSE(gen_sprites(MKDATA(temp.path())));
}

}  // namespace
