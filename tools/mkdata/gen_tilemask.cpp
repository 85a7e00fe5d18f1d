#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dfedit/dfedit.h"
#include "mkdata/mkdata.h"
#include "mkdata/tile_data.h"
#include "tiles/autotile_table.h"

namespace {

constexpr double RAMP = 6;           // pixels from the edge to full value
constexpr double CORNER_RADIUS = 8;  // an outer corner between two open edges
constexpr double NOTCH_RADIUS = 6;   // an inner corner where only the diagonal differs

// The mask value at a depth (in pixels) inside the shape: the outermost
// pixel 0, then 100 up to 254, then 255.
int ramp_value(double depth)
{
  if (depth < 1)
    return 0;
  if (depth >= RAMP)
    return 255;
  return std::min(254, int(100 + (depth - 1) / (RAMP - 2) * 154));
}

}  // namespace

BITMAP* make_tile_mask(int frame, int side)
{
  BITMAP* bmp = create_bitmap_ex(8, side, side);
  if (!bmp)
    return nullptr;
  // The frame's pattern: an edge is open where that neighbour differs, a
  // corner notched where the diagonal differs between two same edges.
  const char* p = autotile_patterns[frame];
  const bool open_n = p[AUTOTILE_N] == '.', open_s = p[AUTOTILE_S] == '.';
  const bool open_w = p[AUTOTILE_W] == '.', open_e = p[AUTOTILE_E] == '.';
  struct CORNER {
    int diagonal;
    bool open_v, open_h;  // the edges beside it: vertical (N or S), horizontal (W or E)
    bool at_right, at_bottom;
  };
  const CORNER corners[4] = {
      {AUTOTILE_NW, open_n, open_w, false, false},
      {AUTOTILE_NE, open_n, open_e, true, false},
      {AUTOTILE_SW, open_s, open_w, false, true},
      {AUTOTILE_SE, open_s, open_e, true, true},
  };
  const int last = side - 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double depth = 1e9;
      if (open_n)
        depth = std::min(depth, double(y));
      if (open_s)
        depth = std::min(depth, double(last - y));
      if (open_w)
        depth = std::min(depth, double(x));
      if (open_e)
        depth = std::min(depth, double(last - x));
      for (const CORNER& c : corners) {
        // Pixel distances measured from this corner.
        const double cx = c.at_right ? last - x : x;
        const double cy = c.at_bottom ? last - y : y;
        if (c.open_v && c.open_h) {
          if (cx < CORNER_RADIUS && cy < CORNER_RADIUS)
            depth = std::min(depth, CORNER_RADIUS - std::hypot(CORNER_RADIUS - cx, CORNER_RADIUS - cy));
        } else if (!c.open_v && !c.open_h && p[c.diagonal] == '.') {
          depth = std::min(depth, std::hypot(cx, cy) * RAMP / NOTCH_RADIUS);
        }
      }
      putpixel(bmp, x, y, ramp_value(depth));
    }
  }
  return bmp;
}

DATAFILE* make_tilemask_datafile(int side, int count)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (int m = 0; m < count && m < AUTOTILE_FRAMES; ++m) {
    BITMAP* mask = make_tile_mask(m, side);
    if (!mask) {
      unload_datafile(dat);
      return nullptr;
    }
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", m);
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, mask, 0);
  }
  return dat;
}

// The standard autotile masks.
bool gen_tilemask(const MKDATA& out)
{
  if (!out.make_dir("gfx/tilemask"))
    return false;
  DATAFILE* dat = make_tilemask_datafile(32, AUTOTILE_FRAMES);
  if (!dat) {
    std::fprintf(stderr, "vrn2-mkdata: out of memory for the tile masks\n");
    return false;
  }
  return out.write_datafile("gfx/tilemask/std.vrn", dat);
}
