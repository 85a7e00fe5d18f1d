#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/switches.h"
#include "base/system.h"
#include "tile_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/cell_entry.h"
#include "tiles/tile_codes.h"

namespace {

class RECORDS : public GFX_RECORDER {
 public:
  std::vector<GFX_RECORD> all;
  void record(const GFX_RECORD& r) override { all.push_back(r); }
  std::vector<GFX_RECORD> of(GFX_OP op) const
  {
    std::vector<GFX_RECORD> out;
    for (const GFX_RECORD& r : all)
      if (r.op == op)
        out.push_back(r);
    return out;
  }
};

// What a frame would show, recorded instead of drawn.
class TileDraw : public TILE_TEST {
 protected:
  void SetUp() override
  {
    TILE_TEST::SetUp();
    gfx_set_recorder(&records);
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
    g_showcoll = 0;
    TILE_TEST::TearDown();
  }
  RECORDS records;
};

TEST_F(TileDraw, TheFieldsInView)
{
  TEST_TILESET tiles({TEST_TILE{}, TEST_TILE{0, {{TILE_PROP_OPAC, "30"}}, {}}});
  BRS_MAP layer(0);
  ASSERT_TRUE(layer.create(40, 30, 32));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      layer.get_fieldm(x, y, true)->set_tile(&tiles.tileman, x == 31 && y == 15 ? 1 : 0);
  layer.init_fields();

  struct CASE {
    int scroll_x, scroll_y;
    int first_col, first_row, cols, rows;
  };
  // One field before the view and up to three after, within the grid.
  const CASE cases[] = {
      {-40, -40, 0, 0, 9, 6},
      {1000, 500, 30, 14, 9, 6},
      {1200, 900, 36, 27, 4, 3},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.scroll_x) + ", " + std::to_string(c.scroll_y));
    records.all.clear();
    layer.draw(10, 20, 200, 100, c.scroll_x, c.scroll_y, &tiles.tileman);
    const std::vector<GFX_RECORD> quads = records.of(GFX_OP_QUAD);
    ASSERT_EQ(quads.size(), size_t(c.cols * c.rows));
    EXPECT_EQ(quads[0].x, 10 + c.first_col * 32 - c.scroll_x);
    EXPECT_EQ(quads[0].y, 20 + c.first_row * 32 - c.scroll_y);
    EXPECT_EQ(quads[0].name, "T00");
    EXPECT_EQ(quads[0].clip.x1, 10);
    EXPECT_EQ(quads[0].clip.y1, 20);
    EXPECT_EQ(records.all.back().op, GFX_OP_CLIP);
    EXPECT_EQ(records.all.back().x1, -1) << "clipping off at the end";
  }
  // The see-through tile is drawn at its opacity.
  for (const GFX_RECORD& q : records.of(GFX_OP_QUAD))
    EXPECT_FLOAT_EQ(q.a, q.name == "T01" ? 0.7f : 1.0f);

  // The editor's preview is drawn last, whole.
  layer.set_preview(5 * 32 + 3, 3 * 32, 1);
  records.all.clear();
  layer.draw(0, 0, 800, 600, 0, 0, &tiles.tileman);
  const std::vector<GFX_RECORD> quads = records.of(GFX_OP_QUAD);
  EXPECT_EQ(quads.back().name, "T01");
  EXPECT_EQ(quads.back().x, 5 * 32);
  EXPECT_FLOAT_EQ(quads.back().a, 1.0f);
}

