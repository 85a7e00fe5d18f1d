#include <gtest/gtest.h>

#include <allegro.h>

#include <cmath>

#include "base/texture.h"
#include "base/texture_sliced.h"
#include "base/trig.h"
#include "support/gfx_fixture.h"

namespace {

struct RGBA {
  int r, g, b, a;
};

RGBA texel(const TEXELS& t, int x, int y)
{
  const uint8_t* p = &t.rgba[(size_t(x) + size_t(y) * t.w) * 4];
  return RGBA{p[0], p[1], p[2], p[3]};
}

}  // namespace

class TextureTexelsTest : public GFX_HEADLESS_TEST {};

// Bitmaps without alpha: mask pixels must come out fully transparent, every
// other pixel opaque, at each depth and whatever the global depth.
TEST_F(TextureTexelsTest, MaskPixelsOfOpaqueDepthsBecomeTransparent)
{
  ASSERT_EQ(get_color_depth(), 32);
  for (int depth : {15, 16, 24}) {
    BITMAP* b = create_bitmap_ex(depth, 4, 4);
    clear_to_color(b, makecol_depth(depth, 0, 0, 255));
    putpixel(b, 1, 2, bitmap_mask_color(b));
    TEXELS t = texture_texels(b);
    ASSERT_TRUE(t.rgba) << "depth " << depth;
    ASSERT_EQ(t.w, 4);
    ASSERT_EQ(t.h, 4);
    RGBA m = texel(t, 1, 2);
    EXPECT_EQ(m.r + m.g + m.b + m.a, 0) << "depth " << depth;
    RGBA o = texel(t, 0, 0);
    EXPECT_EQ(o.a, 255) << "depth " << depth;
    EXPECT_GE(o.b, 248) << "depth " << depth;
    EXPECT_EQ(o.r, 0) << "depth " << depth;
    destroy_bitmap(b);
  }
}

// A 16-bit bitmap that is padded to a larger texture: the padding is
// transparent, never opaque magenta.
TEST_F(TextureTexelsTest, StretchedOpaqueBitmapKeepsMaskTransparent)
{
  BITMAP* b = create_bitmap_ex(16, 3, 3);
  clear_to_color(b, bitmap_mask_color(b));
  putpixel(b, 0, 0, makecol16(255, 255, 255));
  TEXELS t = texture_texels(b);
  ASSERT_TRUE(t.rgba);
  ASSERT_EQ(t.w, 4);
  int opaque = 0;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      RGBA p = texel(t, x, y);
      if (p.a == 255)
        ++opaque;
      else
        EXPECT_EQ(p.r + p.g + p.b + p.a, 0) << x << "," << y;
    }
  EXPECT_GE(opaque, 1);
  EXPECT_LE(opaque, 4);
  destroy_bitmap(b);
}

TEST_F(TextureTexelsTest, TrueColourWithAlphaKeepsItsAlphaAndItsMagenta)
{
  BITMAP* b = create_bitmap_ex(32, 2, 2);
  putpixel(b, 0, 0, makeacol32(255, 0, 255, 255));
  putpixel(b, 1, 0, makeacol32(255, 0, 255, 0));
  putpixel(b, 0, 1, makeacol32(10, 20, 30, 77));
  putpixel(b, 1, 1, makeacol32(1, 2, 3, 255));
  TEXELS t = texture_texels(b);
  ASSERT_TRUE(t.rgba);
  ASSERT_EQ(t.w, 4);  // 2 gives 4
  // Stretched 2 -> 4, each source pixel covers 2 by 2 texels.
  RGBA pink = texel(t, 0, 0);
  EXPECT_EQ(pink.r, 255);
  EXPECT_EQ(pink.g, 0);
  EXPECT_EQ(pink.b, 255);
  EXPECT_EQ(pink.a, 255);
  EXPECT_EQ(texel(t, 2, 0).a, 0);
  RGBA part = texel(t, 0, 2);
  EXPECT_EQ(part.r, 10);
  EXPECT_EQ(part.a, 77);
  destroy_bitmap(b);
}

