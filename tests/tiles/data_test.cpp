/*
 * Loads the built data files directly with Allegro and checks what the engine will read. The
 * autotile masks must follow the pattern table, and the tile sets must carry the expected
 * properties, frame counts and alpha. Planets must have fixed sizes and soft rims, small stars
 * must be small squares, and the fog must tile. Allegro starts once per suite without a display;
 * each test loads one datafile into dat, and TearDown unloads it.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/allegro_start.h"
#include "support/test_data.h"
#include "tiles/autotile_table.h"
#include "tiles/tile_codes.h"

namespace {

class TileData : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    // Allegro starts once for the whole suite, and the depth and conversion apply to every load.
    ASSERT_EQ(platform_start_allegro(true), 0);
    set_color_depth(32);
    // The file's own depths: 8-bit masks stay 8-bit.
    set_color_conversion(COLORCONV_NONE);
  }
  static void TearDownTestSuite() { allegro_exit(); }

  DATAFILE* load(const char* file)
  {
    // Keeping the datafile in dat lets TearDown unload it even when an ASSERT ends the test early.
    dat = load_datafile((test_data_dir() + "/" + file).c_str());
    return dat;
  }
  void TearDown() override
  {
    if (dat)
      unload_datafile(dat);
  }

  DATAFILE* dat = nullptr;
};

std::string prop(DATAFILE* object, uint32_t type) { return get_datafile_property(object, int(type)); }

std::vector<DATAFILE*> objects(DATAFILE* dat)
{
  std::vector<DATAFILE*> list;
  // Walks to DAT_END and skips the GrabberInfo object, so list positions match tile, frame or mask
  // numbers.
  for (DATAFILE* d = dat; d->type != DAT_END; ++d)
    if (std::strcmp(get_datafile_property(d, DAT_NAME), "GrabberInfo") != 0)
      list.push_back(d);
  return list;
}

BITMAP* bitmap(DATAFILE* object) { return static_cast<BITMAP*>(object->dat); }

// True when any pixel's alpha is below `below`; with 255 that means any pixel not fully opaque.
bool any_alpha(BITMAP* bmp, int below)
{
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x)
      if (geta32(getpixel(bmp, x, y)) < below)
        return true;
  return false;
}

TEST_F(TileData, TheMasksFollowTheAutotileTable)
{
  ASSERT_TRUE(load("gfx/tilemask/std.vrn"));
  const std::vector<DATAFILE*> masks = objects(dat);
  // One mask per autotile frame, in frame order, named M00, M01 and so on.
  ASSERT_EQ(masks.size(), size_t(AUTOTILE_FRAMES));
  for (int m = 0; m < AUTOTILE_FRAMES; ++m) {
    SCOPED_TRACE("mask " + std::to_string(m));
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", m);
    EXPECT_EQ(prop(masks[size_t(m)], TILE_PROP_NAME), name);
    ASSERT_EQ(masks[size_t(m)]->type, int(TILE_TYPE_BMP));
    BITMAP* bmp = bitmap(masks[size_t(m)]);
    ASSERT_EQ(bitmap_color_depth(bmp), 8);
    ASSERT_EQ(bmp->w, 32);
    ASSERT_EQ(bmp->h, 32);
    // The centre of every mask is fully kept.
    EXPECT_EQ(getpixel(bmp, 16, 16), 255);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int v = getpixel(bmp, x, y);
        // With no values from 1 to 99, the < 100 tests below split pixels cleanly into masked (0)
        // and kept (100 and above).
        ASSERT_FALSE(v >= 1 && v <= 99) << x << ", " << y << ": " << v;
      }
    const char* p = autotile_patterns[m];
    // A '.' at a neighbour's place in the pattern marks that neighbour as open.
    auto open = [p](int n) { return p[n] == '.'; };
    // Mid-edge pixels: masked out exactly where that edge is open.
    EXPECT_EQ(getpixel(bmp, 16, 0) < 100, open(AUTOTILE_N));
    EXPECT_EQ(getpixel(bmp, 16, 31) < 100, open(AUTOTILE_S));
    EXPECT_EQ(getpixel(bmp, 0, 16) < 100, open(AUTOTILE_W));
    EXPECT_EQ(getpixel(bmp, 31, 16) < 100, open(AUTOTILE_E));
    // Corner pixels: where an edge beside it is open, or at a notch.
    struct CORNER {
      int x, y, diagonal, edge_v, edge_h;
    };
    // Each corner pixel is paired with its diagonal and its two adjoining edges. For example, (0,
    // 0) must be masked when N, W or NW is open.
    const CORNER corners[] = {{0, 0, AUTOTILE_NW, AUTOTILE_N, AUTOTILE_W},
                              {31, 0, AUTOTILE_NE, AUTOTILE_N, AUTOTILE_E},
                              {0, 31, AUTOTILE_SW, AUTOTILE_S, AUTOTILE_W},
                              {31, 31, AUTOTILE_SE, AUTOTILE_S, AUTOTILE_E}};
    for (const CORNER& c : corners)
      EXPECT_EQ(getpixel(bmp, c.x, c.y) < 100, open(c.edge_v) || open(c.edge_h) || open(c.diagonal))
          << "corner " << c.x << ", " << c.y;
  }
}

// One tile object as the engine reads it.
struct TILE_EXPECT {
  const char* name;
  int frames;          // 0: a single "BMP "; else a "FILE" of that many frames
  const char* anim;    // "" when missing
  const char* sped;
  const char* tspd;
  const char* opac;
  const char* mask;
  const char* blok;
  std::vector<const char*> pri;  // per frame
  bool has_alpha;                // some pixel not opaque
};

void check_tile_set(DATAFILE* dat, const std::vector<TILE_EXPECT>& expected)
{
  // The top-level objects must match the expected list in count and file order.
  const std::vector<DATAFILE*> tiles = objects(dat);
  ASSERT_EQ(tiles.size(), expected.size());
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TILE_EXPECT& e = expected[i];
    DATAFILE* t = tiles[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(prop(t, TILE_PROP_NAME), e.name);
    EXPECT_EQ(prop(t, TILE_PROP_ANIM), e.anim);
    EXPECT_EQ(prop(t, TILE_PROP_SPED), e.sped);
    EXPECT_EQ(prop(t, TILE_PROP_TSPD), e.tspd);
    EXPECT_EQ(prop(t, TILE_PROP_OPAC), e.opac);
    EXPECT_EQ(prop(t, TILE_PROP_MASK), e.mask);
    EXPECT_EQ(prop(t, TILE_PROP_BLOK), e.blok);
    std::vector<DATAFILE*> frames;
    if (e.frames == 0) {
      ASSERT_EQ(t->type, int(TILE_TYPE_BMP));
      frames.push_back(t);
    } else {
      ASSERT_EQ(t->type, int(TILE_TYPE_FILE));
      // A FILE object's dat is a nested datafile whose objects are the frames.
      frames = objects(static_cast<DATAFILE*>(t->dat));
      ASSERT_EQ(frames.size(), size_t(e.frames));
    }
    bool alpha = false;
    for (size_t f = 0; f < frames.size(); ++f) {
      ASSERT_EQ(frames[f]->type, int(TILE_TYPE_BMP));
      BITMAP* bmp = bitmap(frames[f]);
      EXPECT_EQ(bitmap_color_depth(bmp), 32);
      EXPECT_EQ(bmp->w, 32);
      EXPECT_EQ(bmp->h, 32);
      // A tile counts as having alpha if any of its frames has one pixel below 255.
      alpha = alpha || any_alpha(bmp, 255);
      if (e.frames) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", int(f));
        EXPECT_EQ(prop(frames[f], TILE_PROP_NAME), name);
        // Frames past the pri list must have no PRI property. For example, T08's three frames
        // carry 6, 2 and 1.
        EXPECT_EQ(prop(frames[f], TILE_PROP_PRI), f < e.pri.size() ? e.pri[f] : "");
      }
    }
    EXPECT_EQ(alpha, e.has_alpha);
  }
}

TEST_F(TileData, MetalTileSet)
{
  ASSERT_TRUE(load("gfx/tileset/metal.vrn"));
  std::vector<TILE_EXPECT> expected;
  // T00 to T07 are single bitmaps with no properties at all.
  for (const char* name : {"T00", "T01", "T02", "T03", "T04", "T05", "T06", "T07"})
    expected.push_back({name, 0, "", "", "", "", "", "", {}, false});
  expected.push_back({"T08", 3, "", "", "", "", "std.vrn", "", {"6", "2", "1"}, false});
  expected.push_back({"T09", 1, "", "", "", "", "std.vrn", "", {}, false});
  expected.push_back({"T10", 4, "1", "5", "", "", "", "", {}, false});
  expected.push_back({"T11", 3, "3", "8", "", "", "", "", {}, false});
  expected.push_back({"T12", 4, "2", "6", "", "", "", "", {}, false});
  expected.push_back({"T13", 0, "", "", "3", "30", "", "", {}, false});
  expected.push_back({"T14", 0, "", "", "", "", "", "1", {}, false});
  expected.push_back({"T15", 0, "", "", "", "", "", "", {}, true});
  check_tile_set(dat, expected);
}

TEST_F(TileData, RockTileSet)
{
  ASSERT_TRUE(load("gfx/tileset/rock.vrn"));
  check_tile_set(dat, {
                          {"T00", 2, "", "", "", "", "std.vrn", "", {"3", "1"}, false},
                          {"T01", 1, "", "", "", "", "std.vrn", "", {}, false},
                          {"T02", 0, "", "", "", "", "", "", {}, false},
                          {"T03", 0, "", "", "", "", "", "", {}, false},
                          {"T04", 0, "", "", "", "", "", "", {}, true},
                          {"T05", 4, "1", "10", "", "", "", "", {}, false},
                      });
}

TEST_F(TileData, PlanetTypes)
{
  ASSERT_TRUE(load("gfx/b_stars.vrn"));
  const std::vector<DATAFILE*> planets = objects(dat);
  // Side lengths by planet type; types 0 and 1 give the 48 x 48 and 64 x 64 planets used in the
  // background test.
  const int sides[] = {48, 64, 96, 128, 128, 160, 192, 256};
  ASSERT_EQ(planets.size(), 8u);
  for (size_t i = 0; i < planets.size(); ++i) {
    SCOPED_TRACE(i);
    char name[8];
    std::snprintf(name, sizeof name, "P%02d", int(i));
    EXPECT_EQ(prop(planets[i], TILE_PROP_NAME), name);
    BITMAP* bmp = bitmap(planets[i]);
    EXPECT_EQ(bitmap_color_depth(bmp), 32);
    EXPECT_EQ(bmp->w, sides[i]);
    EXPECT_EQ(bmp->h, sides[i]);
    const int c = sides[i] / 2;
    // The centre is opaque and the corners transparent, so each planet is a disc inside its
    // square.
    EXPECT_EQ(geta32(getpixel(bmp, c, c)), 255);
    EXPECT_EQ(geta32(getpixel(bmp, 0, 0)), 0);
    EXPECT_EQ(geta32(getpixel(bmp, sides[i] - 1, sides[i] - 1)), 0);
    // The rim is soft for a pixel or two, not a wide halo.
    int partly = 0;
    // Scans the middle row; 2 to 4 partly transparent pixels means one or two on each side of the
    // disc.
    for (int x = 0; x < sides[i]; ++x) {
      const int a = geta32(getpixel(bmp, x, c));
      partly += a > 0 && a < 255;
    }
    EXPECT_GE(partly, 2);
    EXPECT_LE(partly, 4);
  }
}

TEST_F(TileData, SmallStars)
{
  ASSERT_TRUE(load("gfx/s_stars.vrn"));
  const std::vector<DATAFILE*> stars = objects(dat);
  ASSERT_EQ(stars.size(), 32u);
  EXPECT_EQ(prop(stars[0], TILE_PROP_NAME), "S00");
  EXPECT_EQ(bitmap(stars[0])->w, 3);
  EXPECT_EQ(bitmap(stars[0])->h, 3);
  EXPECT_EQ(prop(stars[31], TILE_PROP_NAME), "S31");
  for (DATAFILE* s : stars) {
    BITMAP* bmp = bitmap(s);
    EXPECT_EQ(bitmap_color_depth(bmp), 32);
    // Every small star is square, 2 to 7 pixels a side.
    EXPECT_GE(bmp->w, 2);
    EXPECT_LE(bmp->w, 7);
    EXPECT_EQ(bmp->w, bmp->h);
  }
}

TEST_F(TileData, SpaceFog)
{
  ASSERT_TRUE(load("gfx/spacefog.vrn"));
  DATAFILE* red = find_datafile_object(dat, "RED");
  ASSERT_TRUE(red);
  BITMAP* bmp = bitmap(red);
  ASSERT_EQ(bitmap_color_depth(bmp), 32);
  ASSERT_EQ(bmp->w, 256);
  ASSERT_EQ(bmp->h, 256);
  int in_alpha_range = 0;
  int max_seam = 0, max_step = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int c = getpixel(bmp, x, y);
      // Every pixel stays within a dark red range, and only alpha is checked for spread.
      ASSERT_TRUE(getr32(c) >= 60 && getr32(c) <= 140) << x << ", " << y;
      ASSERT_TRUE(getg32(c) >= 10 && getg32(c) <= 30) << x << ", " << y;
      ASSERT_TRUE(getb32(c) >= 10 && getb32(c) <= 40) << x << ", " << y;
      in_alpha_range += geta32(c) >= 16 && geta32(c) <= 110;
      // Tileable: across the wrap the alpha changes no more than inside.
      const int step = std::abs(geta32(c) - geta32(getpixel(bmp, (x + 1) % 256, y)));
      if (x == 255)
        max_seam = std::max(max_seam, step);
      else
        max_step = std::max(max_step, step);
    }
  // More than 90% of the pixels, 58982 of 65536, must have alpha from 16 to 110.
  EXPECT_GT(in_alpha_range, 256 * 256 * 9 / 10);
  EXPECT_LE(max_seam, max_step);
}

}  // namespace