TEST_F(TileDraw, TheWallView)
{
  TEST_TILESET tiles({TEST_TILE{}});
  BRS_MAP layer(0);
  ASSERT_TRUE(layer.create(10, 10, 32));  // 2 x 2 cells
  layer.get_fieldm(4, 4, true)->set_tile(&tiles.tileman, 0);
  layer.init_fields();
  layer.compute_collision_data();
  g_showcoll = 1;

  // The object touches the left face: that wall is marked.
  class OBJECT : public BRS_COLLIDER {
   public:
    BRS_CIRCLE c{0, 0, 10};
    const BRS_CIRCLE* get_collision_circles(int32_t* count) override
    {
      *count = 1;
      return &c;
    }
    int32_t get_collider_x() const override { return 125; }
    int32_t get_collider_y() const override { return 144; }
    float get_collider_vx() const override { return 4; }
    float get_collider_vy() const override { return 0; }
  } object;
  LIST<int> cells;
  cells.append(cell_entry_as_int(cell_entry_pack(0, 0)));
  ASSERT_EQ(layer.check_collision(&object, &cells), COLLIDE_VERTICAL);

  const int32_t ticks = logic_ticks.load();
  logic_ticks.store(7);
  layer.draw(0, 0, 800, 600, 0, 0, &tiles.tileman);
  std::vector<GFX_RECORD> lines = records.of(GFX_OP_LINE);
  ASSERT_EQ(lines.size(), 8u);
  int red = 0;
  for (const GFX_RECORD& l : lines)
    if (l.g < 0.5f) {
      ++red;
      EXPECT_EQ(l.x1, 133);
      EXPECT_EQ(l.y1, 133);
      EXPECT_EQ(l.x2, 133);
      EXPECT_EQ(l.y2, 155);
    }
  EXPECT_EQ(red, 1);
  std::vector<GFX_RECORD> texts = records.of(GFX_OP_TEXT);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].name, "WL: 6");  // the field's four walls and the top and left borders
  EXPECT_EQ(texts[0].x, 128);
  EXPECT_EQ(texts[3].name, "WL: 2");  // only the bottom and right borders cross cell 3
  EXPECT_EQ(texts[3].x, 256 + 128);
  EXPECT_EQ(texts[3].y, 256);

  // On a tick that is a multiple of 5 the marks go once drawn.
  logic_ticks.store(10);
  records.all.clear();
  layer.draw(0, 0, 800, 600, 0, 0, &tiles.tileman);
  records.all.clear();
  layer.draw(0, 0, 800, 600, 0, 0, &tiles.tileman);
  for (const GFX_RECORD& l : records.of(GFX_OP_LINE))
    EXPECT_GT(l.g, 0.5f);
  logic_ticks.store(ticks);
}

TEST_F(TileDraw, PlanetsAndFog)
{
  screen_width = 800;
  screen_height = 600;
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.create_maps(4, 4));
  BRS_BACKGROUND* bg = engine.get_background();
  bg->add_planet(0, 100, 50, 0);   // 48 x 48
  bg->add_planet(0, 2000, 50, 2);  // far right: not in view
  bg->add_planet(0, -40, 50, 1);   // 64 x 64, its right edge 4 pixels inside
  engine.draw_background(10, 20, 300, 200, 40, 0, 0);
  screen_width = screen_height = -1;

  std::vector<GFX_RECORD> quads = records.of(GFX_OP_QUAD);
  std::vector<GFX_RECORD> planets;
  std::vector<GFX_RECORD> fog;
  for (const GFX_RECORD& q : quads) {
    if (q.name == "P00" || q.name == "P01" || q.name == "P02")
      planets.push_back(q);
    if (q.name == "RED")
      fog.push_back(q);
  }
  ASSERT_EQ(planets.size(), 2u);
  EXPECT_EQ(planets[0].x, 10 + 100 - 20);  // half the scroll
  EXPECT_EQ(planets[0].y, 20 + 50);
  EXPECT_EQ(planets[1].name, "P01");
  EXPECT_EQ(planets[1].x, 10 - 40 - 20);
  // The first draw moves the fog by the whole scroll plus one (from -1, -1):
  // -1024 - 41 / 2.5 and -1024 - 1 / 2.5, brought into -512 .. 0. Its
  // 512-pixel tiles start there and reach past the view by a texture's width
  // (300 + 256, 200 + 256): three columns, two rows.
  EXPECT_NEAR(bg->get_fog_x(), -528.4f, 1e-3);
  EXPECT_NEAR(bg->get_fog_y(), -512.4f, 1e-3);
  ASSERT_EQ(fog.size(), 6u);
  EXPECT_EQ(fog[0].w, 512);
  EXPECT_EQ(fog[0].x, -528);
  EXPECT_EQ(fog[0].y, -512);
  EXPECT_EQ(fog[5].x, -528 + 2 * 512);
  EXPECT_EQ(fog[5].y, -512 + 512);
  EXPECT_EQ(records.all.front().op, GFX_OP_CLIP);
  EXPECT_EQ(records.all.front().x2, 310);
}

}  // namespace
