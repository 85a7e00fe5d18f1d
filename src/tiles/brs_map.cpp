/*
 * Keeps a layer's fields as a row-major array of BRS_FIELD pointers that the layer owns, with null
 * where a position is empty; create sizes the array and clear empties it. Fields are made on
 * demand by get_fieldm with create set. After edits or loading, init_fields must run so that
 * positions, autotile frames and the animated index list match the grid; animate walks only that
 * list. Drawing looks each tile up through the tile manager by the field's global index, and
 * reassign only rewrites those indices. The preview is a separate field drawn over the layer, and
 * walls with per-cell counts are drawn only when g_showcoll is on and walls exist.
 */
#include "tiles/brs_map.h"


#include <algorithm>
#include <new>

#include "base/gfx_control.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/tfont.h"
#include "tiles/autotile_table.h"
#include "tiles/brs_field.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"

namespace {

// x into 0 .. n-1 for any x, n > 0.
int32_t wrap_into(int32_t x, int32_t n)
{
  // C++ remainder keeps the sign of x: x = -1 with n = 10 gives m = -1, which is moved to 9, while
  // x = 23 gives 3.
  const int32_t m = x % n;
  return m < 0 ? m + n : m;
}

}  // namespace

// Every size starts at 0 with no grid, so create must succeed before any field can be stored.
BRS_MAP::BRS_MAP(uint32_t flags_)
    : width(0),
      height(0),
      field_count(0),
      scroll_x(0),
      scroll_y(0),
      field_size(0),
      cells_x(0),
      cells_y(0),
      cell_count(0),
      has_walls(false),
      map_id(0),
      preview(nullptr),
      flags(flags_)
{
}

BRS_MAP::~BRS_MAP() { clear(); }

bool BRS_MAP::create(int32_t w, int32_t h, int32_t fs)
{
  clear();
  if (w < MAP_MIN_SIDE || w > MAP_MAX_SIDE || h < MAP_MIN_SIDE || h > MAP_MAX_SIDE || fs < 1 ||
      fs > MAP_MAX_FIELD_SIZE) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_MAP::create(): invalid size: %d x %d fields of %d pixels", w, h, fs);
    return false;
  }
  // The trailing () value-initializes the array, so every slot starts null (empty). With nothrow,
  // a failed allocation becomes the false return below.
  grid.reset(new (std::nothrow) BRS_FIELD*[size_t(w) * size_t(h)]());
  if (!grid) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_MAP::create(): unable to alloc memory");
    return false;
  }
  width = w;
  height = h;
  field_count = w * h;
  field_size = fs;
  // Whole cells plus one, so a partly covered last cell is counted. 100 fields of 32 pixels make
  // 3200 pixels, and 3200 / 256 = 12 gives 13 cells; the largest layer, 2040 x 32 = 65280 pixels,
  // gets 256 cells per side.
  cells_x = w * fs / COLLISION_CELL_SIZE + 1;
  cells_y = h * fs / COLLISION_CELL_SIZE + 1;
  cell_count = cells_x * cells_y;
  return true;
}

void BRS_MAP::clear()
{
  if (grid) {
    // Runs before field_count is zeroed below; each slot owns its field, and deleting a null slot
    // does nothing.
    for (int32_t i = 0; i < field_count; ++i)
      delete grid[i];
    grid.reset();
  }
  delete preview;
  preview = nullptr;
  free_collision_data();
  width = height = field_count = field_size = 0;
  cells_x = cells_y = cell_count = 0;
  animated.clear();
}

bool BRS_MAP::wrap(int32_t* x, int32_t* y) const
{
  if (flags & MAP_ENDLESS) {
    *x = wrap_into(*x, width);
    *y = wrap_into(*y, height);
    return true;
  }
  // A normal layer leaves x and y unchanged and only reports whether they lie inside.
  return *x >= 0 && *x < width && *y >= 0 && *y < height;
}

BRS_FIELD* BRS_MAP::get_fieldm(int32_t x, int32_t y, bool create_field)
{
  if (!grid)
    return nullptr;
  if (!wrap(&x, &y)) {
    if (flags & MAP_VERBOSE)
      system_log_level(LOG_LEVEL_WARNING, "BRS_MAP::get_fieldm(): invalid position: %d, %d", x, y);
    return nullptr;
  }
  // A reference to the slot, so a field made here is stored in the grid and owned by it until
  // remove_field or clear.
  BRS_FIELD*& slot = grid[x + y * width];
  if (!slot && create_field) {
    slot = new (std::nothrow) BRS_FIELD;
    if (!slot)
      fatal_error("BRS_MAP::get_fieldm(): out of memory");
    slot->set_position(x, y, field_size);
  }
  return slot;
}

