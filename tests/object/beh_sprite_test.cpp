/*
 * Tests SPRITE_HANDLER, which loads sprite datafiles by name from gfx/sprites, lists each file's
 * bitmaps as frames, and derives an outline of four corner points and one circle from frame 0.
 * Helpers build test datafiles with dfedit, including files with a data object and a nested file
 * sorted among the frames. The cases cover every file the data builder makes, the sharing of a
 * file that is already loaded, and names and files that give no frames. Such files are refused and
 * not cached.
 */
#include <allegro.h>

#include <cstdio>
#include <string>

#include "base/texture.h"
#include "dfedit/dfedit.h"
#include "object/sprite_handler.h"
#include "object_fixture.h"

namespace {

using BehSprites = OBJECT_SYSTEM_TEST;

// Expected frame count, and frame width and height, for one file.
struct SPRITE_FILE {
  const char* name;
  int frames, w, h;
};

// Every file the builder makes, with the frame counts and sizes the classes
// rely on.
const SPRITE_FILE builder_sprites[] = {
    {"ship1.vrn", 7, 64, 64},    {"ship2.vrn", 7, 64, 64},     {"shipdrv.vrn", 1, 16, 16},
    {"laser1.vrn", 4, 16, 8},    {"bullet.vrn", 4, 8, 8},      {"parasite.vrn", 4, 16, 16},
    {"mine.vrn", 2, 16, 16},     {"missile.vrn", 2, 16, 8},    {"lsexplo1.vrn", 8, 32, 32},
    {"b_explo1.vrn", 12, 64, 64}, {"p_explo.vrn", 1, 16, 16}, {"position.vrn", 2, 32, 32},
};

// Formats a circle as (x, y, r) so that a mismatch prints readably.
std::string circle_text(const BRS_CIRCLE& c)
{
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.r) + ")";
}

// A 32-bit bitmap of the given size, filled with magenta at zero alpha.
BITMAP* blank(int w, int h)
{
  BITMAP* b = create_bitmap_ex(32, w, h);
  clear_to_color(b, makeacol32(255, 0, 255, 0));
  return b;
}

// Saves a sprite file into the data folder: bitmaps of the given sizes
// (named F00 ...) and, when asked, a data object and a folder holding a
// bitmap among them.
void write_sprite(const std::string& path, const std::vector<std::pair<int, int>>& sizes, bool extras)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (size_t i = 0; i < sizes.size(); ++i) {
    char name[8];
    // Frames are named F00, F01 and so on: index 6 gives F06.
    std::snprintf(name, sizeof name, "F%02d", int(i));
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, blank(sizes[i].first, sizes[i].second), 0);
  }
  if (extras) {
    // Sorted between the frames by name: only the file's own bitmaps count.
    dat = dfedit_insert_object(dat, nullptr, "F03A", DAT_DATA, dfedit_alloc(4), 4);
    // A nested datafile whose own bitmap F00 must not add a frame to the outer file.
    DATAFILE* inner = dfedit_load_datafile(nullptr, 0, nullptr);
    inner = dfedit_insert_object(inner, nullptr, "F00", DAT_BITMAP, blank(4, 4), 0);
    dat = dfedit_insert_object(dat, nullptr, "F03B", DAT_FILE, inner, 0);
  }
  ASSERT_NE(dfedit_save_datafile(dat, path.c_str(), 1, 0, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);
}

TEST_F(BehSprites, EveryBuilderFileLoadsWithItsFramesAndOutline)
{
  SPRITE_HANDLER handler;
  for (const SPRITE_FILE& f : builder_sprites) {
    SCOPED_TRACE(f.name);
    SPRITE_RESOURCE* res = handler.get(f.name);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->frame_count, f.frames);
    ASSERT_EQ(int(res->frames.size()), f.frames);
    for (int i = 0; i < f.frames; ++i) {
      ASSERT_NE(res->frame(i), nullptr);
      EXPECT_EQ(res->frame(i)->get_width(), f.w);
      EXPECT_EQ(res->frame_width(i), f.w);
      EXPECT_EQ(res->frame_height(i), f.h);
      // Headless: listed, never uploaded.
      EXPECT_EQ(res->frame(i)->get_gl_id(), 0u);
    }
    // Indexes past either end give null rather than a frame.
    EXPECT_EQ(res->frame(f.frames), nullptr);
    EXPECT_EQ(res->frame(-1), nullptr);
    const int32_t corners[8] = {0, 0, f.w, 0, f.w, f.h, 0, f.h};
    EXPECT_EQ(res->point_count, 4);
    EXPECT_EQ(std::vector<int32_t>(res->points, res->points + 8), std::vector<int32_t>(corners, corners + 8));
    EXPECT_EQ(res->circle_count, 1);
    // The outline is the frame's four corners plus one circle centred in it, with half the larger
    // side as its radius: laser1.vrn at 16 by 8 gives (8, 4, 8).
    EXPECT_EQ(circle_text(res->circles[0]), circle_text({f.w / 2, f.h / 2, std::max(f.w, f.h) / 2}));
  }
  // Each of the 12 files was loaded into the handler once.
  EXPECT_EQ(handler.get_count(), 12);
}

