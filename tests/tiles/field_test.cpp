/*
 * Tests single fields and the layers that hold them, without drawing anything. Tiles come from
 * TEST_TILESET, and each test drives BRS_FIELD or BRS_MAP directly. The tests cover how frames
 * step for each ANIM kind and SPED delay, the TSPD opacity pulse, lookups and removal inside and
 * outside the grid on normal and endless layers, and pixel lookups. They also cover a layer that
 * was never created, the sizes create accepts, loading and saving the fixed-size field record, how
 * stored values are brought back into range, and how tile use counts follow the fields.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tile_fixture.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/tile_codes.h"

namespace {

using TileField = TILE_TEST;

TEST_F(TileField, AnimationByKindAndDelay)
{
  // Three frames; the frames shown after each step, and when steps come:
  // every tick for a delay of 0 or 1, and for 128 and more (a negative
  // count), else every delay ticks from the first tick on.
  struct KIND {
    const char* anim;
    std::vector<int> frames;
  };
  // Kind 1 counts up through the three frames, kind 2 counts down, and kind 3 runs forward and
  // back, showing each end frame twice. Every list repeats within six entries, so indexing by
  // (steps - 1) % 6 is enough for 20 ticks.
  const KIND kinds[] = {
      {"1", {1, 2, 0, 1, 2, 0, 1, 2}},
      {"2", {2, 1, 0, 2, 1, 0, 2, 1}},
      {"3", {1, 2, 2, 1, 0, 0, 1, 2}},
  };
  // 200 stands for the large delays. The test expects it to step on every tick, like 0 and 1.
  const int delays[] = {0, 1, 3, 200};
  for (const KIND& kind : kinds)
    for (int delay : delays) {
      SCOPED_TRACE(std::string("ANIM ") + kind.anim + " SPED " + std::to_string(delay));
      TEST_TILESET tiles({{3, {{TILE_PROP_ANIM, kind.anim}, {TILE_PROP_SPED, std::to_string(delay)}}, {}}});
      BRS_FIELD field;
      field.set_tile(&tiles.tileman, 0);
      ASSERT_TRUE(field.is_animated());
      ASSERT_EQ(field.get_frame(), 0);
      // Only delay 3 waits between steps. Every other delay here steps once per tick.
      const int period = delay == 3 ? 3 : 1;
      for (int tick = 1; tick <= 20; ++tick) {
        field.animate();
        // The first step comes on tick 1. With period 3, ticks 1 to 3 give 1 step and tick 4 gives
        // (4 - 1) / 3 + 1 = 2, so tick 4 shows frames[1].
        const int steps = (tick - 1) / period + 1;
        const int expected = kind.frames[size_t((steps - 1) % 6)];
        ASSERT_EQ(field.get_frame(), expected) << "tick " << tick;
      }
    }
}

TEST_F(TileField, OpacityPulseStaysBetweenZeroAndOne)
{
  // TSPD 1 gives steps of 0.05, so going from 1.0 down to 0 takes 20 ticks. The 200 ticks
  // therefore cover several full swings.
  TEST_TILESET tiles({{0, {{TILE_PROP_TSPD, "1"}}, {}}});
  BRS_FIELD field;
  field.set_tile(&tiles.tileman, 0);
  ASSERT_FLOAT_EQ(field.get_opacity(), 1.0f);
  float low = 1, high = 0;
  bool rose_after_low = false;
  std::vector<float> first;
  for (int tick = 0; tick < 200; ++tick) {
    field.animate();
    const float o = field.get_opacity();
    ASSERT_GE(o, 0.0f);
    ASSERT_LE(o, 1.0f);
    if (tick < 3)
      first.push_back(o);
    // This becomes true once the opacity has come within 0.01 of zero and later stands at least
    // 0.04 above the lowest value seen. That shows the pulse turns back up instead of stopping at
    // 0.
    rose_after_low = rose_after_low || (low < 0.01f && o > low + 0.04f);
    low = std::min(low, o);
    high = std::max(high, o);
  }
  EXPECT_NEAR(first[0], 1.0f, 1e-5f);  // the first step up is taken back at once
  EXPECT_NEAR(first[1], 0.95f, 1e-5f);
  EXPECT_NEAR(first[2], 0.90f, 1e-5f);
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
  EXPECT_TRUE(rose_after_low);
}

TEST_F(TileField, LookupsOutsideTheGrid)
{
  struct CASE {
    int x, y;
    int endless_index;  // field found on an endless layer (index = x + y * 4)
  };
  // On an endless layer, coordinates wrap by width 4 and height 3. For example, (-1, -1) lands on
  // column 3, row 2, which is index 11. INT_MAX wraps to column 3 and INT_MIN to column 0.
  const CASE cases[] = {
      {4, 0, 0}, {-1, -1, 3 + 2 * 4}, {INT_MAX, 0, 3}, {INT_MIN, 0, 0}, {2, 1, 2 + 1 * 4},
  };
  for (const CASE& c : cases)
    for (uint32_t flags : {0u, MAP_ENDLESS}) {
      SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (flags ? " endless" : " normal"));
      BRS_MAP layer(flags | MAP_VERBOSE);
      ASSERT_TRUE(layer.create(4, 3, 32));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          layer.get_fieldm(x, y, true)->set_index(x + y * 4);
      const bool inside = c.x >= 0 && c.x < 4 && c.y >= 0 && c.y < 3;
      BRS_FIELD* found = layer.get_fieldm(c.x, c.y, false);
      // On a normal layer, a coordinate outside the grid finds nothing. An endless layer always
      // finds a field.
      if (flags || inside) {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->get_index(), c.endless_index);
      } else {
        EXPECT_EQ(found, nullptr);
      }
      // Removal wraps on every layer.
      layer.remove_field(c.x, c.y);
      int left = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          BRS_FIELD* f = layer.get_fieldm(x, y, false);
          left += f != nullptr;
          if (x + y * 4 == c.endless_index) {
            EXPECT_EQ(f, nullptr);
          }
        }
      // In every case exactly one of the twelve fields goes, and it is the wrapped one, even on a
      // normal layer.
      EXPECT_EQ(left, 11);
    }
}

TEST_F(TileField, PixelLookupsAndALayerOfSizeZero)
{
  BRS_MAP layer(0);
  ASSERT_TRUE(layer.create(3, 3, 32));
  layer.get_fieldm(0, 0, true)->set_index(7);
  // Divided toward zero: -31 .. -1 are column 0.
  EXPECT_EQ(layer.get_fieldm_px(-31, 31, false)->get_index(), 7);
  // Pixel 32 is already column 1, which holds no field.
  EXPECT_EQ(layer.get_fieldm_px(32, 0, false), nullptr);

  // This layer is never given a size. Each call below is expected to return without effect:
  // lookups give null, get_cell gives -1, there is no preview and no collision data, and draw
  // accepts a null tile manager.
  BRS_MAP empty(MAP_ENDLESS);
  EXPECT_EQ(empty.get_fieldm(0, 0, true), nullptr);
  EXPECT_EQ(empty.get_fieldm_px(5, 5, true), nullptr);
  EXPECT_EQ(empty.get_cell(0, 0), -1);
  empty.remove_field(1, 1);
  empty.remove_field_px(1, 1);
  empty.init_fields();
  empty.animate();
  empty.set_preview(0, 0, 1);
  EXPECT_EQ(empty.get_preview(), nullptr);
  empty.draw(0, 0, 800, 600, 0, 0, nullptr);
  empty.compute_collision_data();
  EXPECT_FALSE(empty.has_collision_data());
}

TEST_F(TileField, SizesALayerTakes)
{
  struct CASE {
    int w, h, field_size;
    bool ok;
  };
  // Widths and heights from 1 to 2040 are accepted with fields of 32. Zero, negative and 2041 are
  // refused, and so are field sizes 0 and 33.
  const CASE cases[] = {
      {1, 1, 32, true},       {2040, 1, 32, true},  {1, 2040, 32, true}, {0, 5, 32, false},
      {5, 0, 32, false},      {2041, 1, 32, false}, {1, -1, 32, false},  {5, 5, 0, false},
      {5, 5, 33, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " of " + std::to_string(c.field_size));
    BRS_MAP layer(0);
    EXPECT_EQ(layer.create(c.w, c.h, c.field_size), c.ok);
    // A refused create leaves the layer's width at 0.
    EXPECT_EQ(layer.get_width(), c.ok ? c.w : 0);
  }
  BRS_MAP biggest(0);
  ASSERT_TRUE(biggest.create(2040, 2040, 32));
  EXPECT_EQ(biggest.get_cell_count(), 65536) << "numbers 0 .. 65535 fit a cell entry";
  // The log keeps this line from the 2041 x 1 case in the loop above.
  EXPECT_TRUE(logged("BRS_MAP::create(): invalid size: 2041 x 1 fields of 32 pixels"));
}

// Builds a byte vector from a list of ints, each cut to its low eight bits.
std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
  std::vector<uint8_t> out;
  for (int b : list)
    out.push_back(uint8_t(b));
  return out;
}

TEST_F(TileField, RecordBytes)
{
  // Six tiles of four frames; tile 1 is 25 % transparent.
  std::vector<TEST_TILE> six(6, TEST_TILE{4, {}, {}});
  six[1].props = {{TILE_PROP_OPAC, "25"}};
  TEST_TILESET tiles(six);

  // Loading this record and saving it back must give the same bytes, so every stored counter
  // survives the round trip.
  const std::vector<uint8_t> stored = bytes({0x05, 0x00, 0x02, 0x00, 0x03, 0x01, 0x00, 0x01, 0xE8, 0x03});
  BRS_FIELD field;
  field.load_record(stored.data(), &tiles.tileman);
  EXPECT_EQ(field.get_index(), 5);
  EXPECT_EQ(field.get_tile(), tiles.tileman.get_tile(5));
  EXPECT_EQ(field.get_frame(), 2);
  EXPECT_EQ(field.get_anim_counter(), 3);
  EXPECT_EQ(field.get_anim_step(), 1);
  EXPECT_EQ(field.get_pulse_counter(), 0);
  EXPECT_EQ(field.get_pulse_direction(), 1);
  EXPECT_FLOAT_EQ(field.get_opacity(), 1.0f);
  std::vector<uint8_t> saved(FIELD_RECORD_SIZE);
  field.save_record(saved.data());
  EXPECT_EQ(saved, stored);

  BRS_FIELD faded;
  // A field newly given tile 1 is saved with that tile's reduced opacity. The whole record is
  // compared.
  faded.set_tile(&tiles.tileman, 1);
  faded.save_record(saved.data());
  EXPECT_EQ(saved, bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0xEE, 0x02}));

  // A field whose tile is gone is written as no field, with its own values.
  BRS_FIELD gone;
  gone.set_tile(&tiles.tileman, 3);
  // forget_tile leaves the field without a tile but keeps its own counters.
  gone.forget_tile();
  gone.save_record(saved.data());
  EXPECT_EQ(saved[0], 0xFF);
  EXPECT_EQ(saved[1], 0xFF);
}

TEST_F(TileField, StoredStateIsMadeConsistent)
{
  TEST_TILESET tiles({TEST_TILE{4, {}, {}}});
  struct CASE {
    const char* what;
    std::vector<uint8_t> record;
    int index, frame, step, direction;
  };
  // The tile has four frames, 0 to 3, so a stored frame outside that range becomes 0. Step and
  // direction end up as 1 or -1: 0 and 5 become 1, while -1 and -7 become -1. An index the manager
  // has no tile for becomes -1, with frame 0.
  const CASE cases[] = {
      {"a frame past the tile's last", bytes({0, 0, 4, 0, 0, 1, 0, 1, 0, 0}), 0, 0, 1, 1},
      {"a negative frame", bytes({0, 0, 0xFF, 0xFF, 0, 1, 0, 1, 0, 0}), 0, 0, 1, 1},
      {"the last frame", bytes({0, 0, 3, 0, 0, 1, 0, 1, 0, 0}), 0, 3, 1, 1},
      {"step and direction 0", bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0, 1, 1, 1},
      {"step 5 and direction -7", bytes({0, 0, 1, 0, 0, 5, 0, 0xF9, 0, 0}), 0, 1, 1, -1},
      {"step and direction -1", bytes({0, 0, 1, 0, 0, 0xFF, 0, 0xFF, 0, 0}), 0, 1, -1, -1},
      {"a tile the manager lacks", bytes({9, 0, 2, 0, 0, 1, 0, 1, 0, 0}), -1, 0, 1, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BRS_FIELD field;
    field.load_record(c.record.data(), &tiles.tileman);
    EXPECT_EQ(field.get_index(), c.index);
    EXPECT_EQ(field.get_frame(), c.frame);
    EXPECT_EQ(field.get_anim_step(), c.step);
    EXPECT_EQ(field.get_pulse_direction(), c.direction);
  }
}

TEST_F(TileField, UsageFollowsTheFields)
{
  TEST_TILESET tiles(std::vector<TEST_TILE>(2));
  BRS_TILE* tile = tiles.tileman.get_tile(0);
  {
    // The layer lives in an inner scope so that its destruction can be checked afterwards.
    BRS_MAP layer(0);
    ASSERT_TRUE(layer.create(3, 1, 32));
    layer.get_fieldm(0, 0, true)->set_tile(&tiles.tileman, 0);
    layer.get_fieldm(1, 0, true)->set_tile(&tiles.tileman, 0);
    EXPECT_EQ(tile->get_used(), 2);
    EXPECT_TRUE(tile->has_flag(TILE_IN_USE));
    EXPECT_TRUE(tiles.set.is_in_use());
    // Giving the field a different tile moves one use from tile 0 to tile 1.
    layer.get_fieldm(1, 0, false)->set_tile(&tiles.tileman, 1);
    EXPECT_EQ(tile->get_used(), 1);
    // Removing the last field on tile 0 drops its count to 0 and clears TILE_IN_USE.
    layer.remove_field(0, 0);
    EXPECT_EQ(tile->get_used(), 0);
    EXPECT_FALSE(tile->has_flag(TILE_IN_USE));
  }
  EXPECT_EQ(tiles.tileman.get_tile(1)->get_used(), 0) << "the layer's deletion released its fields";
}

}  // namespace
