#include <gtest/gtest.h>

#include <allegro.h>

#include <vector>

#include "base/tfont.h"
#include "support/gfx_fixture.h"

class TfontLayoutTest : public GFX_HEADLESS_TEST {};

TEST_F(TfontLayoutTest, BuiltInFontFitsWithGapsAfterGlyphsAndBetweenRows)
{
  TFONT_LAYOUT l = tfont_layout(font);
  ASSERT_EQ(l.error, nullptr);
  EXPECT_EQ(l.first, 32);
  ASSERT_EQ(l.count, 96);
  ASSERT_TRUE(l.glyphs);
  ASSERT_TRUE(l.alpha);
  EXPECT_EQ(l.height, 64);  // 96 glyphs of 8 + 1 across 256: 4 rows of 9
  for (int i = 0; i < l.count; ++i) {
    const TFONT_GLYPH& g = l.glyphs[i];
    EXPECT_EQ(g.w, 8);
    EXPECT_EQ(g.h, 8);
    EXPECT_GE(g.x, 0);
    EXPECT_LE(g.x + g.w, 256);
    EXPECT_LE(g.y + g.h, l.height);
    // The column after each glyph and the row below it stay empty.
    if (g.x + g.w < 256) {
      for (int y = g.y; y < g.y + g.h; ++y)
        EXPECT_EQ(l.alpha[size_t(y) * 256 + g.x + g.w], 0) << "glyph " << i;
    }
    if (g.y + g.h < l.height) {
      for (int x = g.x; x < g.x + g.w; ++x)
        EXPECT_EQ(l.alpha[size_t(g.y + g.h) * 256 + x], 0) << "glyph " << i;
    }
    if (i > 0 && l.glyphs[i - 1].y == g.y) {
      EXPECT_EQ(g.x, l.glyphs[i - 1].x + l.glyphs[i - 1].w + 1);
    }
  }
  // 'A' has set pixels, and only 0 and 255 occur.
  const TFONT_GLYPH& a = l.glyphs['A' - 32];
  int set = 0;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      uint8_t v = l.alpha[size_t(y) * 256 + x];
      EXPECT_TRUE(v == 0 || v == 255);
      set += v == 255;
    }
  EXPECT_GT(set, 8);
  // The space is empty.
  const TFONT_GLYPH& sp = l.glyphs[0];
  for (int y = sp.y; y < sp.y + sp.h; ++y)
    for (int x = sp.x; x < sp.x + sp.w; ++x)
      EXPECT_EQ(l.alpha[size_t(y) * 256 + x], 0);
}

TEST_F(TfontLayoutTest, SyntheticGlyphsLandWhereTheRowsBreak)
{
  FONT* f = make_mono_font(65, {100, 100, 100, 3}, 5);
  TFONT_LAYOUT l = tfont_layout(f);
  ASSERT_EQ(l.error, nullptr);
  ASSERT_EQ(l.count, 4);
  EXPECT_EQ(l.height, 16);
  const TFONT_GLYPH wanted[4] = {{0, 0, 100, 5}, {101, 0, 100, 5}, {0, 6, 100, 5}, {101, 6, 3, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.glyphs[i].x, wanted[i].x) << i;
    EXPECT_EQ(l.glyphs[i].y, wanted[i].y) << i;
    EXPECT_EQ(l.glyphs[i].w, wanted[i].w) << i;
    EXPECT_EQ(l.glyphs[i].h, wanted[i].h) << i;
  }
  EXPECT_EQ(l.alpha[6 * 256 + 0], 255);
  EXPECT_EQ(l.alpha[6 * 256 + 99], 255);
  EXPECT_EQ(l.alpha[6 * 256 + 100], 0);
  destroy_font(f);
}

// The sizing pass breaks rows after a glyph crosses 256, the placing pass
// before it: nine glyphs of 127 size three rows to a 64-high texture but need
// five rows of 16 to place.
TEST_F(TfontLayoutTest, RowsThatFillTheTextureExactlyRunOutOfSpace)
{
  FONT* f = make_mono_font(65, std::vector<int>(9, 127), 15);
  TFONT_LAYOUT l = tfont_layout(f);
  ASSERT_NE(l.error, nullptr);
  EXPECT_STREQ(l.error, "TFONT: no texture space left for font");
  EXPECT_EQ(l.count, 0);
  EXPECT_FALSE(l.alpha);
  destroy_font(f);
}

// A glyph wider than the texture would be copied past its row and past the
// buffer (AddressSanitizer watches).
TEST_F(TfontLayoutTest, GlyphWiderThanTextureIsRejected)
{
  for (int w : {257, 300}) {
    FONT* f = make_mono_font(65, {4, w, 4}, 8);
    TFONT_LAYOUT l = tfont_layout(f);
    EXPECT_STREQ(l.error, "TFONT: no texture space left for font") << w;
    EXPECT_EQ(l.count, 0);
    destroy_font(f);
  }
  FONT* f = make_mono_font(65, {256}, 8);
  TFONT_LAYOUT l = tfont_layout(f);
  EXPECT_EQ(l.error, nullptr);
  destroy_font(f);
}
