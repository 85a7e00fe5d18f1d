/*
 * Checks how datafiles become tiles and how the tile manager keeps them. The tests cover the
 * generated metal and rock sets, hand-built tiles that fall back to plain ones or hold nothing,
 * and the active and loaded lists of sets. They also cover the renumbering of map fields after
 * sets move or are removed, and the weighted random choice of a field's variation. Tests run under
 * TILE_TEST, so sets load from a copied data directory, rand() is seeded and log lines can be
 * searched. Hand-built sets come from TEST_TILESET, or are torn down by hand in the same order it
 * uses.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/texture.h"
#include "dfedit/dfedit.h"
#include "mkdata/tile_data.h"
#include "tile_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"
#include "tiles/tile_codes.h"

namespace {

using TileSet = TILE_TEST;

// geta32 reads a 32-bit pixel's alpha, where 0 is transparent and 255 is opaque.
int alpha_at(TEXTURE* image, int x, int y) { return geta32(getpixel(image->get_bitmap(), x, y)); }

TEST_F(TileSet, TheBuildersSets)
{
  BRS_TILEMAN tileman(0);
  ASSERT_TRUE(tileman.add_set("metal.vrn"));
  ASSERT_TRUE(tileman.add_set("rock.vrn"));
  tileman.generate_tilearray();
  // There are 22 tiles: metal's 16 at indices 0 to 15, then rock's 6.
  ASSERT_EQ(tileman.get_tile_count(), 22);

  struct CASE {
    int index;
    int frames, variations;
    uint32_t flags;
    int sped, tspd;
    std::vector<int> weights;
  };
  // Tiles with 47 frames are generated from the masks. weights lists get_pri for each variation,
  // and tiles without weights read 0.
  const CASE cases[] = {
      {0, 1, 1, 0, 0, 0, {0}},
      {8, 47, 3, TILE_GENERATED, 0, 0, {6, 2, 1}},
      {9, 47, 1, TILE_GENERATED, 0, 0, {0}},
      {10, 4, 1, TILE_ANIM_FORWARD, 5, 0, {0}},
      {11, 3, 1, TILE_ANIM_PINGPONG, 8, 0, {0}},
      {12, 4, 1, TILE_ANIM_BACKWARD, 6, 0, {0}},
      {13, 1, 1, TILE_PULSE, 0, 3, {0}},
      {14, 1, 1, TILE_BLOCK, 0, 0, {0}},
      {16, 47, 2, TILE_GENERATED, 0, 0, {3, 1}},
      {17, 47, 1, TILE_GENERATED, 0, 0, {0}},
      {21, 4, 1, TILE_ANIM_FORWARD, 10, 0, {0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE("tile " + std::to_string(c.index));
    BRS_TILE* tile = tileman.get_tile(c.index);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->get_frames(), c.frames);
    EXPECT_EQ(tile->get_variations(), c.variations);
    EXPECT_EQ(tile->get_flags(), c.flags);
    EXPECT_EQ(tile->get_sped(), c.sped);
    EXPECT_EQ(tile->get_tspd(), c.tspd);
    for (size_t v = 0; v < c.weights.size(); ++v)
      EXPECT_EQ(tile->get_pri(int(v)), c.weights[v]);
    // get_pri one past the last variation reads 0. Images outside the frame or variation range, or
    // at frame -1, are nullptr.
    EXPECT_EQ(tile->get_pri(c.variations), 0);
    for (int v = 0; v < c.variations; ++v)
      for (int f = 0; f < c.frames; ++f) {
        TEXTURE* image = tile->get_image(f, v);
        ASSERT_TRUE(image && image->get_bitmap());
        EXPECT_EQ(image->get_width(), 32);
      }
    EXPECT_EQ(tile->get_image(c.frames, 0), nullptr);
    EXPECT_EQ(tile->get_image(0, c.variations), nullptr);
    EXPECT_EQ(tile->get_image(-1, 0), nullptr);
  }
  EXPECT_FLOAT_EQ(tileman.get_tile(13)->get_opacity(), 0.7f);
  // The shapes come from the masks: the lone field's image is cut round,
  // the surrounded one is whole.
  TEXTURE* lone = tileman.get_tile(8)->get_image(28, 2);
  TEXTURE* whole = tileman.get_tile(8)->get_image(0, 2);
  EXPECT_EQ(alpha_at(lone, 0, 0), 0);
  EXPECT_EQ(alpha_at(lone, 16, 16), 255);
  EXPECT_EQ(alpha_at(whole, 0, 0), 255);
  EXPECT_NE(std::string(lone->get_name()), std::string(whole->get_name()));
  // Each frame's image takes the name of the mask it was cut from, so frame 28 gives M28.
  EXPECT_EQ(std::string(lone->get_name()), "M28");
}

TEST_F(TileSet, TilesThatStayPlain)
{
  ASSERT_TRUE(write_data_file("gfx/tilemask/m46.vrn", make_tilemask_datafile(32, 46)));
  // These are 47 white 32-bit masks. The count is right, so only the depth check can fail, and its
  // message is the one expected.
  DATAFILE* colour_masks = dfedit_load_datafile(nullptr, 0, nullptr);
  for (int m = 0; m < 47; ++m) {
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", m);
    BITMAP* bmp = create_bitmap_ex(32, 32, 32);
    clear_to_color(bmp, makeacol32(255, 255, 255, 255));
    colour_masks = dfedit_insert_object(colour_masks, nullptr, name, DAT_BITMAP, bmp, 0);
  }
  ASSERT_TRUE(write_data_file("gfx/tilemask/colour.vrn", colour_masks));

  struct CASE {
    const char* what;
    TEST_TILE tile;
    const char* line;
  };
  // Each tile is written as {frames, properties, weights}, and line is text the log must hold.
  // Even ../tilemask/std.vrn, which climbs back into the mask folder to a file used elsewhere, is
  // logged as not found.
  const CASE cases[] = {
      {"animated and masked", {3, {{TILE_PROP_ANIM, "1"}, {TILE_PROP_MASK, "std.vrn"}}, {}},
       "ANIM and MASK may not be used together"},
      {"46 masks", {1, {{TILE_PROP_MASK, "m46.vrn"}}, {}}, "invalid number of masks in"},
      {"masks that are not 8-bit", {1, {{TILE_PROP_MASK, "colour.vrn"}}, {}}, "is not an 8-bit bitmap"},
      {"a missing mask file", {1, {{TILE_PROP_MASK, "none.vrn"}}, {}}, "couldn't find masks"},
      {"a mask file outside the mask folder", {1, {{TILE_PROP_MASK, "../tilemask/std.vrn"}}, {}},
       "couldn't find masks (../tilemask/std.vrn)"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set is made for each case and destroyed at the end of that pass. Each tile falls
    // back to a plain one with its own frame count and a single variation.
    TEST_TILESET tiles({c.tile});
    BRS_TILE* tile = tiles.tileman.get_tile(0);
    EXPECT_FALSE(tile->has_flag(TILE_GENERATED));
    EXPECT_EQ(tile->get_frames(), c.tile.frames);
    EXPECT_EQ(tile->get_variations(), 1);
    ASSERT_TRUE(tile->get_image(0));
    EXPECT_TRUE(logged(c.line));
  }

  // The animated one still animates.
  TEST_TILESET animated({cases[0].tile});
  // The field is declared after animated, so it is destroyed first, as TEST_TILESET requires. One
  // animate() call moves the 3-frame tile from frame 0 to frame 1.
  BRS_FIELD field;
  field.set_tile(&animated.tileman, 0);
  field.animate();
  EXPECT_EQ(field.get_frame(), 1);
}

TEST_F(TileSet, MasksOfAnotherSizeMakeEmptyImages)
{
  ASSERT_TRUE(write_data_file("gfx/tilemask/small.vrn", make_tilemask_datafile(16, 47)));
  // These masks are 16 pixels on a 32-pixel tile. The tile is still generated with 47 frames and 2
  // variations, but its images hold no bitmap.
  TEST_TILESET tiles({{2, {{TILE_PROP_MASK, "small.vrn"}}, {}}});
  BRS_TILE* tile = tiles.tileman.get_tile(0);
  EXPECT_TRUE(tile->has_flag(TILE_GENERATED));
  EXPECT_EQ(tile->get_frames(), 47);
  EXPECT_EQ(tile->get_variations(), 2);
  ASSERT_TRUE(tile->get_image(5, 1));
  EXPECT_EQ(tile->get_image(5, 1)->get_bitmap(), nullptr);
  EXPECT_TRUE(logged("don't fit a 32x32 tile"));
}

TEST_F(TileSet, ObjectsThatAreNoTile)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  DATAFILE* nested = dfedit_load_datafile(nullptr, 0, nullptr);
  // T00 has a usable bitmap frame, yet its DATA frame F01 leaves the whole tile with no frames,
  // like the plain DATA object T01.
  nested = dfedit_insert_object(nested, nullptr, "F00", DAT_BITMAP, create_bitmap_ex(32, 32, 32), 0);
  nested = dfedit_insert_object(nested, nullptr, "F01", DAT_DATA, dfedit_alloc(4), 4);
  dat = dfedit_insert_object(dat, nullptr, "T00", DAT_FILE, nested, 0);
  dat = dfedit_insert_object(dat, nullptr, "T01", DAT_DATA, dfedit_alloc(4), 4);
  // A "FILE" without frames, even as an autotile, has nothing to show.
  DATAFILE* empty = nullptr;
  dat = dfedit_insert_object(dat, &empty, "T02", DAT_FILE, dfedit_load_datafile(nullptr, 0, nullptr), 0);
  dfedit_set_property(empty, int(TILE_PROP_MASK), "std.vrn");
  BRS_TILESET set;
  ASSERT_TRUE(set.load(dat));
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(set.get_tile(t)->get_frames(), 0);
    EXPECT_EQ(set.get_tile(t)->get_image(0), nullptr);
  }
  EXPECT_TRUE(logged("BRS_TILE::set_gfx(): invalid data"));

  // Fields showing them draw nothing, and say nothing about it every frame.
  BRS_TILEMAN tileman(0);
  tileman.add_set(&set);
  tileman.generate_tilearray();
  {
    // Three fields of 32 pixels are drawn over the whole 96 by 32 area, so each empty tile is
    // reached.
    BRS_MAP layer(0);
    ASSERT_TRUE(layer.create(3, 1, 32));
    for (int t = 0; t < 3; ++t)
      layer.get_fieldm(t, 0, true)->set_tile(&tileman, t);
    layer.init_fields();
    layer.draw(0, 0, 96, 32, 0, 0, &tileman);
    EXPECT_FALSE(logged("tried to access invalid"));
  }
  // The layer's scope has closed. The manager then lets go of the set before the set is cleared
  // and the datafile unloaded, in the same order as TEST_TILESET's destructor.
  tileman.clear_sets();
  tileman.generate_tilearray();
  set.clear();
  unload_datafile(dat);
}

TEST_F(TileSet, TheActiveList)
{
  BRS_TILEMAN tileman(0);
  EXPECT_FALSE(tileman.add_set("missing.vrn"));
  EXPECT_TRUE(logged("BRS_TILESET::load(): unable to open"));

  // The record holds a name, a first index and a tile count. Metal holds 16 tiles, so a record of
  // 15 is refused and nothing is loaded.
  SETINFO_RECORD metal{"metal.vrn", 0, 15};
  EXPECT_FALSE(tileman.add_set(metal)) << "a fresh set must have the record's tile count";
  EXPECT_TRUE(logged("set has invalid amount of tiles ('metal.vrn')"));
  EXPECT_EQ(tileman.get_loaded_count(), 0);
  metal.tile_count = 16;
  ASSERT_TRUE(tileman.add_set(metal));
  EXPECT_FALSE(tileman.add_set(metal)) << "already active";
  EXPECT_FALSE(logged("in use already")) << "said only when verbose";
  ASSERT_TRUE(tileman.add_set("rock.vrn"));
  tileman.generate_tilearray();

  SETINFO_RECORD info;
  // Rock follows metal, so its tiles start at 16; index 2 is one past the two active sets.
  ASSERT_TRUE(tileman.get_set_info(1, &info));
  EXPECT_STREQ(info.name, "rock.vrn");
  EXPECT_EQ(info.first_index, 16);
  EXPECT_EQ(info.tile_count, 6);
  EXPECT_FALSE(tileman.get_set_info(2, &info));

  tileman.xchange_sets(0, 2);  // the count itself is outside
  EXPECT_STREQ(tileman.get_set(0)->get_name(), "metal.vrn");
  tileman.xchange_sets(0, 1);
  EXPECT_STREQ(tileman.get_set(0)->get_name(), "rock.vrn");

  // A set still loaded is reused whatever the record says.
  tileman.remove_set(1);
  // Index 5 names no set, so only the first removal counts and one set stays active.
  tileman.remove_set(5);
  EXPECT_EQ(tileman.get_set_count(), 1);
  EXPECT_TRUE(tileman.add_set(SETINFO_RECORD{"metal.vrn", 0, 99}));
  tileman.remove_set(0);
  tileman.remove_set(0);
  EXPECT_EQ(tileman.get_set_count(), 0);
  tileman.generate_tilearray();
  EXPECT_EQ(tileman.get_tile_count(), 0);
  EXPECT_EQ(tileman.get_loaded_count(), 2) << "an empty array purges nothing";
  // With no set active, purge_unused_sets unloads both.
  tileman.purge_unused_sets();
  EXPECT_EQ(tileman.get_loaded_count(), 0);
  ASSERT_TRUE(tileman.add_set("rock.vrn"));
  ASSERT_TRUE(tileman.add_set("metal.vrn"));
  // Rock, at index 0, comes off the list; rebuilding the array then keeps only metal loaded.
  tileman.remove_set(0);
  tileman.generate_tilearray();
  EXPECT_EQ(tileman.get_loaded_count(), 1) << "a non-empty array purges the rest";

  // TILEMAN_VERBOSE makes the refused duplicate appear in the log.
  BRS_TILEMAN verbose(TILEMAN_VERBOSE);
  ASSERT_TRUE(verbose.add_set("rock.vrn"));
  EXPECT_FALSE(verbose.add_set("rock.vrn"));
  EXPECT_TRUE(logged("BRS_TILEMAN::add_set(): set 'rock.vrn' in use already"));
}

// Which tile each field of layer 0 of map 0 shows, and its global index.
struct SHOWN {
  BRS_TILE* tile;
  int index;
};

// Returns one entry per column of row 0, from left to right.
std::vector<SHOWN> shown(BRISKEL& engine)
{
  std::vector<SHOWN> out;
  BRS_MAP* layer = engine.get_map(0, 0);
  for (int x = 0; x < layer->get_width(); ++x) {
    BRS_FIELD* f = layer->get_fieldm(x, 0, false);
    out.push_back({f->get_tile(), f->get_index()});
  }
  return out;
}

TEST_F(TileSet, RenumberingAfterTheSetsChanged)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.is_initialized());
  BRS_TILEMAN* tileman = engine.get_tileman();
  ASSERT_TRUE(tileman->add_set("metal.vrn"));  // A: tiles 0 .. 15
  ASSERT_TRUE(tileman->add_set("rock.vrn"));   // B: tiles 16 .. 21
  tileman->generate_tilearray();
  ASSERT_TRUE(engine.create_maps(3, 1));
  BRS_MAP* layer = engine.get_map(0, 0);
  // Field 0 shows A's tile 3. Fields 1 and 2 show B's tiles 2 and 5, which are global indices 18
  // and 21.
  layer->get_fieldm(0, 0, true)->set_tile(tileman, 3);
  layer->get_fieldm(1, 0, true)->set_tile(tileman, 18);
  layer->get_fieldm(2, 0, true)->set_tile(tileman, 21);
  BRS_TILE* a3 = tileman->get_tile(3);
  BRS_TILE* b2 = tileman->get_tile(18);
  BRS_TILE* b5 = tileman->get_tile(21);

  // The dialog: B before A.
  tileman->backup_sets();
  // These calls come before the swap, as the dialog makes them. After the swap B holds 0 to 5 and
  // A holds 6 to 21, so reassign_tiles turns 3 into 6 + 3 = 9 and turns 18 and 21 into 2 and 5.
  // Each field keeps the same BRS_TILE.
  tileman->number_tiles();
  tileman->xchange_sets(0, 1);
  tileman->generate_tilearray();
  engine.reassign_tiles();
  std::vector<SHOWN> after = shown(engine);
  EXPECT_EQ(after[0].tile, a3);
  EXPECT_EQ(after[0].index, 9);
  EXPECT_EQ(after[1].tile, b2);
  EXPECT_EQ(after[1].index, 2);
  EXPECT_EQ(after[2].tile, b5);
  EXPECT_EQ(after[2].index, 5);
  EXPECT_EQ(tileman->get_tile(9), a3);

  // Then A goes: its fields stay, empty; its set is purged once they are
  // renumbered, so the tile they named still exists while they are.
  tileman->backup_sets();
  tileman->number_tiles();
  tileman->remove_set(1);
  // With false, the array is rebuilt without purging. A stays loaded, so the loaded count is 2,
  // and field 0 still counts as a user of its tile until reassign_tiles empties it.
  tileman->generate_tilearray(false);
  EXPECT_EQ(tileman->get_loaded_count(), 2);
  EXPECT_EQ(shown(engine)[0].tile->get_used(), 1);
  engine.reassign_tiles();
  tileman->purge_unused_sets();
  EXPECT_EQ(tileman->get_loaded_count(), 1);
  after = shown(engine);
  EXPECT_EQ(after[0].tile, nullptr);
  EXPECT_EQ(after[0].index, -1);
  EXPECT_EQ(after[1].tile, b2);
  EXPECT_EQ(after[1].index, 2);
  EXPECT_EQ(b2->get_used(), 1);

  // No sets at all: every field is left without a tile.
  tileman->number_tiles();
  tileman->remove_set(0);
  tileman->generate_tilearray();
  engine.reassign_tiles();
  for (const SHOWN& s : shown(engine)) {
    EXPECT_EQ(s.tile, nullptr);
    EXPECT_EQ(s.index, -1);
  }
}

TEST_F(TileSet, RandomVariationsFollowTheWeights)
{
  // Shares: variation 0 its weight and one more (3 of 4), variation 1 none,
  // variation 2 one; a negative weight counts as none.
  TEST_TILESET tiles({{4, {{TILE_PROP_MASK, "std.vrn"}}, {"2", "0", "1", "-5"}}});
  BRS_TILE* tile = tiles.tileman.get_tile(0);
  ASSERT_EQ(tile->get_variations(), 4);
  // The weight of -5 is stored as 0.
  EXPECT_EQ(tile->get_pri(3), 0);
  int counts[4] = {0, 0, 0, 0};
  // Shares of 3 and 1 out of 4 give about 600 and 200 of the 800 picks. The bounds leave room for
  // chance, and the seed from SetUp makes the run repeat.
  for (int i = 0; i < 800; ++i) {
    BRS_FIELD field;
    field.set_tile(&tiles.tileman, 0);
    ASSERT_GE(field.get_variation(), 0);
    ASSERT_LT(field.get_variation(), 4);
    ++counts[field.get_variation()];
  }
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[3], 0);
  EXPECT_GT(counts[2], 100);
  EXPECT_GT(counts[0], 2 * counts[2]);

  // Without PRI weights, the new field takes variation 0 even though there are two.
  TEST_TILESET unweighted({{2, {{TILE_PROP_MASK, "std.vrn"}}, {}}});
  BRS_FIELD field;
  field.set_tile(&unweighted.tileman, 0);
  EXPECT_EQ(field.get_variation(), 0);
}

}  // namespace
