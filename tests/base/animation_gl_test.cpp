/*
 * Draws an animation on a GL context and reads the screen back. A single green 8 by 8 frame, drawn
 * into a 64 by 32 rectangle at 300,300, must light exactly that rectangle and nothing just below
 * it.
 */
#include <allegro.h>

#include "base/animation.h"
#include "dfedit/dfedit.h"
#include "support/gfx_fixture.h"

namespace {

using AnimationGlTest = GFX_GL_TEST;

TEST_F(AnimationGlTest, DrawsItsFrameStretched)
{
  BITMAP* green = create_bitmap_ex(32, 8, 8);
  clear_to_color(green, makeacol32(0, 255, 0, 255));
  DATAFILE* frames = dfedit_load_datafile(nullptr, 0, nullptr);
  frames = dfedit_insert_object(frames, nullptr, "F00", DAT_BITMAP, green, 0);
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  DATAFILE* obj = nullptr;
  dat = dfedit_insert_object(dat, &obj, "ANIM", DAT_FILE, frames, 0);
  dfedit_set_property(obj, DAT_ID('T', 'Y', 'P', 'E'), "3");
  dfedit_set_property(obj, DAT_ID('S', 'P', 'E', 'D'), "1");
  {
    ANIMATION a(dat, "ANIM", 300, 300, 64, 32);
    a.draw();
    EXPECT_EQ(lit_pixels(read_rgb(300, 300, 64, 32)), 64 * 32);
    EXPECT_EQ(pixel(330, 315), 0x00FF00u);
    EXPECT_EQ(lit_pixels(read_rgb(300, 340, 64, 32)), 0);
  }
  unload_datafile(dat);
}

}  // namespace
