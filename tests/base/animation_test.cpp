/*
 * Checks ANIMATION against datafiles built in memory: frame stepping by type and speed, stretching
 * to its rectangle, warnings when the named object holds no bitmap, and how long its textures
 * last. DRAW_LOG captures the drawing as quads named after their bitmaps, so a run of updates
 * reduces to a string of frame names.
 */
#include <allegro.h>

#include <memory>
#include <string>
#include <vector>

#include "base/animation.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "dfedit/dfedit.h"
#include "support/gfx_fixture.h"

namespace {

using AnimationTest = GFX_QUICK_START_TEST;

BITMAP* blank(int w, int h)
{
  BITMAP* b = create_bitmap_ex(32, w, h);
  clear_to_color(b, makeacol32(255, 255, 255, 255));
  return b;
}

DATAFILE* insert(DATAFILE* dat, DATAFILE** out, const char* name, int type, void* data, long size = 0)
{
  return dfedit_insert_object(dat, out, name, type, data, size);
}

// A datafile as a menu has it: "ANIM", a folder of four frames F00 .. F03
// with a palette among them, stepping as type and speed say; "STILL", one
// bitmap; "EMPTY", a folder without bitmaps; "PAL", a palette.
DATAFILE* menu_datafile(const char* type, const char* speed)
{
  DATAFILE* frames = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const char* name : {"F00", "F01", "F02"})
    frames = insert(frames, nullptr, name, DAT_BITMAP, blank(8, 8));
  // The palette F02B sits among the frames without being one: the count stays 4 and stepping goes
  // from F02 straight to F03.
  frames = insert(frames, nullptr, "F02B", DAT_PALETTE, dfedit_alloc(sizeof(PALETTE)), sizeof(PALETTE));
  frames = insert(frames, nullptr, "F03", DAT_BITMAP, blank(8, 8));
  DATAFILE* empty = dfedit_load_datafile(nullptr, 0, nullptr);
  // EMPTY holds only a palette, so it has no frames at all.
  empty = insert(empty, nullptr, "P", DAT_PALETTE, dfedit_alloc(sizeof(PALETTE)), sizeof(PALETTE));

  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  DATAFILE* obj = nullptr;
  dat = insert(dat, &obj, "ANIM", DAT_FILE, frames);
  dfedit_set_property(obj, DAT_ID('T', 'Y', 'P', 'E'), type);
  dfedit_set_property(obj, DAT_ID('S', 'P', 'E', 'D'), speed);
  dat = insert(dat, &obj, "EMPTY", DAT_FILE, empty);
  dfedit_set_property(obj, DAT_ID('T', 'Y', 'P', 'E'), "2");
  dfedit_set_property(obj, DAT_ID('S', 'P', 'E', 'D'), "1");
  dat = insert(dat, nullptr, "STILL", DAT_BITMAP, blank(16, 16));
  dat = insert(dat, nullptr, "PAL", DAT_PALETTE, dfedit_alloc(sizeof(PALETTE)), sizeof(PALETTE));
  return dat;
}

struct DATAFILE_DELETER {
  void operator()(DATAFILE* d) const { unload_datafile(d); }
};
using DATAFILE_PTR = std::unique_ptr<DATAFILE, DATAFILE_DELETER>;

// What the animation draws before its first update and after each of the
// next ones: the frame's name, or "-" for nothing.
std::string drawn_over(ANIMATION& a, int updates)
{
  std::string seen;
  // i runs from 0 to updates, so 10 updates give 11 names, the first drawn before any update.
  for (int i = 0; i <= updates; ++i) {
    if (i > 0)
      a.update();
    DRAW_LOG draw;
    a.draw();
    const std::vector<GFX_RECORD> q = draw.quads();
    // Only the first quad's name is kept; an empty draw shows as "-".
    seen += (i ? " " : "") + (q.empty() ? std::string("-") : q[0].name);
  }
  return seen;
}

