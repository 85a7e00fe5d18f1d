#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"
#include "tile_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileset.h"

namespace {

// The window and the data set; data loads after the mode is set.
class TileGl : public GFX_GL_TEST {
 protected:
  void SetUp() override
  {
    GFX_GL_TEST::SetUp();
    copy_test_data(dir.path());
    std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
    std::srand(99);
    clear_screen();
  }
  static void clear_screen()
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// A 3 x 3 checker of two single-colour tiles.
TEST_F(TileGl, ACheckerInAClipRectangle)
{
  TEST_TILESET tiles({TEST_TILE{}, TEST_TILE{}});
  {
    BRS_MAP layer(0);
    ASSERT_TRUE(layer.create(3, 3, 32));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        layer.get_fieldm(x, y, true)->set_tile(&tiles.tileman, (x + y) % 2);
    layer.init_fields();

    // The view is the rectangle 100, 100, 200 x 150.
    struct CASE {
      int scroll;
    };
    for (const CASE& c : {CASE{-40}, CASE{16}}) {
      SCOPED_TRACE("scroll " + std::to_string(c.scroll));
      clear_screen();
      layer.draw(100, 100, 200, 150, c.scroll, c.scroll, &tiles.tileman);
      EXPECT_EQ(layer.get_scroll_x(), c.scroll);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
          // A point of the field's visible part.
          int px = 100 + x * 32 - c.scroll + 16, py = 100 + y * 32 - c.scroll + 16;
          px = std::max(px, 104);
          py = std::max(py, 104);
          EXPECT_EQ(pixel(px, py), test_tile_colour((x + y) % 2, 0)) << x << ", " << y;
        }
      // Outside the rectangle nothing is drawn, though fields lie there.
      EXPECT_EQ(pixel(95, 110), 0u);
      EXPECT_EQ(pixel(110, 95), 0u);
    }
    // Past the grid's edge nothing either.
    EXPECT_EQ(pixel(100 + 3 * 32 - 16 + 5, 120), 0u);
  }
}

TEST_F(TileGl, APlanetPartlyOutsideTheView)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.is_initialized());
  ASSERT_TRUE(engine.create_maps(4, 4));
  BRS_BACKGROUND* bg = engine.get_background();
  bg->add_planet(0, -20, 50, 1);  // 64 x 64: the left third lies left of the view
  BITMAP* planet = engine.get_planet_type(1)->get_image(0, 0)->get_bitmap();

  // First draw at scroll 0: the view at 100, 100 shows the planet from
  // screen x 80 on, cut at 100.
  engine.draw_background(100, 100, 300, 200, 0, 0, 0);
  const int c = getpixel(planet, 40, 32);
  EXPECT_EQ(pixel(100 - 20 + 40, 100 + 50 + 32), uint32_t(getr32(c) << 16 | getg32(c) << 8 | getb32(c)));
  EXPECT_EQ(pixel(90, 100 + 50 + 32), 0u) << "outside the view";

  // Ten pixels of scroll move it five (its opaque middle compared, where
  // nothing under it shows through).
  const std::vector<uint8_t> before = read_rgb(108, 178, 10, 10);
  clear_screen();
  engine.draw_background(100, 100, 300, 200, 10, 0, 0);
  EXPECT_EQ(read_rgb(103, 178, 10, 10), before);
}

TEST_F(TileGl, TheFogFillsTheView)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.is_initialized());
  ASSERT_TRUE(engine.create_maps(4, 4));
  engine.draw_background(50, 60, 400, 300, 0, 0, 0);
  const std::vector<uint8_t> view = read_rgb(50, 60, 400, 300);
  int reddish = 0;
  for (size_t i = 0; i < view.size(); i += 3)
    reddish += view[i] > view[i + 1] && view[i] > view[i + 2];
  EXPECT_GT(reddish, 400 * 300 * 9 / 10);
  for (uint8_t b : read_rgb(0, 0, 800, 60))
    ASSERT_EQ(b, 0);
  for (uint8_t b : read_rgb(450, 60, 350, 300))
    ASSERT_EQ(b, 0);
}

}  // namespace
