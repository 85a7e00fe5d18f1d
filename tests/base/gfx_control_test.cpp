#include <gtest/gtest.h>

#include "base/gfx_control.h"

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