TEST_F(AnimationTest, TypesStepTheirFramesEverySpeedTicks)
{
  // Type 1 plays F00 to F03 once and then draws nothing, and type 2 does the same backward. Types
  // 3 and 4 loop forward and backward. At speed 2 each frame shows for two draws, so type 3 is
  // back at F00 in the ninth entry, after eight updates. A speed of 0, a negative speed or a
  // missing speed holds the starting frame.
  struct CASE {
    const char* type;
    const char* speed;
    const char* seen;
  } cases[] = {
      {"1", "2", "F00 F00 F01 F01 F02 F02 F03 F03 - - -"},
      {"2", "2", "F03 F03 F02 F02 F01 F01 F00 F00 - - -"},
      {"3", "2", "F00 F00 F01 F01 F02 F02 F03 F03 F00 F00 F01"},
      {"4", "2", "F03 F03 F02 F02 F01 F01 F00 F00 F03 F03 F02"},
      {"3", "1", "F00 F01 F02 F03 F00 F01 F02 F03 F00 F01 F02"},
      // Speed 0 (or a missing one) never steps.
      {"3", "0", "F00 F00 F00 F00 F00 F00 F00 F00 F00 F00 F00"},
      {"1", "", "F00 F00 F00 F00 F00 F00 F00 F00 F00 F00 F00"},
      {"2", "-3", "F03 F03 F03 F03 F03 F03 F03 F03 F03 F03 F03"},
      // An unknown type stands still on the first frame.
      {"7", "1", "F00 F00 F00 F00 F00 F00 F00 F00 F00 F00 F00"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type + " speed " + c.speed);
    DATAFILE_PTR dat(menu_datafile(c.type, c.speed));
    ANIMATION a(dat.get(), "ANIM", 0, 0, 8, 8);
    // The palette among the frames is not counted.
    EXPECT_EQ(a.get_frame_count(), 4);
    EXPECT_EQ(drawn_over(a, 10), c.seen);
  }
}

TEST_F(AnimationTest, DrawsStretchedToItsRectangle)
{
  DATAFILE_PTR dat(menu_datafile("3", "1"));
  ANIMATION a(dat.get(), "ANIM", 10, 20, 100, 50);
  {
    DRAW_LOG draw;
    a.draw();
    ASSERT_EQ(draw.quads().size(), 1u);
    // The frame is stretched to the full 100 by 50 rectangle given at construction.
    EXPECT_EQ(describe_record(draw.quads()[0]), "quad 'F00' 10,20 100x50");
  }
  // Position and size can change after construction; a negative x is drawn as given.
  a.set_position(-5, 7);
  a.set_size(32, 16);
  ANIMATION still(dat.get(), "STILL", 1, 2, 3, 4);
  // Updating a single bitmap changes nothing: it is still drawn as one quad in its own rectangle.
  still.update();
  DRAW_LOG draw;
  a.draw();
  still.draw();
  EXPECT_EQ(describe_records(draw.quads()), (std::vector<std::string>{"quad 'F00' -5,7 32x16", "quad 'STILL' 1,2 3x4"}));
}

TEST_F(AnimationTest, WithoutBitmapsNothingIsDrawn)
{
  DATAFILE_PTR dat(menu_datafile("1", "1"));
  // Each name fails a different way; all draw nothing over four draws and leave their warning on
  // the console.
  struct CASE {
    const char* name;
    const char* warning;
  } cases[] = {
      {"NOPE", "! WARNING: ANIMATION: 'NOPE' not found"},
      // A backward type on no frames would start before the first.
      {"EMPTY", "! WARNING: ANIMATION: 'EMPTY' holds no frames"},
      {"PAL", "! WARNING: ANIMATION: 'PAL' is not a bitmap"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ANIMATION a(dat.get(), c.name, 0, 0, 8, 8);
    EXPECT_EQ(drawn_over(a, 3), "- - - -");
    EXPECT_TRUE(console_has(c.warning));
  }
  // A null datafile also draws nothing.
  ANIMATION none(nullptr, "ANIM", 0, 0, 8, 8);
  EXPECT_EQ(drawn_over(none, 1), "- -");
}

TEST_F(AnimationTest, TexturesGoWithTheAnimation)
{
  DATAFILE_PTR dat(menu_datafile("1", "1"));
  const int32_t before = gfx_control->get_texture_list()->get_count();
  {
    ANIMATION a(dat.get(), "ANIM", 0, 0, 8, 8);
    ANIMATION b(dat.get(), "STILL", 0, 0, 8, 8);
    // The five are ANIM's four frames plus STILL; the palettes add none, and destroying both
    // animations returns the count to before.
    EXPECT_EQ(gfx_control->get_texture_list()->get_count(), before + 5);
  }
  EXPECT_EQ(gfx_control->get_texture_list()->get_count(), before);
}

}  // namespace
