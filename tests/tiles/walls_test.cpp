/*
 * Checks the walls a BRS_MAP derives from its solid fields, and how check_collision tests circles
 * against them. build_layer makes a layer from text rows, where '#' is a solid field, '.' an empty
 * one and 'o' a field whose tile is gone. compute_collision_data then produces the wall segments
 * and, for each cell of the layer, the walls that cross it; check_collision reads these through
 * the cell entries it is given. Goldens fix exact coordinates, random grids check the rules every
 * wall keeps, and STUB_COLLIDER supplies circles, a position and a velocity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "layer_builder.h"
#include "tiles/brs_map.h"
#include "tiles/cell_entry.h"

namespace {

using SEG = std::tuple<int, int, int, int, int>;  // x1, y1, x2, y2, side

// Copies the walls in the layer's own order: on a normal layer, field walls come first and the
// four border walls last.
std::vector<SEG> walls_of(const BRS_MAP& layer)
{
  std::vector<SEG> out;
  for (int i = 0; i < layer.get_wall_count(); ++i) {
    const WALL_SEGMENT& s = layer.get_walls()[i];
    out.emplace_back(s.x1, s.y1, s.x2, s.y2, s.side);
  }
  return out;
}

// The walls of the fields, without the four border walls a normal layer
// appends last.
std::vector<SEG> field_walls(const BRS_MAP& layer)
{
  std::vector<SEG> all = walls_of(layer);
  // Endless layers have no border walls, so nothing is cut. Sorting makes the comparison
  // independent of the order the walls are made in.
  if (!(layer.get_flags() & MAP_ENDLESS))
    all.resize(all.size() - 4);
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<SEG> sorted(std::vector<SEG> v)
{
  std::sort(v.begin(), v.end());
  return v;
}

TEST(TileWalls, Goldens)
{
  struct CASE {
    const char* what;
    uint32_t flags;
    std::vector<std::string> rows;
    std::vector<SEG> expected;
  };
  // A field at column c, row r spans 32c to 32c + 31, and its faces lie 5 pixels inside. Field
  // (2,2) gives 64 + 5 = 69 and 64 + 27 = 91, which are 22 pixels apart. The row of fields 1 to 3
  // shares one top face and one bottom face, from 37 to 96 + 27 = 123. In the gone-tile case,
  // (1,1) loses its right face to the 'o' beside it; in the first endless case, (2,1) also has no
  // right face.
  const CASE cases[] = {
      {"one field in open space: four walls of 22 pixels", 0,
       {".....", ".....", "..#..", ".....", "....."},
       {{69, 69, 69, 91, WALL_LEFT}, {91, 69, 91, 91, WALL_RIGHT}, {69, 69, 91, 69, WALL_TOP},
        {69, 91, 91, 91, WALL_BOTTOM}}},
      {"a row of three: one top and one bottom wall of 86 pixels", 0,
       {".....", ".###.", "....."},
       {{37, 37, 37, 59, WALL_LEFT}, {123, 37, 123, 59, WALL_RIGHT}, {37, 37, 123, 37, WALL_TOP},
        {37, 59, 123, 59, WALL_BOTTOM}}},
      {"two fields touching at a corner keep eight walls", 0,
       {"....", ".#..", "..#.", "...."},
       {{37, 37, 37, 59, WALL_LEFT}, {59, 37, 59, 59, WALL_RIGHT}, {37, 37, 59, 37, WALL_TOP},
        {37, 59, 59, 59, WALL_BOTTOM}, {69, 69, 69, 91, WALL_LEFT}, {91, 69, 91, 91, WALL_RIGHT},
        {69, 69, 91, 69, WALL_TOP}, {69, 91, 91, 91, WALL_BOTTOM}}},
      {"an inner corner: walls reach into the neighbour and overlap", 0,
       {"....", ".#..", ".##.", "...."},
       // The left column's right face ends where (2,2) lies against it, 5
       // pixels into that field; the lower row's top face starts 10 pixels
       // back, inside (1,2).
       {{37, 37, 37, 91, WALL_LEFT}, {59, 37, 59, 69, WALL_RIGHT}, {37, 37, 59, 37, WALL_TOP},
        {91, 69, 91, 91, WALL_RIGHT}, {59, 69, 91, 69, WALL_TOP}, {37, 91, 91, 91, WALL_BOTTOM}}},
      {"a field whose tile is gone makes no walls but hides its neighbour's face", 0,
       {"....", ".#o.", "...."},
       {{37, 37, 37, 59, WALL_LEFT}, {37, 37, 59, 37, WALL_TOP}, {37, 59, 59, 59, WALL_BOTTOM}}},
      {"endless: a field in column 0 beside a solid last column has no left wall", MAP_ENDLESS,
       {"...", "#.#", "..."},
       // The top and bottom faces of (0,1) start 5 pixels left of the grid.
       {{27, 37, 27, 59, WALL_RIGHT}, {-5, 37, 27, 37, WALL_TOP}, {-5, 59, 27, 59, WALL_BOTTOM},
        {69, 37, 69, 59, WALL_LEFT}, {69, 37, 91, 37, WALL_TOP}, {69, 59, 91, 59, WALL_BOTTOM}}},
      {"endless: a column running off the bottom edge stops there, pulled back", MAP_ENDLESS,
       {"...", ".#.", ".#."},
       // (1,0) is empty, so the run over rows 1 and 2 ends at the edge.
       {{37, 37, 37, 91, WALL_LEFT}, {59, 37, 59, 91, WALL_RIGHT}, {37, 37, 59, 37, WALL_TOP},
        {37, 91, 59, 91, WALL_BOTTOM}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BRS_MAP layer(c.flags);
    build_layer(layer, c.rows);
    layer.compute_collision_data();
    EXPECT_EQ(field_walls(layer), sorted(c.expected));
  }
}

TEST(TileWalls, BorderWallsOfANormalLayer)
{
  BRS_MAP empty(0);
  // This layer is one empty 32-pixel field, so it has just the border, from 0 to 31. Each border
  // wall carries the side opposite its edge: the top edge y = 0 is WALL_BOTTOM and the left edge x
  // = 0 is WALL_RIGHT.
  build_layer(empty, {"."});
  empty.compute_collision_data();
  const std::vector<SEG> border = {{0, 0, 31, 0, WALL_BOTTOM},
                                   {0, 0, 0, 31, WALL_RIGHT},
                                   {0, 31, 31, 31, WALL_TOP},
                                   {31, 0, 31, 31, WALL_LEFT}};
  EXPECT_EQ(walls_of(empty), border);

  BRS_MAP solid(0);
  build_layer(solid, {"#"});
  solid.compute_collision_data();
  std::vector<SEG> walls = walls_of(solid);
  ASSERT_EQ(walls.size(), 8u);
  // The solid field's four walls, from 5 to 27, come first, and the same border follows.
  EXPECT_EQ(std::vector<SEG>(walls.begin() + 4, walls.end()), border);
  EXPECT_EQ(sorted(std::vector<SEG>(walls.begin(), walls.begin() + 4)),
            sorted({{5, 5, 5, 27, WALL_LEFT}, {27, 5, 27, 27, WALL_RIGHT}, {5, 5, 27, 5, WALL_TOP},
                    {5, 27, 27, 27, WALL_BOTTOM}}));
}

// The cells a wall crosses, found pixel by pixel.
std::set<int> cells_crossed(const BRS_MAP& layer, const WALL_SEGMENT& s)
{
  std::set<int> cells;
  // Walls are horizontal or vertical, so the double loop walks only the wall's own pixels.
  for (int x = s.x1; x <= s.x2; ++x)
    for (int y = s.y1; y <= s.y2; ++y)
      cells.insert(layer.get_cell(x, y));
  return cells;
}

// Which cells list each wall, by wall.
std::vector<std::set<int>> listings(const BRS_MAP& layer)
{
  // Turns the per-cell wall lists into per-wall sets of cells. Each listed pointer's offset from
  // get_walls() is that wall's index, so the lists point into the layer's own wall array.
  std::vector<std::set<int>> listed(size_t(layer.get_wall_count()));
  for (int c = 0; c < layer.get_cell_count(); ++c) {
    int32_t n = 0;
    WALL_SEGMENT* const* walls = layer.get_cell_walls(c, &n);
    for (int i = 0; i < n; ++i)
      listed[size_t(walls[i] - layer.get_walls())].insert(c);
  }
  return listed;
}

TEST(TileWalls, AWallStartingLeftOfAnEndlessGridIsListedOnBothSides)
{
  // 10 fields of 32 pixels: the wall from x = -5 lies in the last cell
  // column (x = 315) and in column 0.
  BRS_MAP layer(MAP_ENDLESS);
  build_layer(layer, {"..........", "#........#", ".........."});
  layer.compute_collision_data();
  // Cells are 256 pixels wide, as CellsOfPixels shows, so 320 pixels give columns 0 and 1. At y =
  // 37 the wall stays in row 0, which means cells 0 and 1.
  ASSERT_EQ(layer.get_cells_x(), 2);
  bool found = false;
  const std::vector<std::set<int>> listed = listings(layer);
  for (int i = 0; i < layer.get_wall_count(); ++i) {
    const WALL_SEGMENT& s = layer.get_walls()[i];
    if (s.x1 == -5 && s.side == WALL_TOP) {
      found = true;
      EXPECT_EQ(listed[size_t(i)], (std::set<int>{0, 1}));
    }
  }
  EXPECT_TRUE(found);
}

TEST(TileWalls, RandomGridsKeepTheirInvariants)
{
  // A fixed seed gives the same 40 grids on each run.
  std::mt19937 rng(20240611u);
  for (int round = 0; round < 40; ++round) {
    // Odd rounds are endless and even rounds are normal.
    const uint32_t flags = round % 2 ? MAP_ENDLESS : 0;
    std::vector<std::string> rows(20, std::string(20, '.'));
    for (std::string& row : rows)
      for (char& c : row) {
        const unsigned v = rng() % 10;
        // About 40% of fields are solid, 10% have a gone tile and 50% are empty.
        c = v < 4 ? '#' : v == 4 ? 'o' : '.';
      }
    SCOPED_TRACE("round " + std::to_string(round));
    BRS_MAP layer(flags);
    build_layer(layer, rows);
    layer.compute_collision_data();
    const int w = 20 * 32, h = 20 * 32;
    const std::vector<std::set<int>> listed = listings(layer);
    for (int i = 0; i < layer.get_wall_count(); ++i) {
      const WALL_SEGMENT& s = layer.get_walls()[i];
      // Every wall is horizontal or vertical with ordered ends, and reaches at most 5 pixels past
      // the map on any side, as endless overhangs do. Each wall is listed in exactly the cells its
      // pixels fall in.
      EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2);
      EXPECT_LE(s.x1, s.x2);
      EXPECT_LE(s.y1, s.y2);
      EXPECT_GE(s.x1, -5);
      EXPECT_GE(s.y1, -5);
      EXPECT_LE(s.x2, w + 5);
      EXPECT_LE(s.y2, h + 5);
      EXPECT_EQ(listed[size_t(i)], cells_crossed(layer, s));
    }
  }
}

TEST(TileWalls, CellsOfPixels)
{
  BRS_MAP normal(0), endless(MAP_ENDLESS), unsized(MAP_ENDLESS);
  build_layer(normal, std::vector<std::string>(16, std::string(16, '.')));  // 512 pixels: 3 x 3 cells
  build_layer(endless, std::vector<std::string>(16, std::string(16, '.')));
  EXPECT_EQ(normal.get_cells_x(), 3);
  EXPECT_EQ(normal.get_cell_count(), 9);
  struct CASE {
    int px, py, normal_cell, endless_cell;
  };
  // Cells are 256 pixels on a 3-wide grid, numbered row by row, so (511,511) is cell 4. An endless
  // layer wraps modulo 512: -1 becomes 511 in cell 1, y = -1 puts the point in row 1 for cell 3,
  // -513 becomes 511, INT32_MAX leaves 511 and INT32_MIN leaves 0. A normal layer gives -1 for any
  // point off the grid.
  const CASE cases[] = {
      {0, 0, 0, 0},          {255, 0, 0, 0},    {256, 0, 1, 1},  {511, 511, 4, 4},
      {512, 0, -1, 0},       {-1, 0, -1, 1},    {0, -1, -1, 3},  {-513, 0, -1, 1},
      {INT32_MAX, 0, -1, 1}, {INT32_MIN, 0, -1, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
    EXPECT_EQ(normal.get_cell(c.px, c.py), c.normal_cell);
    EXPECT_EQ(endless.get_cell(c.px, c.py), c.endless_cell);
  }
  // This layer was never built, so it has no size and even (0,0) has no cell.
  EXPECT_EQ(unsized.get_cell(0, 0), -1);
}

// An object for the wall test: circles relative to its position.
class STUB_COLLIDER : public BRS_COLLIDER {
 public:
  std::vector<BRS_CIRCLE> circles;
  int32_t x = 0, y = 0;
  float vx = 0, vy = 0;

  // The pointer refers into circles and stays valid until that vector changes.
  const BRS_CIRCLE* get_collision_circles(int32_t* count) override
  {
    *count = int32_t(circles.size());
    return circles.data();
  }
  int32_t get_collider_x() const override { return x; }
  int32_t get_collider_y() const override { return y; }
  float get_collider_vx() const override { return vx; }
  float get_collider_vy() const override { return vy; }
};

// Every cell of the layer, as the object handler would list them.
void list_all_cells(const BRS_MAP& layer, LIST<int>& cells)
{
  // Each cell index is packed with 0 as its first part and stored as an int.
  for (int c = 0; c < layer.get_cell_count(); ++c)
    cells.append(cell_entry_as_int(cell_entry_pack(0, uint32_t(c))));
}

TEST(TileCollision, CirclesAgainstOneSolidField)
{
  // Field (4,4) of a 10 x 10 layer: walls x = 133 (left), x = 155 (right),
  // y = 133 (top), y = 155 (bottom), each from 133 to 155.
  BRS_MAP layer(0);
  std::vector<std::string> rows(10, std::string(10, '.'));
  rows[4][4] = '#';
  build_layer(layer, rows);
  layer.compute_collision_data();
  LIST<int> cells;
  list_all_cells(layer, cells);

  struct CASE {
    const char* what;
    int x, y, r;
    float vx, vy;
    uint32_t expected;
  };
  // The left face is at x = 133: a radius-10 circle at 125 reaches 135, while one at 122 reaches
  // only 132. A contact counts only when the circle moves toward the face, however slowly. The
  // circle at (130,128) is 9 + 25 = 34 squared pixels from the corner (133,133), within reach of
  // radius 6 (36) but not radius 5 (25). Circles already carried inside the field still hit. The
  // map's border walls count too, but moving down, away from the top border, does not.
  const CASE cases[] = {
      {"left face, moving right", 125, 144, 10, 4, 0, COLLIDE_VERTICAL},
      {"left face, moving away", 125, 144, 10, -4, 0, 0},
      {"left face, out of reach", 122, 144, 10, 4, 0, 0},
      {"right face, moving left", 163, 144, 10, -4, 0, COLLIDE_VERTICAL},
      {"right face, moving right", 163, 144, 10, 4, 0, 0},
      {"right face, creeping left under a pixel a tick", 163, 144, 10, -0.5f, 0, COLLIDE_VERTICAL},
      {"top face, moving down", 144, 125, 10, 0, 4, COLLIDE_HORIZONTAL},
      {"top face, moving away", 144, 125, 10, 0, -4, 0},
      {"bottom face, moving up", 144, 163, 10, 0, -4, COLLIDE_HORIZONTAL},
      {"bottom face, moving down", 144, 163, 10, 0, 4, 0},
      {"tunnelled through the left face", 140, 144, 2, 20, 0, COLLIDE_VERTICAL},
      {"tunnelled through the top face", 144, 140, 2, 0, 20, COLLIDE_HORIZONTAL},
      {"past the top-left corner, in reach of both ends", 130, 128, 6, 1, 1,
       COLLIDE_VERTICAL | COLLIDE_HORIZONTAL},
      {"past the top-left corner, just out of reach", 130, 128, 5, 1, 1, 0},
      {"crossing the line of the top face beyond its end", 120, 140, 4, 0, 20, 0},
      {"near the map's left border, moving left", 8, 144, 10, -4, 0, COLLIDE_VERTICAL},
      {"near the map's top border, moving down", 144, 8, 10, 0, 4, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    STUB_COLLIDER object;
    object.circles = {{0, 0, c.r}};
    object.x = c.x;
    object.y = c.y;
    object.vx = c.vx;
    object.vy = c.vy;
    EXPECT_EQ(layer.check_collision(&object, &cells), c.expected);
  }
}

TEST(TileCollision, CircleOffsetsAndCellsCount)
{
  BRS_MAP layer(0);
  std::vector<std::string> rows(16, std::string(16, '.'));
  rows[4][4] = '#';
  build_layer(layer, rows);
  layer.compute_collision_data();

  STUB_COLLIDER object;
  object.circles = {{100, 100, 4}, {15, 14, 10}};  // the second touches the left face
  // Circle offsets add to the position. The second circle sits at (125,144), as in the left-face
  // case above, and the first sits at (210,230), away from the field.
  object.x = 110;
  object.y = 130;
  object.vx = 1;
  LIST<int> cells;
  EXPECT_EQ(layer.check_collision(&object, &cells), 0u) << "no cells, no walls";
  // Cell 1 starts at x = 256 and does not list the left face at x = 133; cell 0, packed next,
  // does.
  cells.append(cell_entry_as_int(cell_entry_pack(3, 1)));
  EXPECT_EQ(layer.check_collision(&object, &cells), 0u) << "the wall is not listed in cell 1";
  cells.append(cell_entry_as_int(cell_entry_pack(3, 0)));
  EXPECT_EQ(layer.check_collision(&object, &cells), COLLIDE_VERTICAL);
  object.circles.clear();
  EXPECT_EQ(layer.check_collision(&object, &cells), 0u) << "no circles";

  BRS_MAP without_walls(0);
  build_layer(without_walls, rows);
  object.circles = {{15, 14, 10}};
  // without_walls never ran compute_collision_data, so it reports no collision.
  EXPECT_EQ(without_walls.check_collision(&object, &cells), 0u);
}

TEST(TileCollision, TheNearestOfTwoWallsIsMarked)
{
  // Bottom faces of (3,4) at y = 155, x 101..123, and of (5,5) at y = 187,
  // x 165..187; an object rising between them reaches both.
  BRS_MAP layer(0);
  std::vector<std::string> rows(10, std::string(10, '.'));
  rows[4][3] = '#';
  rows[5][5] = '#';
  build_layer(layer, rows);
  layer.compute_collision_data();
  LIST<int> cells;
  list_all_cells(layer, cells);
  auto bottom_wall = [&layer](int y) -> const WALL_SEGMENT* {
    for (int i = 0; i < layer.get_wall_count(); ++i)
      if (layer.get_walls()[i].side == WALL_BOTTOM && layer.get_walls()[i].y1 == y)
        return &layer.get_walls()[i];
    return nullptr;
  };
  const WALL_SEGMENT* near = bottom_wall(155);
  const WALL_SEGMENT* far = bottom_wall(187);
  ASSERT_TRUE(near && far);

  STUB_COLLIDER object;
  object.circles = {{0, 0, 30}};
  object.x = 144;
  object.y = 170;  // 666 squared pixels from the near wall's end, 730 from the far one's
  object.vy = -1;
  // Both walls are within reach of the radius-30 circle (900 squared pixels), but hit marks only
  // the nearer one.
  EXPECT_TRUE(layer.check_collision(&object, &cells) & COLLIDE_HORIZONTAL);
  EXPECT_EQ(near->hit, 1);
  EXPECT_EQ(far->hit, 0) << "tested after the nearer one, so never the best";
}

}  // namespace
