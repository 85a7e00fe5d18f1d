#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

class HudMessageDraw : public GFX_QUICK_START_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    GFX_QUICK_START_TEST::SetUp();
    gfx_set_recorder(this);
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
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
  std::vector<GFX_RECORD> records;
};

// Glyph by glyph, a line per font height from the area's corner; the backing
// appears only as the glyph does, never above half alpha.
TEST_F(HudMessageDraw, GlyphsSitSideBySideOnTheirBacking)
{
  HUD_MESSAGE area;
  area.set_rect(5, 5, 800, 100);
  area.add("ab");
  area.draw();
  std::vector<GFX_RECORD> texts = of(GFX_OP_TEXT);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].a, 0.0f);  // a new line starts invisible
  EXPECT_TRUE(of(GFX_OP_RECTFILL).empty());

  area.add("c");
  run(area, 100);
  records.clear();
  area.draw();
  texts = of(GFX_OP_TEXT);
  const std::vector<GFX_RECORD> backs = of(GFX_OP_RECTFILL);
  const int fh = default_font->get_height();
  ASSERT_EQ(texts.size(), 3u);
  ASSERT_EQ(backs.size(), 3u);
  EXPECT_EQ(texts[0].name, "a");
  EXPECT_EQ(texts[0].x, 5);
  EXPECT_EQ(texts[0].y, 5);
  EXPECT_EQ(texts[1].x, 5 + default_font->get_length("a"));
  EXPECT_EQ(texts[2].name, "c");
  EXPECT_EQ(texts[2].y, 5 + fh);
  EXPECT_NEAR(texts[0].r, HUD_MESSAGE::TEXT_R, 1e-3);
  for (size_t i = 0; i < backs.size(); ++i) {
    EXPECT_EQ(backs[i].x1, texts[i].x);
    EXPECT_EQ(backs[i].y2 - backs[i].y1, fh);
    EXPECT_FLOAT_EQ(backs[i].b, 0.4f);
    EXPECT_FLOAT_EQ(backs[i].a, 0.5f);
  }
  const GFX_RECORD& last = records.back();
  EXPECT_EQ(last.op, GFX_OP_COLOR);
  EXPECT_EQ(last.r + last.g + last.b + last.a, 4.0f);
}

}  // namespace
