/*
 * Tests helpers that need no GL context: power-of-two texture sizes, trig tables that wrap any
 * angle, the alpha steps of mask_tile, the TGA writer, and the search for the next screenshot
 * name.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <string>

#include "base/mask_tile.h"
#include "base/screenshot.h"
#include "base/texture.h"
#include "base/trig.h"
#include "support/gfx_fixture.h"
#include "support/temp_dir.h"

TEST(Pow2TextureSize, RoundsUpToPowerOfTwoWithinLimits)
{
  struct CASE {
    int n, size;
  } cases[] = {{-3, 4},  {0, 1},    {1, 2},    {2, 4},   {4, 4},     {5, 8},      {100, 128},
               {128, 128}, {129, 256}, {256, 256}, {1000, 256}, {INT_MIN, 256}, {INT_MAX, 256}};
  // Each row pins one input. Anything over 256, and INT_MIN as well, gives 256: for example 1000
  // gives 256 and 129 gives 256.
  for (const CASE& c : cases)
    EXPECT_EQ(pow2_texture_size(c.n), c.size) << "n = " << c.n;
}

TEST(TrigTables, WrapAnyWholeAngle)
{
  // The tables must be filled before sin_deg or cos_deg is called.
  init_trig_tables();
  EXPECT_EQ(sin_deg(450), sin_deg(90));
  EXPECT_EQ(cos_deg(-90), cos_deg(270));
  EXPECT_EQ(sin_deg(-360 * 1000 + 30), sin_deg(30));
  EXPECT_FLOAT_EQ(sin_deg(90), 1.0f);
  EXPECT_FLOAT_EQ(cos_deg(180), -1.0f);
  EXPECT_EQ(sin_deg(0), 0.0f);
  // Angles from files and peers: the extremes take no loop and stay in range.
  EXPECT_EQ(sin_deg(INT_MAX), sin_deg(INT_MAX % 360));
  EXPECT_EQ(cos_deg(INT_MIN), cos_deg(((INT_MIN % 360) + 360) % 360));
  EXPECT_FLOAT_EQ(vec_length(3, 4), 5.0f);
}

class MaskTileTest : public GFX_HEADLESS_TEST {};

// One mask value on a tile of a known colour gives one result texel.
TEST_F(MaskTileTest, AlphaStepsAndDarkening)
{
  // Below 100 the alpha is 0 and the colour is kept. From 100 up, alpha equals m and each channel
  // loses 255 - m with a floor of 0. For example, m = 100 gives 200 - 155 = 45 and 150 - 155
  // becomes 0.
  struct CASE {
    int m;
    int r, g, b, a;
  } cases[] = {
      {0, 200, 150, 100, 0},   {99, 200, 150, 100, 0},  {100, 45, 0, 0, 100},
      {200, 145, 95, 45, 200}, {254, 199, 149, 99, 254}, {255, 200, 150, 100, 255},
  };
  for (int depth : {16, 32}) {
    BITMAP* tile = create_bitmap_ex(depth, 2, 1);
    BITMAP* mask = create_bitmap_ex(8, 2, 1);
    for (const CASE& c : cases) {
      clear_to_color(tile, makecol_depth(depth, 200, 150, 100));
      putpixel(mask, 0, 0, c.m);
      // Pixel 1 stays fully opaque, so only pixel 0 varies between the cases.
      putpixel(mask, 1, 0, 255);
      BITMAP* out = mask_tile(tile, mask);
      ASSERT_NE(out, nullptr);
      // The result is 32-bit for both source depths.
      EXPECT_EQ(bitmap_color_depth(out), 32);
      int p = getpixel(out, 0, 0);
      int r = getr32(p), g = getg32(p), b = getb32(p), a = geta32(p);
      if (depth == 32) {
        EXPECT_EQ(r, c.r) << "m = " << c.m;
        EXPECT_EQ(g, c.g) << "m = " << c.m;
        EXPECT_EQ(b, c.b) << "m = " << c.m;
      } else {
        // 16-bit colours lose their low bits; the steps still apply.
        EXPECT_NEAR(r, c.r, 8) << "m = " << c.m;
        EXPECT_NEAR(g, c.g, 4) << "m = " << c.m;
        EXPECT_NEAR(b, c.b, 8) << "m = " << c.m;
      }
      EXPECT_EQ(a, c.a) << "m = " << c.m << " depth " << depth;
      destroy_bitmap(out);
    }
    destroy_bitmap(tile);
    destroy_bitmap(mask);
  }
}

TEST_F(MaskTileTest, RefusesMismatchedSizesAndNonByteMasks)
{
  BITMAP* tile = create_bitmap_ex(32, 4, 4);
  BITMAP* small = create_bitmap_ex(8, 4, 3);
  BITMAP* deep = create_bitmap_ex(32, 4, 4);
  clear_to_color(deep, makecol32(255, 255, 255));

  // Each refusal returns null and logs its own error.
  EXPECT_EQ(mask_tile(tile, small), nullptr);
  EXPECT_TRUE(console_has("! ERROR: mask_tile(): the tile must have the same size as the mask"));
  EXPECT_EQ(mask_tile(tile, deep), nullptr);
  EXPECT_TRUE(console_has("! ERROR: mask_tile(): the mask must be an 8-bit bitmap"));

  destroy_bitmap(tile);
  destroy_bitmap(small);
  destroy_bitmap(deep);
}

class ScreenshotFileTest : public GFX_HEADLESS_TEST {};

TEST_F(ScreenshotFileTest, TgaOfThreeByTwoIsExact)
{
  // Bottom row first, as GL reads it: (1,2,3) (4,5,6) (7,8,9) / (10..18).
  uint8_t pixels[18];
  for (int i = 0; i < 18; ++i)
    pixels[i] = uint8_t(i + 1);
  ASSERT_TRUE(write_tga("shot.tga", pixels, 3, 2));
  // The 18 header bytes come first. After them each pixel's three bytes are reversed, and the rows
  // stay in the order given.
  const std::string wanted = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\3\0\2\0\x18\0", 18) +
                             "\3\2\1\6\5\4\x9\x8\x7\xc\xb\xa\xf\xe\xd\x12\x11\x10";
  EXPECT_EQ(read_file("shot.tga"), wanted);
}

TEST_F(ScreenshotFileTest, HeaderOfLargeImage)
{
  std::vector<uint8_t> pixels(800 * 600 * 3, 0x40);
  ASSERT_TRUE(write_tga("big.tga", pixels.data(), 800, 600));
  std::string data = read_file("big.tga");
  ASSERT_EQ(data.size(), 18u + 800 * 600 * 3);
  // Width 800 is 0x0320 and height 600 is 0x0258, each stored low byte first, followed by 24 bits
  // per pixel.
  EXPECT_EQ(uint8_t(data[12]), 0x20);
  EXPECT_EQ(uint8_t(data[13]), 0x03);
  EXPECT_EQ(uint8_t(data[14]), 0x58);
  EXPECT_EQ(uint8_t(data[15]), 0x02);
  EXPECT_EQ(uint8_t(data[16]), 24);
}

TEST_F(ScreenshotFileTest, WriteFailureIsReported)
{
  uint8_t pixels[3] = {1, 2, 3};
  // A directory with the target's name makes the open fail.
  mkdir("taken.tga", 0755);
  EXPECT_FALSE(write_tga("taken.tga", pixels, 1, 1));
  EXPECT_FALSE(write_tga("no/such/dir/shot.tga", pixels, 1, 1));
  // A full device fails at the write or the close, not the open.
  if (file_exists("/dev/full")) {
    // /dev/full opens, but writing to it fails.
    EXPECT_FALSE(write_tga("/dev/full", pixels, 1, 1));
  }
}

TEST_F(ScreenshotFileTest, NextNameTakesFirstGap)
{
  char name[32];
  next_screenshot_name(name, sizeof name);
  EXPECT_STREQ(name, "scrn0.tga");
  write_file("scrn0.tga", "x");
  write_file("scrn1.tga", "x");
  write_file("scrn3.tga", "x");
  // With 0, 1 and 3 taken, the lowest free number, 2, is chosen.
  next_screenshot_name(name, sizeof name);
  EXPECT_STREQ(name, "scrn2.tga");
}
