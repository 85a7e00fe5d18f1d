/*
 * Tests BRISKEL's background: the star field it makes at start, parallax scrolling with
 * wrap-around, the fog offset, planets added and removed by point, and how the engine behaves
 * without a screen or with a data file deleted. TileBackground sets the screen globals to 800 x
 * 600 before each engine is built. TearDown puts -1 back, which the engine tests treat as no
 * screen.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/system.h"
#include "base/texture.h"
#include "tile_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileset.h"

namespace {

// An engine over the data set with a screen of 800 x 600.
class TileBackground : public TILE_TEST {
 protected:
  void SetUp() override
  {
    TILE_TEST::SetUp();
    // These must be set before BRISKEL is constructed, since its start spreads the stars over this
    // area.
    screen_width = 800;
    screen_height = 600;
  }
  void TearDown() override
  {
    screen_width = screen_height = -1;
    TILE_TEST::TearDown();
  }
};

struct POINT {
  float x, y;
};

// Copies the positions, so they can be compared after a scroll has changed the stars.
std::vector<POINT> star_places(const BRS_BACKGROUND& bg)
{
  std::vector<POINT> out;
  for (int i = 0; i < bg.get_star_count(); ++i)
    out.push_back({bg.get_stars()[i].x, bg.get_stars()[i].y});
  return out;
}

TEST_F(TileBackground, StartsWithHalfTheScreenWidthOfStars)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.is_initialized());
  const BRS_BACKGROUND* bg = engine.get_background();
  // Half of the 800-pixel screen width gives 400 stars, per the test name.
  EXPECT_EQ(bg->get_star_count(), 400);
  EXPECT_EQ(bg->get_small_star_count(), 32);
  EXPECT_EQ(engine.get_planet_type_count(), 8);
  EXPECT_TRUE(engine.get_planet_type(7));
  EXPECT_EQ(engine.get_planet_type(8), nullptr);
  ASSERT_TRUE(bg->get_fog_texture());
  EXPECT_EQ(bg->get_fog_texture()->get_width(), 256);
  for (int i = 0; i < bg->get_star_count(); ++i) {
    const STAR& s = bg->get_stars()[i];
    ASSERT_TRUE(s.x >= 0 && s.x < 800 && s.y >= 0 && s.y < 600);
    ASSERT_TRUE(s.depth >= 0 && s.depth <= 99);
  }
}

TEST_F(TileBackground, ScrollingTenPixelsRight)
{
  BRISKEL engine(32, 2, 0);
  BRS_BACKGROUND* bg = engine.get_background();
  const std::vector<POINT> before = star_places(*bg);
  std::vector<POINT> small_before;
  for (int i = 0; i < bg->get_small_star_count(); ++i)
    small_before.push_back({bg->get_small_stars()[i].x, bg->get_small_stars()[i].y});
  // The view moves 10 pixels right, so the stars move left.
  bg->scroll_stars(-10, 0, 800, 600);
  // The fog 4 pixels left, kept within -512 .. 0.
  EXPECT_FLOAT_EQ(bg->get_fog_x(), -1024 - 4 + 512);
  EXPECT_FLOAT_EQ(bg->get_fog_y(), -1024 + 512);
  int depth33 = 0;
  for (int i = 0; i < bg->get_star_count(); ++i) {
    const STAR& s = bg->get_stars()[i];
    // The test's parallax model: a star of depth d moves dx / (d / 33 + 3). With dx -10, depth 0
    // moves about -3.33, depth 33 exactly -2.5 and depth 99 about -1.67.
    const float moved = -10.0f / (s.depth / 33.0f + 3.0f);
    // A star pushed below 0 is placed on the other side, so its x isn't compared.
    if (before[size_t(i)].x + moved < 0)
      continue;  // wrapped round
    ASSERT_NEAR(s.x, before[size_t(i)].x + moved, 1e-3);
    ASSERT_FLOAT_EQ(s.y, before[size_t(i)].y);
    if (s.depth == 33) {
      ++depth33;
      EXPECT_NEAR(moved, -2.5f, 1e-6);
    }
  }
  for (int i = 0; i < bg->get_small_star_count(); ++i) {
    // Small stars move -10 / 3.6, about -2.7778. Only those that stay above -800 / 6 (integer
    // division, -133) are checked; the rest have wrapped.
    if (small_before[size_t(i)].x - 2.78f >= -800 / 6) {
      ASSERT_NEAR(bg->get_small_stars()[i].x, small_before[size_t(i)].x - 2.7778f, 1e-3);
    }
  }
  EXPECT_GT(depth33, 0) << "400 stars give a few of each depth";
}

TEST_F(TileBackground, AJumpOfAScreenRandomisesTheStars)
{
  BRISKEL engine(32, 2, 0);
  BRS_BACKGROUND* bg = engine.get_background();
  // A small scroll first, so the jump is compared with moved stars rather than the starting ones.
  bg->scroll_stars(-10, -10, 800, 600);
  const std::vector<POINT> before = star_places(*bg);
  // A scroll of a whole screen width scatters the stars anew and puts the fog back at -1024,
  // -1024. Under 20 of 400 keeping their x leaves room for chance matches.
  bg->scroll_stars(-800, 0, 800, 600);
  EXPECT_FLOAT_EQ(bg->get_fog_x(), -1024);
  EXPECT_FLOAT_EQ(bg->get_fog_y(), -1024);
  int same = 0;
  const std::vector<POINT> after = star_places(*bg);
  for (size_t i = 0; i < after.size(); ++i)
    same += after[i].x == before[i].x;
  EXPECT_LT(same, 20);
}

TEST_F(TileBackground, StarsLeavingTheViewComeBackOnTheOtherSide)
{
  BRISKEL engine(32, 2, 0);
  BRS_BACKGROUND* bg = engine.get_background();
  int wrapped = 0;
  for (int step = 0; step < 30; ++step) {
    const std::vector<POINT> before = star_places(*bg);
    bg->scroll_stars(40, 0, 800, 600);  // the background moves right
    for (int i = 0; i < bg->get_star_count(); ++i) {
      const STAR& s = bg->get_stars()[i];
      // With dx 40, depth 0 moves about 13.3 and depth 99 about 6.7. A star past 800 must reappear
      // at x - 800 with any y on screen; otherwise y is unchanged.
      const float x = before[size_t(i)].x + 40.0f / (s.depth / 33.0f + 3.0f);
      if (x > 800) {
        ++wrapped;
        ASSERT_NEAR(s.x, x - 800, 1e-3);
        ASSERT_TRUE(s.y >= 0 && s.y < 600);
      } else {
        ASSERT_NEAR(s.x, x, 1e-3);
        ASSERT_FLOAT_EQ(s.y, before[size_t(i)].y);
      }
    }
  }
  // Thirty steps of 40 pixels carry every star at least 200 pixels, so many must cross the right
  // edge.
  EXPECT_GT(wrapped, 50);
}

TEST_F(TileBackground, PlanetsAreFoundStrictlyInside)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.create_maps(4, 4));
  BRS_BACKGROUND* bg = engine.get_background();
  bg->add_planet(0, 100, 100, 0);  // 48 x 48
  bg->add_planet(0, 120, 120, 1);  // 64 x 64, added later
  bg->add_planet(0, 0, 0, 8);      // no such type
  bg->add_planet(3, 0, 0, 0);      // no such map
  LIST<PLANET>* planets = bg->get_planet_list(0);
  ASSERT_EQ(planets->get_count(), 2);
  bg->remove_planet_at(0, 100, 100);
  // Removal needs the point strictly inside, and (100, 100) is the top-left corner of the 48 x 48
  // planet.
  EXPECT_EQ(planets->get_count(), 2) << "the top-left corner is on the edge, not inside";
  // (130, 130) lies inside both planets (100..148 and 120..184); the later-added type 1 is
  // removed.
  bg->remove_planet_at(0, 130, 130);
  ASSERT_EQ(planets->get_count(), 1);
  EXPECT_EQ(planets->first()->get_data()->type, 0) << "of two overlapping planets the later goes first";
  // (101, 101) is just inside the remaining 48 x 48 planet.
  bg->remove_planet_at(0, 101, 101);
  EXPECT_EQ(planets->get_count(), 0);

  bg->add_planet(0, 5, 5, 2);
  // Removing the map also removes its planet list from the background.
  engine.remove_map(0);
  EXPECT_EQ(bg->get_map_count(), 0);
}

// The dedicated server: no screen, so no stars; sets and fog all the same.
using TileEngine = TILE_TEST;

TEST_F(TileEngine, StartsWithoutAScreen)
{
  // With no screen there are no stars; the zero-sized scroll and the draws below must simply
  // return.
  screen_width = screen_height = -1;
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.is_initialized());
  EXPECT_EQ(engine.get_background()->get_star_count(), 0);
  EXPECT_EQ(engine.get_planet_type_count(), 8);
  ASSERT_TRUE(engine.create_maps(3, 3));
  engine.get_background()->scroll_stars(5, 5, 0, 0);
  engine.draw_background(0, 0, 0, 0, 10, 10, 0);
  engine.draw_map(0, 0, 0, 0, 10, 10, 0, 0);
  engine.animate();
}

TEST_F(TileEngine, AMissingStarSetFailsTheStart)
{
  // Deletes the planet file from this test's copy of the data, so the engine's start fails.
  ASSERT_EQ(std::remove((std::string(data_dir) + "/gfx/b_stars.vrn").c_str()), 0);
  BRISKEL engine(32, 2, 0);
  EXPECT_FALSE(engine.is_initialized());
  EXPECT_TRUE(logged("BRS_BACKGROUND: unable to load ../b_stars.vrn"));
  EXPECT_TRUE(logged("BRISKEL::init(): unable to init BRS_BACKGROUND"));
  uint8_t err = 0;
  // After a failed start, load and save refuse; save returns null and sets err to 1.
  EXPECT_FALSE(engine.load_maps(nullptr));
  EXPECT_EQ(engine.save_maps(nullptr, &err), nullptr);
  EXPECT_EQ(err, 1);
}

using TileEngineDeathTest = TILE_TEST;

TEST_F(TileEngineDeathTest, WithoutTheFogTheProgramEnds)
{
  // The threadsafe style runs the dying child by re-executing the test binary instead of a plain
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(std::remove((std::string(data_dir) + "/gfx/spacefog.vrn").c_str()), 0);
  // A missing fog file ends the process with exit code 1 and this message, not with a failed
  // start.
  EXPECT_EXIT(BRISKEL(32, 2, 0), testing::ExitedWithCode(1),
              "BRS_BACKGROUND: init\\(\\): unable to open '.*/gfx/spacefog.vrn'");
}