BRS_FIELD* BRS_MAP::get_fieldm_px(int32_t px, int32_t py, bool create_field)
{
  if (!grid)
    return nullptr;
  // Division truncates toward zero: with 32-pixel fields, px = 70 is column 2 and px = -20 is
  // column 0, not -1.
  return get_fieldm(px / field_size, py / field_size, create_field);
}

void BRS_MAP::remove_field(int32_t x, int32_t y)
{
  if (!grid)
    return;
  // This wraps on normal layers too, so an outside position deletes the wrapped field instead of
  // failing. The animated list may still name the slot; animate skips it once it is null.
  BRS_FIELD*& slot = grid[wrap_into(x, width) + wrap_into(y, height) * width];
  delete slot;
  slot = nullptr;
}

void BRS_MAP::remove_field_px(int32_t px, int32_t py)
{
  if (grid)
    remove_field(px / field_size, py / field_size);
}

void BRS_MAP::init_fields()
{
  // The list is rebuilt from scratch, so fields added or removed since the last call are counted
  // correctly.
  animated.clear();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      BRS_FIELD* f = grid[x + y * width];
      if (!f)
        continue;
      // The position is set first because compute_autotile reads the field's own grid coordinates.
      f->set_position(x, y, field_size);
      if (f->get_tile() && f->get_tile()->has_flag(TILE_GENERATED))
        compute_autotile(f);
      if (f->is_animated())
        animated.push_back(x + y * width);
    }
  }
}

void BRS_MAP::compute_autotile(BRS_FIELD* field)
{
  if (!field || !grid)
    return;
  const int32_t x = field->get_x(), y = field->get_y();
  if (x < 0 || x >= width || y < 0 || y >= height)
    return;
  static const int32_t dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  static const int32_t dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  // Bit n is set for neighbour n in dx/dy order: 0 top-left, 1 top, 2 top-right, 3 left, 4 right,
  // 5 bottom-left, 6 bottom, 7 bottom-right. A field in the grid's top-left corner gets bits 0, 1,
  // 2, 3 and 5 from the outside alone.
  uint32_t same = 0;
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t nx = x + dx[n], ny = y + dy[n];
    // Outside the grid counts as same, on endless layers too: the shape
    // runs on past the edge instead of showing a border there.
    bool is_same = true;
    if (nx >= 0 && nx < width && ny >= 0 && ny < height) {
      const BRS_FIELD* other = grid[nx + ny * width];
      // An empty slot or an index of -1 never matches, not even another -1.
      is_same = other && other->get_index() != -1 && other->get_index() == field->get_index();
    }
    if (is_same)
      same |= 1u << n;
  }
  field->set_frame(autotile_frame(same));
}

void BRS_MAP::set_preview(int32_t px, int32_t py, int32_t index)
{
  // The old preview is cleared first, so a position outside the layer (never wrapped, even when
  // endless) or a failed allocation leaves no preview.
  clear_preview();
  if (!grid)
    return;
  const int32_t x = px / field_size, y = py / field_size;
  if (x < 0 || x >= width || y < 0 || y >= height)
    return;
  preview = new (std::nothrow) BRS_FIELD;
  if (!preview)
    return;
  preview->set_preview_index(index);
  preview->set_position(x, y, field_size);
}

void BRS_MAP::clear_preview()
{
  delete preview;
  preview = nullptr;
}

void BRS_MAP::set_endless(bool on)
{
  if (on)
    flags |= MAP_ENDLESS;
  else
    flags &= ~MAP_ENDLESS;
}

void BRS_MAP::get_id_chars(char out[4]) const
{
  // >> binds tighter than &, so byte i is bits 31 - 8i down to 24 - 8i: 0x41424344 gives 'A', 'B',
  // 'C', 'D'. No terminating NUL is written.
  for (int32_t i = 0; i < 4; ++i)
    out[i] = char(map_id >> (24 - 8 * i) & 0xFF);
}

