#include <gtest/gtest.h>

#include <allegro.h>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "support/gfx_fixture.h"

TEST(ScissorBox, CountsRowsFromTheBottom)
{
  GFX_BOX b = scissor_box(10, 20, 110, 220, 600);
  EXPECT_EQ(b.x, 10);
  EXPECT_EQ(b.y, 380);
  EXPECT_EQ(b.w, 100);
  EXPECT_EQ(b.h, 200);
}

TEST(FpsWindow, SixtyOneTicksCloseTheWindow)
{
  int32_t frames = 0, fps = 0;
  // A first flip more than 60 ticks after the start closes the window at once.
  EXPECT_TRUE(fps_window_step(61, frames, fps));
  EXPECT_EQ(fps, 1);
  EXPECT_EQ(frames, 0);

  // 30 frames inside the window, the window closes on the 31st.
  for (int i = 0; i < 30; ++i)
    EXPECT_FALSE(fps_window_step(i * 2, frames, fps));
  EXPECT_EQ(fps, 1);
  EXPECT_FALSE(fps_window_step(60, frames, fps));
  EXPECT_TRUE(fps_window_step(61, frames, fps));
  EXPECT_EQ(fps, 32);
}

class GfxHeadlessTest : public GFX_HEADLESS_TEST {
 protected:
  void TearDown() override
  {
    delete gfx_control;
    gfx_control = nullptr;
    quick_start = 0;
    GFX_HEADLESS_TEST::TearDown();
  }
};

// The dedicated server sets no mode and makes no GL call, yet keeps every
// texture and font listed.
TEST_F(GfxHeadlessTest, DedicatedServerSetsNoModeAndUploadsNothing)
{
  quick_start = 1;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
  ASSERT_NE(default_font, nullptr);
  EXPECT_TRUE(gfx_control->set_resolution(800, 600, false));
  EXPECT_EQ(screen_width, -1);
  EXPECT_EQ(screen_height, -1);

  BITMAP* b = create_bitmap_ex(32, 8, 8);
  TEXTURE* t = gfx_control->create_texture(b, "t");
  ASSERT_NE(t, nullptr);
  gfx_control->upload_textures();
  EXPECT_EQ(t->get_gl_id(), 0u);
  EXPECT_EQ(default_font->get_gl_id(), 0u);
  EXPECT_EQ(gfx_control->get_texture_list()->get_count(), 2);

  gfx_control->delete_texture(t);
  gfx_control->delete_texture(nullptr);
  EXPECT_EQ(gfx_control->get_texture_list()->get_count(), 1);
  destroy_bitmap(b);
}

// Drawing reaches a display, or a recorder with or without one; GL only the
// display no recorder stands in front of.
TEST_F(GfxHeadlessTest, DrawingReachesADisplayOrARecorderAndGlOnlyAnUnrecordedDisplay)
{
  struct NO_RECORDS : GFX_RECORDER {
    void record(const GFX_RECORD&) override {}
  } listening;
  struct CASE {
    const char* name;
    bool control, dedicated, recorded;
    bool draws, uses_gl;
  };
  const CASE cases[] = {
      {"window", true, false, false, true, true},
      {"window, recorded", true, false, true, true, false},
      {"dedicated server", true, true, false, false, false},
      {"dedicated server, recorded", true, true, true, true, false},
      {"no graphics control", false, false, true, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    gfx_control = c.control ? new GFX_CONTROL : nullptr;
    quick_start = c.dedicated;
    gfx_set_recorder(c.recorded ? &listening : nullptr);
    EXPECT_EQ(gfx_draws(), c.draws);
    EXPECT_EQ(gfx_uses_gl(), c.uses_gl);
    gfx_set_recorder(nullptr);
    delete gfx_control;
    gfx_control = nullptr;
  }
}

// The main module frees the font it made before the control goes.
TEST_F(GfxHeadlessTest, ShutdownWithoutDefaultFont)
{
  quick_start = 1;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
  gfx_control->delete_font(default_font);
  default_font = nullptr;
  gfx_control->shutdown();
  EXPECT_FALSE(gfx_control->is_started());
  EXPECT_EQ(default_font, nullptr);
}
