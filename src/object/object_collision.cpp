/*
 * Builds an object's collision shapes from its class and uses them to find which 256-pixel cells
 * of its map's collision layer it covers. The polygon and circles are scaled copies of the class's
 * shapes, rebuilt only when scale or angle change. Cells are found by walking each circle's
 * bounding square cell by cell, with the handler's per-cell object mark keeping a cell from being
 * listed twice for the same object. update_cells leaves the old cells and joins the new ones.
 */
#include "base/log_limiter.h"
#include "base/system_control.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/truncate.h"
#include "tiles/brs_map.h"
#include "tiles/cell_entry.h"

void GAME_OBJECT::compute_collision_poly()
{
  int32_t count = 0;
  const int32_t* points = object_class ? object_class->get_poly(&count) : nullptr;
  bool rebuilt = false;
  if (!poly_made || poly_scale != state.scale) {
    scaled_poly.clear();
    for (int32_t i = 0; points && i < 2 * count; ++i)
      scaled_poly.push_back(truncate_to_int(float(points[i]) * state.scale + 0.5f));
    poly_scale = state.scale;
    poly_made = true;
    rebuilt = true;
  }
  // Shapes are not turned with the object: the drawing polygon is the scaled
  // one, kept apart so a turning object may one day get its own.
  if (rebuilt || draw_poly_angle != state.angle) {
    // Only this copy is handed out, so it must follow every rebuild of the scaled polygon.
    draw_poly = scaled_poly;
    draw_poly_angle = state.angle;
  }
}

void GAME_OBJECT::compute_collision_circle()
{
  // Cached: the circles are recomputed only after the angle or scale has changed since the last
  // build.
  if (circles_made && circles_angle == state.angle && circles_scale == state.scale)
    return;
  int32_t count = 0;
  const BRS_CIRCLE* source = object_class ? object_class->get_circles(&count) : nullptr;
  scaled_circles.clear();
  for (int32_t i = 0; source && i < count; ++i)
    scaled_circles.push_back(BRS_CIRCLE{truncate_to_int(float(source[i].x) * state.scale),
                                        truncate_to_int(float(source[i].y) * state.scale),
                                        truncate_to_int(float(source[i].r) * state.scale)});
  circles_angle = state.angle;
  circles_scale = state.scale;
  circles_made = true;
}

const BRS_CIRCLE* GAME_OBJECT::get_collision_circles(int32_t* count)
{
  compute_collision_circle();
  *count = int32_t(scaled_circles.size());
  return scaled_circles.data();
}

const int32_t* GAME_OBJECT::get_collision_poly(int32_t* count)
{
  compute_collision_poly();
  *count = int32_t(draw_poly.size() / 2);
  return draw_poly.data();
}

int32_t GAME_OBJECT::circles_overlap(GAME_OBJECT* other)
{
  int32_t mine = 0, theirs = 0;
  const BRS_CIRCLE* a = get_collision_circles(&mine);
  const BRS_CIRCLE* b = other->get_collision_circles(&theirs);
  for (int32_t i = 0; i < mine; ++i) {
    for (int32_t j = 0; j < theirs; ++j) {
      // The sums are taken in 64 bits so that positions near the int32 limits cannot overflow, nor
      // can the squares below.
      int64_t dx = int64_t(state.ix) + a[i].x - (int64_t(other->state.ix) + b[j].x);
      int64_t dy = int64_t(state.iy) + a[i].y - (int64_t(other->state.iy) + b[j].y);
      // The sum of the squared radii, not the square of their sum: objects
      // touch a little later than their circles do.
      int64_t reach = int64_t(a[i].r) * a[i].r + int64_t(b[j].r) * b[j].r;
      if (dx * dx + dy * dy <= reach)
        return 3;
    }
  }
  return 0;
}

namespace {

// The start of the 256-pixel cell after the one holding v.
int64_t next_cell_start(int64_t v)
{
  // Floor division, so negative values fall in the cell below: -1 is in cell -1, and its next cell
  // starts at 0; 300 is in cell 1, the next starts at 512.
  int64_t cell = v >= 0 ? v / 256 : -((-v + 255) / 256);
  return (cell + 1) * 256;
}

}  // namespace

void GAME_OBJECT::compute_collision_cells_fast(LIST<int>* out)
{
  int32_t map = state.map;
  BRS_MAP* layer = handler ? handler->get_collision_layer(map) : nullptr;
  if (!layer) {
    static LOG_LIMITER limit;
    limit.log(LOG_LEVEL_ERROR, "GAME_OBJECT[%d %s]::compute_collision_cells_fast(): unable to retrieve map: %d", id,
              handler ? handler->get_name() : "", map);
    return;
  }
  compute_collision_circle();
  for (const BRS_CIRCLE& c : scaled_circles) {
    int64_t cx = int64_t(state.ix) + c.x, cy = int64_t(state.iy) + c.y;
    // With a centre at 100 and a radius of 300 the walk visits -200, 0 and 256, one point in each
    // column the circle's square crosses.
    for (int64_t x = cx - c.r; x < cx + c.r; x = next_cell_start(x)) {
      for (int64_t y = cy - c.r; y < cy + c.r; y = next_cell_start(y)) {
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
          continue;
        int32_t cell = layer->get_cell(int32_t(x), int32_t(y));
        // A cell already marked with this object's ID was listed by an earlier circle or an
        // earlier call; callers reset the marks to -1 afterwards.
        if (cell < 0 || handler->cell_get_objmark(map, cell) == id)
          continue;
        handler->cell_set_objmark(map, cell, id);
        out->append(cell_entry_as_int(cell_entry_pack(uint32_t(map), uint32_t(cell))));
      }
    }
  }
}

void GAME_OBJECT::leave_cells()
{
  if (handler) {
    for (LIST_NODE<int>* n = cells.first(); n; n = n->next) {
      uint32_t entry = uint32_t(n->get_data());
      int32_t map = int32_t(cell_entry_map(entry)), cell = int32_t(cell_entry_cell(entry));
      handler->cell_set_objmark(map, cell, -1);
      handler->cell_remove_object(this, map, cell);
    }
  }
  // The list is emptied even without a handler.
  cells.clear();
}

void GAME_OBJECT::update_cells()
{
  compute_collision_circle();
  // An object without circles keeps the cells it is in.
  if (scaled_circles.empty() || !handler)
    return;
  leave_cells();
  compute_collision_cells_fast(&cells);
  for (LIST_NODE<int>* n = cells.first(); n; n = n->next) {
    uint32_t entry = uint32_t(n->get_data());
    handler->cell_add_object(this, int32_t(cell_entry_map(entry)), int32_t(cell_entry_cell(entry)));
  }
}