void BRS_MAP::draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, BRS_TILEMAN* tileman)
{
  // The scroll is stored before the checks, so get_scroll_x/y report the last requested scroll
  // even when nothing is drawn.
  scroll_x = sx;
  scroll_y = sy;
  if (!grid || !tileman)
    return;
  // One field before the view and up to three after it, so fields partly in
  // view are drawn; an endless layer is not repeated beyond its edges.
  const int32_t first_col = std::max(0, sx / field_size - 1);
  const int32_t first_row = std::max(0, sy / field_size - 1);
  // The sum is widened to 64 bits so that a large w cannot overflow it. With sx = 100, 32-pixel
  // fields and w = 640, columns 2 .. 24 are drawn: 2 + 20 + 3 = 25, capped at width.
  const int32_t last_col = int32_t(std::min<int64_t>(width, int64_t(first_col) + w / field_size + 3));
  const int32_t last_row = int32_t(std::min<int64_t>(height, int64_t(first_row) + h / field_size + 3));

  if (gfx_control)
    gfx_control->set_clip(x, y, x + w, y + h);
  for (int32_t row = first_row; row < last_row; ++row) {
    for (int32_t col = first_col; col < last_col; ++col) {
      const BRS_FIELD* f = grid[col + row * width];
      if (!f)
        continue;
      // The tile is looked up by global index rather than through the field's tile pointer, so the
      // preview field, which holds only an index, is drawn the same way.
      const BRS_TILE* tile = tileman->get_tile(f->get_index());
      if (tile)
        tile->draw(x + f->get_px() - sx, y + f->get_py() - sy, f->get_opacity(), f->get_frame(),
                   f->get_variation());
    }
  }
  // The preview is drawn after all fields so it lies over them.
  if (preview) {
    const BRS_TILE* tile = tileman->get_tile(preview->get_index());
    if (tile)
      tile->draw(x + preview->get_px() - sx, y + preview->get_py() - sy, 9.0f, preview->get_frame(),
                 preview->get_variation());
  }
  if (g_showcoll && has_walls)
    draw_walls(x, y, sx, sy);
  if (gfx_control)
    gfx_control->set_clip(-1, 0, 0, 0);
}

void BRS_MAP::draw_walls(int32_t x, int32_t y, int32_t sx, int32_t sy)
{
  if (!gfx_control)
    return;
  // Hit marks are cleared only when drawing on a tick divisible by 5, so a hit wall stays red for
  // several ticks rather than one frame.
  const bool clear_marks = logic_ticks.load() % 5 == 0;
  for (WALL_SEGMENT& s : walls) {
    if (s.hit)
      gfx_control->set_color(1.0f, 30 / 255.0f, 30 / 255.0f, 1.0f);
    else
      gfx_control->set_color(1.0f, 1.0f, 1.0f, 1.0f);
    gfx_control->line(x + s.x1 - sx, y + s.y1 - sy, x + s.x2 - sx, y + s.y2 - sy);
    if (clear_marks)
      s.hit = 0;
  }
  gfx_control->set_color(1.0f, 30 / 255.0f, 30 / 255.0f, 1.0f);
  if (default_font)
    for (int32_t cy = 0; cy < cells_y; ++cy)
      for (int32_t cx = 0; cx < cells_x; ++cx) {
        const int32_t c = cx + cy * cells_x;
        // The count for a cell is the length of its span in cell_walls, which requires cell_start
        // to hold cell_count + 1 entries.
        default_font->textprintf(x + cx * COLLISION_CELL_SIZE - sx + 128, y + cy * COLLISION_CELL_SIZE - sy,
                                 "WL: %d", cell_start[c + 1] - cell_start[c]);
      }
  gfx_control->set_color(1.0f, 1.0f, 1.0f, 1.0f);
}

void BRS_MAP::animate()
{
  for (int32_t index : animated) {
    // Skips an index beyond the grid and any slot emptied by remove_field since init_fields ran.
    BRS_FIELD* f = index < field_count ? grid[index] : nullptr;
    if (f)
      f->animate();
  }
}

void BRS_MAP::reassign(const int32_t* new_index, int32_t count)
{
  for (int32_t i = 0; i < field_count; ++i) {
    BRS_FIELD* f = grid[i];
    if (!f)
      continue;
    const int32_t old = f->get_index();
    // Old indices outside 0 .. count-1, including -1, become -1.
    const int32_t now = old >= 0 && old < count ? new_index[old] : -1;
    // The field stays in the grid and in the animated list, and autotile frames are not recomputed
    // here.
    if (now >= 0)
      f->set_index(now);
    else
      f->forget_tile();
  }
}
