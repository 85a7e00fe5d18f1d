#include <cstdlib>
#include <new>

#include "base/system.h"
#include "base/system_control.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/cell_entry.h"

namespace {

// The next multiple of the cell size above v (for -5 that is 0).
int32_t next_cell_edge(int32_t v)
{
  int32_t edge = v / COLLISION_CELL_SIZE * COLLISION_CELL_SIZE;
  if (edge <= v)
    edge += COLLISION_CELL_SIZE;
  return edge;
}

// A velocity truncated toward zero; one beyond any layer's size is as good
// as infinite, and NaN moves nothing.
int64_t truncated_velocity(float v)
{
  if (!(v == v))
    return 0;
  if (v > 1e9f)
    return 1000000000;
  if (v < -1e9f)
    return -1000000000;
  return int64_t(v);
}

}  // namespace

int32_t BRS_MAP::get_cell(int32_t px, int32_t py) const
{
  if (!grid)
    return -1;
  const int32_t w = width * field_size, h = height * field_size;
  if (flags & MAP_ENDLESS) {
    px %= w;
    if (px < 0)
      px += w;
    py %= h;
    if (py < 0)
      py += h;
  } else if (px < 0 || px >= w || py < 0 || py >= h) {
    if (flags & MAP_VERBOSE)
      system_log_level(LOG_LEVEL_WARNING, "BRS_MAP::get_cell(): invalid position: %d, %d", px, py);
    return -1;
  }
  const int32_t cell = px / COLLISION_CELL_SIZE + py / COLLISION_CELL_SIZE * cells_x;
  if (cell < 0 || cell >= cell_count)
    fatal_error("BRS_MAP:get_cell(%d, %d): computed invalid cell: %d (max: %d)", px, py, cell, cell_count - 1);
  return cell;
}

// A field for the walls: one that exists and shows a tile.
bool BRS_MAP::solid(int32_t x, int32_t y)
{
  if (!wrap(&x, &y))
    return false;
  const BRS_FIELD* f = grid[x + y * width];
  return f && f->get_index() != -1;
}

// Any field object, even one whose tile is gone, keeps a neighbour's face
// from having a wall.
bool BRS_MAP::occupied(int32_t x, int32_t y)
{
  if (!wrap(&x, &y))
    return false;
  return grid[x + y * width] != nullptr;
}

void BRS_MAP::free_collision_data()
{
  walls.clear();
  walls.shrink_to_fit();
  cell_start.clear();
  cell_start.shrink_to_fit();
  cell_walls.clear();
  cell_walls.shrink_to_fit();
  has_walls = false;
}

void BRS_MAP::compute_collision_data()
{
  free_collision_data();
  if (!grid)
    return;
  std::unique_ptr<uint8_t[]> marks(new (std::nothrow) uint8_t[size_t(field_count)]());
  if (!marks)
    fatal_error("BRS_MAP:compute_collision_data(): error allocating temp memory");
  const int32_t fs = field_size;
  const int32_t inset = WALL_INSET;

  // A face run starts at a solid field whose face is not yet in a wall and
  // follows the grid (down for left and right faces, right for top and
  // bottom ones) while the fields go on and nothing lies against the face.
  // It stops at the grid's edge even on an endless layer, where the edge is
  // treated as a missing field. A run that ends at a field against its face
  // reaches into that field; one that ends where the area ends stops short
  // by the inset, as it starts.
  struct FACE {
    uint8_t mark;
    int32_t side;
    int32_t ox, oy;      // start point offset in the field
    int32_t nx, ny;      // neighbour against the face
    bool down;           // the run goes down (else right)
  };
  const FACE faces[4] = {
      {0x1, WALL_LEFT, inset, inset, -1, 0, true},
      {0x2, WALL_RIGHT, fs - inset, inset, 1, 0, true},
      {0x4, WALL_TOP, inset, inset, 0, -1, false},
      {0x8, WALL_BOTTOM, inset, fs - inset, 0, 1, false},
  };

  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const BRS_FIELD* start = grid[x + y * width];
      if (!start || start->get_index() == -1)
        continue;
      for (const FACE& face : faces) {
        if (marks[x + y * width] & face.mark)
          continue;
        WALL_SEGMENT s{x * fs + face.ox, y * fs + face.oy, 0, 0, face.side, 0};
        s.x2 = s.x1;
        s.y2 = s.y1;
        // The wall reaches back into a solid field before the run's start.
        if (face.down ? solid(x, y - 1) : solid(x - 1, y)) {
          if (face.down)
            s.y1 -= 2 * inset;
          else
            s.x1 -= 2 * inset;
        }
        int32_t cx = x, cy = y;
        bool covered = false, blocked = false;
        for (;;) {
          if (occupied(cx + face.nx, cy + face.ny)) {
            blocked = true;
            break;
          }
          marks[cx + cy * width] |= face.mark;
          covered = true;
          if (face.down) {
            s.y2 += fs;
            ++cy;
          } else {
            s.x2 += fs;
            ++cx;
          }
          if (cx >= width || cy >= height)
            break;
          const BRS_FIELD* next = grid[cx + cy * width];
          if (!next || next->get_index() == -1 || (marks[cx + cy * width] & face.mark))
            break;
        }
        if (!covered)
          continue;
        if (!blocked) {
          if (face.down)
            s.y2 -= 2 * inset;
          else
            s.x2 -= 2 * inset;
        }
        walls.push_back(s);
      }
    }
  }
  marks.reset();

  const int32_t w = width * fs, h = height * fs;
  if (!(flags & MAP_ENDLESS)) {
    walls.push_back(WALL_SEGMENT{0, 0, w - 1, 0, WALL_BOTTOM, 0});
    walls.push_back(WALL_SEGMENT{0, 0, 0, h - 1, WALL_RIGHT, 0});
    walls.push_back(WALL_SEGMENT{0, h - 1, w - 1, h - 1, WALL_TOP, 0});
    walls.push_back(WALL_SEGMENT{w - 1, 0, w - 1, h - 1, WALL_LEFT, 0});
  }

  // Each wall in every cell it crosses, stepping from cell edge to cell
  // edge along it: counted first, then filled, one array for all cells.
  auto for_each_cell = [this](const WALL_SEGMENT& s, auto&& visit) {
    int32_t x = s.x1, y = s.y1;
    while (x <= s.x2 && y <= s.y2) {
      const int32_t c = get_cell(x, y);
      if (c < 0 || c >= cell_count)
        fatal_error("BRS_MAP:compute_collision_data(): cell equation error - invalid cell: %d [csize: %d]", c,
                    cell_count);
      visit(c);
      if (s.x1 == s.x2)
        y = next_cell_edge(y);
      else
        x = next_cell_edge(x);
    }
  };
  cell_start.assign(size_t(cell_count) + 1, 0);
  for (const WALL_SEGMENT& s : walls)
    for_each_cell(s, [this](int32_t c) { ++cell_start[size_t(c) + 1]; });
  for (int32_t c = 0; c < cell_count; ++c)
    cell_start[size_t(c) + 1] += cell_start[size_t(c)];
  cell_walls.assign(size_t(cell_start[size_t(cell_count)]), nullptr);
  std::vector<int32_t> fill(cell_start.begin(), cell_start.end() - 1);
  for (WALL_SEGMENT& s : walls)
    for_each_cell(s, [this, &fill, &s](int32_t c) { cell_walls[size_t(fill[size_t(c)]++)] = &s; });
  has_walls = true;
}

