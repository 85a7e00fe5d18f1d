#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/tfont.h"
#include "game/hud_message.h"
#include "support/gfx_fixture.h"

namespace {

void run(HUD_MESSAGE& area, int ticks)
{
  for (int i = 0; i < ticks; ++i)
    area.update();
}

// A glyph eases in over the line's first 150 ticks, fades over its last 50
// and the line goes after 200.
TEST(HudMessage, LineEasesInFadesOutAndGoes)
{
  struct CASE {
    int ticks;
    double share;  // of the text colour's component
    double tolerance;
  };
  const CASE cases[] = {
      {0, 0.0, 0.0},
      {1, 1.0 / 9, 1e-6},
      {150, 1.0, 1e-6},
      {175, std::pow(8.0 / 9, 25), 1e-4},
      {199, std::pow(8.0 / 9, 49), 1e-4},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.ticks);
    HUD_MESSAGE area;
    area.add("hi");
    run(area, c.ticks);
    ASSERT_EQ(area.get_line_count(), 1);
    const HUD_GLYPH& g = area.get_line(0)->glyphs[1];
    EXPECT_EQ(g.c, 'i');
    EXPECT_NEAR(g.r, HUD_MESSAGE::TEXT_R * c.share, c.tolerance);
    EXPECT_NEAR(g.g, HUD_MESSAGE::TEXT_G * c.share, c.tolerance);
    EXPECT_NEAR(g.b, HUD_MESSAGE::TEXT_B * c.share, c.tolerance);
    EXPECT_NEAR(g.a, HUD_MESSAGE::TEXT_A * c.share, c.tolerance);
  }
  HUD_MESSAGE area;
  area.add("hi");
  run(area, 200);
  EXPECT_EQ(area.get_line_count(), 0);
}

TEST(HudMessage, EleventhLinePushesOutTheOldestAtOnce)
{
  HUD_MESSAGE area;
  area.add("first");
  run(area, 150);
  for (int i = 2; i <= 10; ++i)
    area.add(("line " + std::to_string(i)).c_str());
  ASSERT_EQ(area.get_line_count(), 10);
  area.add("eleventh");
  ASSERT_EQ(area.get_line_count(), 10);
  EXPECT_EQ(area.get_text(0), "line 2");
  EXPECT_EQ(area.get_text(9), "eleventh");
  // Each line keeps its own age.
  EXPECT_EQ(area.get_line(9)->timer, HUD_MESSAGE::LINE_TICKS);
  run(area, 200);
  EXPECT_EQ(area.get_line_count(), 0);
}

TEST(HudMessage, TextIsTakenAsItIs)
{
  HUD_MESSAGE area;
  area.add("100% sure %s%n");
  area.add("");
  area.add(nullptr);
  ASSERT_EQ(area.get_line_count(), 2);
  EXPECT_EQ(area.get_text(0), "100% sure %s%n");
  EXPECT_EQ(area.get_text(1), "");
}

