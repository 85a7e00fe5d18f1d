/*
 * Checks the autotile table and BRS_MAP::compute_autotile. Every neighbour pattern must match
 * exactly one frame, the try order must name each frame once, and small layers built from text
 * rows must give the expected frame at a chosen field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layer_builder.h"
#include "tiles/autotile_table.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

namespace {

TEST(TileAutotile, EveryNeighbourhoodMatchesExactlyOneFrame)
{
  // Each of the 256 values of same is one combination of neighbours, so the loop covers them all.
  for (uint32_t same = 0; same < 256; ++same) {
    int matches = 0;
    for (int frame = 0; frame < AUTOTILE_FRAMES; ++frame)
      matches += autotile_matches(frame, same);
    EXPECT_EQ(matches, 1) << "neighbours " << same;
    EXPECT_TRUE(autotile_matches(autotile_frame(same), same)) << "neighbours " << same;
  }
  // Sorted, the try order must read 0, 1, 2 and so on, so no frame among the first AUTOTILE_FRAMES
  // entries is missing or repeated.
  std::vector<int32_t> order(std::begin(autotile_try_order), std::end(autotile_try_order));
  std::sort(order.begin(), order.end());
  for (int i = 0; i < AUTOTILE_FRAMES; ++i)
    EXPECT_EQ(order[size_t(i)], i);
}

TEST(TileAutotile, FramesOfFieldsByTheirNeighbours)
{
  struct CASE {
    const char* what;
    uint32_t flags;
    std::vector<std::string> rows;
    int x, y;
    int frame;
  };
  // Each case gives the layer flags, the rows for build_layer, the field's column and row in those
  // rows, and the frame expected there.
  const CASE cases[] = {
      {"alone in empty space", 0, {".....", "..#..", "....."}, 2, 1, 28},
      {"alone in a 1 x 1 layer: every neighbour outside counts as same", 0, {"#"}, 0, 0, 0},
      {"the centre of a 3 x 3 block", 0, {".....", ".###.", ".###.", ".###.", "....."}, 2, 2, 0},
      {"the top middle of a 3 x 3 block", 0, {".....", ".###.", ".###.", ".###.", "....."}, 2, 1, 2},
      {"the end of a strip going west", 0, {"....", "###.", "...."}, 2, 1, 9},
      {"a piece of a vertical strip", 0, {".#.", ".#.", ".#."}, 1, 1, 30},
      {"beside another autotile", 0, {"#1"}, 0, 0, 1},
      {"beside a field whose tile is gone", 0, {"#o"}, 0, 0, 1},
      {"an endless layer does not wrap its neighbours", MAP_ENDLESS, {"#.."}, 0, 0, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BRS_MAP layer(c.flags);
    build_layer(layer, c.rows);
    BRS_FIELD* field = layer.get_fieldm(c.x, c.y, false);
    ASSERT_TRUE(field);
    layer.compute_autotile(field);
    EXPECT_EQ(field->get_frame(), c.frame);
  }
}

TEST(TileAutotile, FieldsOutsideTheLayerAreLeftAlone)
{
  BRS_MAP layer(0);
  build_layer(layer, {"##"});
  BRS_FIELD stray;
  stray.set_index(0);
  stray.set_position(5, 0, 32);
  stray.set_frame(7);
  // The stray field sits at x 5 of a two-field layer, so its frame 7 must survive; a null field
  // must also return without effect.
  layer.compute_autotile(&stray);
  EXPECT_EQ(stray.get_frame(), 7);
  layer.compute_autotile(nullptr);
}

}  // namespace