WALL_SEGMENT* const* BRS_MAP::get_cell_walls(int32_t cell, int32_t* count) const
{
  if (!has_walls || cell < 0 || cell >= cell_count) {
    *count = 0;
    return nullptr;
  }
  *count = cell_start[size_t(cell) + 1] - cell_start[size_t(cell)];
  return cell_walls.data() + cell_start[size_t(cell)];
}

uint32_t BRS_MAP::check_collision(BRS_COLLIDER* object, LIST<int>* cells)
{
  if (!has_walls || !object || !cells)
    return 0;
  int32_t circle_count = 0;
  const BRS_CIRCLE* circles = object->get_collision_circles(&circle_count);
  if (!circles || circle_count <= 0)
    return 0;

  const int64_t ox = object->get_collider_x(), oy = object->get_collider_y();
  const float fvx = object->get_collider_vx(), fvy = object->get_collider_vy();
  const int64_t px = ox - truncated_velocity(fvx), py = oy - truncated_velocity(fvy);
  // A face turned away from the movement can't be run into. The sign of the
  // velocity decides, not its truncation: an object creeping left at half
  // a pixel a tick still meets right faces.
  const int32_t skip_x = fvx >= 0 ? WALL_RIGHT : WALL_LEFT;
  const int32_t skip_y = fvy >= 0 ? WALL_BOTTOM : WALL_TOP;

  uint32_t result = 0;
  bool have_h = false, have_v = false;
  int64_t best_h = 0, best_v = 0;
  for (LIST_NODE<int>* node = cells->first(); node; node = node->next) {
    const uint32_t cell = cell_entry_cell(uint32_t(node->get_data()));
    if (cell >= uint32_t(cell_count))
      fatal_error("BRS_MAP:check_collision(): object was registered in invalid cell");
    for (int32_t i = cell_start[cell]; i < cell_start[cell + 1]; ++i) {
      WALL_SEGMENT& s = *cell_walls[size_t(i)];
      const bool horizontal = s.y1 == s.y2;
      if (s.side == (horizontal ? skip_y : skip_x))
        continue;
      // The same test for both orientations, in coordinates along (a) and
      // across (b) the wall.
      const int64_t a1 = horizontal ? s.x1 : s.y1, a2 = horizontal ? s.x2 : s.y2;
      const int64_t b = horizontal ? s.y1 : s.x1;
      for (int32_t k = 0; k < circle_count; ++k) {
        const BRS_CIRCLE& c = circles[k];
        const int64_t cx = ox + c.x, cy = oy + c.y, pcx = px + c.x, pcy = py + c.y;
        const int64_t a = horizontal ? cx : cy;
        const int64_t r = c.r;
        // Across the wall, before and after the move; a change of sign is a
        // crossing, however far the centre has gone past. Which side 0
        // counts to follows the two cases' own conventions.
        int64_t dist;
        bool hit;
        if (a1 <= a && a <= a2) {
          const int64_t d = b - (horizontal ? cy : cx);
          const int64_t d_before = b - (horizontal ? pcy : pcx);
          dist = d * d;
          hit = (d >= 0) != (d_before >= 0) || std::llabs(d) <= r;
        } else {
          const int64_t beyond = a >= a1 ? a - a2 : a - a1;
          const int64_t e = (horizontal ? cy : cx) - b;
          const int64_t e_before = (horizontal ? pcy : pcx) - b;
          dist = beyond * beyond + e * e;
          hit = dist <= r * r || ((e >= 0) != (e_before >= 0) && std::llabs(beyond) <= r);
        }
        if (!hit)
          continue;
        if (horizontal) {
          if (have_h && dist >= best_h)
            continue;
          have_h = true;
          best_h = dist;
          result |= COLLIDE_HORIZONTAL;
        } else {
          if (have_v && dist >= best_v)
            continue;
          have_v = true;
          best_v = dist;
          result |= COLLIDE_VERTICAL;
        }
        s.hit = 1;
      }
    }
  }
  return result;
}