TEST_F(BehSprites, OneFileIsLoadedOnceAndShared)
{
  SPRITE_HANDLER handler;
  SPRITE_RESOURCE* first = handler.get("bullet.vrn");
  ASSERT_NE(first, nullptr);
  // A second request returns the same resource without a new load, and the load message appears
  // once.
  EXPECT_EQ(handler.get("bullet.vrn"), first);
  EXPECT_EQ(handler.get_count(), 1);
  EXPECT_EQ(log.matching("SPRITE_HANDLER: 'bullet.vrn' loaded - 4 frames / 4 points / 1 circles").size(), 1u);
}

TEST_F(BehSprites, OnlyBitmapsAreFramesAndFrameZeroGivesTheOutline)
{
  // Seven bitmaps, the first 32 by 16 and the last 64 by 64, plus the data object and nested file
  // that sort among them.
  write_sprite(dir.file("gfx/sprites/seven.vrn"), {{32, 16}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {64, 64}}, true);
  SPRITE_HANDLER handler;
  SPRITE_RESOURCE* res = handler.get("seven.vrn");
  ASSERT_NE(res, nullptr);
  // The two extras don't count, so the frame count stays at 7.
  EXPECT_EQ(res->frame_count, 7);
  EXPECT_EQ(res->frame_width(6), 64);
  // Outline and circle follow frame 0 only: 32 by 16 gives centre (16, 8) and radius 16, not the
  // 64 by 64 of frame 6.
  EXPECT_EQ(circle_text(res->circles[0]), "(16, 8, 16)");
  EXPECT_EQ(std::vector<int32_t>(res->points, res->points + 8), (std::vector<int32_t>{0, 0, 32, 0, 32, 16, 0, 16}));
}

TEST_F(BehSprites, FilesThatGiveNoFramesAreRefusedAndAskedForAgain)
{
  // A file that holds only the data object and the nested file, with no bitmaps of its own.
  write_sprite(dir.file("gfx/sprites/empty.vrn"), {}, true);
  write_file(dir.file("gfx/sprites/garbage.vrn"), "not a datafile");
  struct CASE {
    const char* name;
    const char* warning;
  } cases[] = {
      {"nosuch.vrn", "SPRITE_HANDLER: requested resource 'nosuch.vrn' not found"},
      {"garbage.vrn", "SPRITE_HANDLER: requested resource 'garbage.vrn' not found"},
      {"empty.vrn", "SPRITE_HANDLER: resource 'empty.vrn' holds no bitmaps"},
      // Names stay inside the sprite folder.
      {"../sprites/ship1.vrn", "SPRITE_HANDLER: requested resource '../sprites/ship1.vrn' not found"},
      {"", "SPRITE_HANDLER: requested resource '' not found"},
  };
  SPRITE_HANDLER handler;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    log.mark();
    EXPECT_EQ(handler.get(c.name), nullptr);
    // Each refused name yields exactly one matching line, and that line must start with the
    // warning prefix.
    EXPECT_EQ(log.matching(c.warning).size(), 1u);
    // rfind starting at position 0 tests whether the line begins with "! WARNING".
    EXPECT_TRUE(log.matching(c.warning)[0].rfind("! WARNING", 0) == 0) << log.matching(c.warning)[0];
  }
  // Refused names leave the handler empty.
  EXPECT_EQ(handler.get_count(), 0);
  // Nothing was cached: the file that shows up later is found.
  write_sprite(dir.file("gfx/sprites/nosuch.vrn"), {{4, 4}}, false);
  EXPECT_NE(handler.get("nosuch.vrn"), nullptr);
}

}  // namespace