TEST_F(TextureTexelsTest, SizesArePowersOfTwoUpTo256)
{
  struct CASE {
    int w, h, tw, th;
  } cases[] = {{100, 30, 128, 32}, {300, 300, 256, 256}, {1, 1, 2, 2}, {256, 129, 256, 256}};
  for (const CASE& c : cases) {
    BITMAP* b = create_bitmap_ex(32, c.w, c.h);
    clear_to_color(b, makeacol32(1, 2, 3, 255));
    TEXELS t = texture_texels(b);
    EXPECT_EQ(t.w, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(t.h, c.th) << c.w << "x" << c.h;
    destroy_bitmap(b);
  }
  EXPECT_FALSE(texture_texels(nullptr).rgba);
}

TEST(QuadCorners, RoundsTheAngleAndTurnsClockwise)
{
  init_trig_tables();
  // Unturned: top-right, top-left, bottom-right, bottom-left.
  QUAD_CORNERS flat = quad_corners(10, 20, 100, 30, 0);
  const float fx[4] = {110, 10, 110, 10}, fy[4] = {20, 20, 50, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(flat.x[i], fx[i]);
    EXPECT_EQ(flat.y[i], fy[i]);
  }

  struct CASE {
    float angle;
    int turned_by;
  } cases[] = {// Half a degree is added, then truncated toward zero.
               {89.6f, 90}, {0.4f, 0}, {-1.4f, 0}, {1.4f, 1}, {-90.0f, -89}, {450.0f, 90}};
  for (const CASE& c : cases) {
    QUAD_CORNERS q = quad_corners(0, 0, 40, 20, c.angle);
    // The top-left corner relative to the centre (20, 10), turned by the
    // whole angle.
    const float s = std::sin(c.turned_by * 3.141592653589793 / 180);
    const float co = std::cos(c.turned_by * 3.141592653589793 / 180);
    EXPECT_NEAR(q.x[1], 20 + (-20 * co - -10 * s), 1e-4) << c.angle;
    EXPECT_NEAR(q.y[1], 10 + (-20 * s + -10 * co), 1e-4) << c.angle;
  }

  // Angles no int can hold still give a picture, not undefined behaviour.
  QUAD_CORNERS huge = quad_corners(0, 0, 40, 20, 1e30f);
  EXPECT_TRUE(std::isfinite(huge.x[0]) && std::isfinite(huge.y[0]));
  QUAD_CORNERS nan = quad_corners(0, 0, 40, 20, std::nanf(""));
  EXPECT_EQ(nan.x[1], 0.0f);
  EXPECT_EQ(nan.y[1], 0.0f);

  // Clockwise on a y-down screen: a quarter turn takes the top-left corner
  // to the top-right of the turned box, above the centre and to its right.
  QUAD_CORNERS q = quad_corners(0, 0, 40, 20, 90);
  EXPECT_NEAR(q.x[1], 30, 1e-4);
  EXPECT_NEAR(q.y[1], -10, 1e-4);
}

TEST(SliceRects, ColumnByColumnAtMost256)
{
  std::vector<SLICE_RECT> r = slice_rects(300, 300);
  ASSERT_EQ(r.size(), 4u);
  const SLICE_RECT wanted[4] = {{0, 0, 256, 256}, {0, 256, 256, 44}, {256, 0, 44, 256}, {256, 256, 44, 44}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].x, wanted[i].x) << i;
    EXPECT_EQ(r[i].y, wanted[i].y) << i;
    EXPECT_EQ(r[i].w, wanted[i].w) << i;
    EXPECT_EQ(r[i].h, wanted[i].h) << i;
  }

  // The load screen: 4 columns of 256, 256, 256, 32; 3 rows of 256, 256, 88.
  r = slice_rects(800, 600);
  ASSERT_EQ(r.size(), 12u);
  const int widths[4] = {256, 256, 256, 32}, heights[3] = {256, 256, 88};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(r[c * 3 + row].w, widths[c]);
      EXPECT_EQ(r[c * 3 + row].h, heights[row]);
    }
  EXPECT_EQ(slice_rects(256, 512).size(), 2u);
  EXPECT_TRUE(slice_rects(0, 10).empty());
}