// Drawing under the recorder, in a font whose glyphs differ in width (2 to 8
// pixels) so that a glyph out of place shows.
class HudMessageDraw : public GFX_QUICK_START_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    GFX_QUICK_START_TEST::SetUp();
    std::vector<int> widths;
    for (int i = 0; i < 95; ++i)
      widths.push_back(2 + i % 7);
    mono = make_mono_font(32, widths, 9);
    font = gfx_control->create_font(mono);
    saved_font = default_font;
    default_font = font;
    gfx_set_recorder(this);
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
    default_font = saved_font;
    gfx_control->delete_font(font);
    destroy_font(mono);
    GFX_QUICK_START_TEST::TearDown();
  }
  void record(const GFX_RECORD& r) override { records.push_back(r); }
  std::vector<GFX_RECORD> of(GFX_OP op) const
  {
    std::vector<GFX_RECORD> out;
    for (const GFX_RECORD& r : records)
      if (r.op == op)
        out.push_back(r);
    return out;
  }
  static bool drawable(char c) { return uint8_t(c) >= 32 && uint8_t(c) <= 126; }
  static int width(char c)
  {
    const char one[2] = {c, 0};
    return default_font->get_length(one);
  }

  // What a frame shows, whatever calls drew it: each glyph the font has, at
  // its place in its colour, and the backing's alpha under every pixel column
  // of each line (keyed by the line's top).
  struct GLYPH_AT {
    char c;
    int x, y;
    float r, g, b, a;
    bool operator==(const GLYPH_AT& o) const
    {
      return c == o.c && x == o.x && y == o.y && r == o.r && g == o.g && b == o.b && a == o.a;
    }
  };
  struct PICTURE {
    std::vector<GLYPH_AT> glyphs;
    std::map<int, std::map<int, float>> backing;
  };
  // The picture the recorded calls make: a text draws its glyphs side by
  // side, skipping (without moving on) those the font lacks.
  PICTURE drawn() const
  {
    PICTURE p;
    for (const GFX_RECORD& r : records) {
      if (r.op == GFX_OP_TEXT) {
        int x = r.x;
        for (char c : r.name)
          if (drawable(c)) {
            p.glyphs.push_back(GLYPH_AT{c, x, r.y, r.r, r.g, r.b, r.a});
            x += width(c);
          }
      } else if (r.op == GFX_OP_RECTFILL) {
        EXPECT_EQ(r.y2 - r.y1, default_font->get_height());
        EXPECT_FLOAT_EQ(r.r + r.g, 0.0f);
        EXPECT_FLOAT_EQ(r.b, 0.4f);
        for (int x = r.x1; x < r.x2; ++x)
          EXPECT_TRUE(p.backing[r.y1].emplace(x, r.a).second) << "backing drawn twice at " << x << "," << r.y1;
      }
    }
    return p;
  }
  // The picture as the area should show it: glyph after glyph from its
  // corner, each as wide as the font measures it, on a backing of its alpha
  // less 0.2 (at most 0.5) where that is above 0.
  static PICTURE expected(const HUD_MESSAGE& area)
  {
    PICTURE p;
    int y = area.get_y();
    for (int i = 0; i < area.get_line_count(); ++i) {
      int x = area.get_x();
      for (const HUD_GLYPH& g : area.get_line(i)->glyphs) {
        if (drawable(g.c))
          p.glyphs.push_back(GLYPH_AT{g.c, x, y, g.r, g.g, g.b, g.a});
        const float back = std::min(g.a - 0.2f, 0.5f);
        for (int px = x; back > 0 && px < x + width(g.c); ++px)
          p.backing[y][px] = back;
        x += width(g.c);
      }
      y += default_font->get_height();
    }
    return p;
  }

  FONT* mono = nullptr;
  TFONT* font = nullptr;
  TFONT* saved_font = nullptr;
  std::vector<GFX_RECORD> records;
};

// Lines of every age, with characters the font lacks (one measured as its
// stand-in glyph, one below the range): the frame shows what glyph-by-glyph
// drawing showed, and leaves the colour white.
TEST_F(HudMessageDraw, AreaShowsEveryGlyphInPlaceOnItsBacking)
{
  HUD_MESSAGE area;
  area.set_rect(5, 7, 800, 100);
  area.add("the oldest line, fading out");
  run(area, 140);
  area.add("caf\xe9 and\x01 control, eased in");
  run(area, 16);
  area.add("WWW iii www III mixed widths");
  run(area, 2);
  area.add("new");
  records.clear();
  area.draw();

  const PICTURE want = expected(area);
  const PICTURE got = drawn();
  ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
  for (size_t i = 0; i < want.glyphs.size(); ++i) {
    SCOPED_TRACE(std::string("glyph ") + want.glyphs[i].c + " at " + std::to_string(want.glyphs[i].x));
    EXPECT_TRUE(got.glyphs[i] == want.glyphs[i]) << "drawn '" << got.glyphs[i].c << "' at " << got.glyphs[i].x << ","
                                                  << got.glyphs[i].y << " alpha " << got.glyphs[i].a;
  }
  EXPECT_EQ(got.backing, want.backing);
  // The newest line has no backing yet, the fading one a fainter one than
  // the line eased in.
  EXPECT_EQ(want.backing.count(7 + 3 * 9), 0u);
  ASSERT_EQ(want.backing.count(7), 1u);
  EXPECT_LT(want.backing.at(7).begin()->second, 0.5f);
  EXPECT_FLOAT_EQ(want.backing.at(7 + 9).begin()->second, 0.5f);
  const GFX_RECORD& last = records.back();
  EXPECT_EQ(last.op, GFX_OP_COLOR);
  EXPECT_EQ(last.r + last.g + last.b + last.a, 4.0f);
}

// A line costs the same few calls however long it is: its backing's colour,
// the texture unbound for it, the backing, the text's colour and the text.
TEST_F(HudMessageDraw, CallsPerLineDoNotGrowWithItsLength)
{
  for (size_t length : {1u, 12u, 150u}) {
    SCOPED_TRACE(length);
    HUD_MESSAGE area;
    area.set_rect(5, 5, 800, 100);
    for (int i = 0; i < 8; ++i)
      area.add(std::string(length, char('a' + i)).c_str());
    run(area, 100);
    records.clear();
    area.draw();
    EXPECT_EQ(of(GFX_OP_RECTFILL).size(), 8u);
    EXPECT_EQ(of(GFX_OP_TEXT).size(), 8u);
    EXPECT_EQ(of(GFX_OP_COLOR).size(), 8u * 2 + 1);
    EXPECT_EQ(records.size(), 8u * 5 + 1);
  }
}

}  // namespace