TEST_F(TileEngine, MapsAndLayers)
{
  BRISKEL engine(32, 2, MAP_ENDLESS);
  // With no maps, get_map returns null without logging.
  EXPECT_EQ(engine.get_map(0, 0), nullptr);
  EXPECT_FALSE(logged("invalid access")) << "no maps: no warning";
  ASSERT_TRUE(engine.create_maps(4, 3));
  // A width of 0 is refused and the one map already made stays.
  EXPECT_FALSE(engine.create_maps(0, 3));
  EXPECT_EQ(engine.get_map_count(), 1);
  EXPECT_EQ(engine.get_background()->get_map_count(), 1);
  EXPECT_TRUE(engine.get_map(0, 1)->get_flags() & MAP_ENDLESS);
  EXPECT_EQ(engine.get_map(0, 2), nullptr);
  // A layer past the map's two layers logs the map and layer numbers.
  EXPECT_TRUE(logged("BRISKEL::get_map(): invalid access ( map: 0, layer: 2 )"));
  EXPECT_EQ(engine.get_map(-1, 0), nullptr);
  EXPECT_EQ(engine.check_collision(nullptr, 0, 5, nullptr), 0u);

  ASSERT_TRUE(engine.create_maps(2, 2));
  // Places a preview of index 3 on map 1, layer 1, as the checks below read it back.
  engine.set_preview(40, 40, 3, 1, 1);
  ASSERT_TRUE(engine.get_map(1, 1)->get_preview());
  EXPECT_EQ(engine.get_map(1, 1)->get_preview()->get_index(), 3);
  engine.set_preview(5, 5, 4, 0, 0);
  EXPECT_EQ(engine.get_map(1, 1)->get_preview(), nullptr) << "a new preview clears the old one";
  engine.remove_map(0);
  engine.clear_preview();  // its map is gone: the warning, nothing else
  EXPECT_EQ(engine.get_map_count(), 1);
  // clear drops every map along with the background's planet lists.
  engine.clear();
  EXPECT_EQ(engine.get_map_count(), 0);
  EXPECT_EQ(engine.get_background()->get_map_count(), 0);
}

}  // namespace
