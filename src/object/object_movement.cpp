#include <algorithm>
#include <cmath>
#include <vector>

#include "object/game_object_intern.h"
#include "object/go_class.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/player_info.h"
#include "object/truncate.h"
#include "platform/byte_io.h"
#include "tiles/briskel.h"
#include "tiles/cell_entry.h"

namespace {

// One step of a client copy's value toward the server's: a jump when they
// are far apart, else a 1/n share of the way.
void smooth(float& own, float target, float threshold, float n)
{
  if (std::fabs(own - target) >= threshold)
    own = target;
  else
    own = ((n - 1) * own + target) / n;
}

// Takes back the movement on the axes the behaviour names: 0x1 x, 0x2 y.
void take_back(PHYSICS_STATE& s, uint32_t axes, float old_x, float old_y)
{
  if (axes & 0x1) {
    s.x = old_x;
    s.ix = truncate_to_int(old_x);
  }
  if (axes & 0x2) {
    s.y = old_y;
    s.iy = truncate_to_int(old_y);
  }
}

}  // namespace

void GAME_OBJECT_INTERN::move()
{
  if (is_removed())
    return;

  if (target && (flags & OBJF_STREAMED)) {
    bool own_ship = owner && owner->local;
    // The player's own ship follows corrections slowly, so they don't jerk
    // the view; other objects catch up in a few ticks.
    float n = own_ship ? 200.0f : 10.0f;
    smooth(state.x, target->x, 100, n);
    smooth(state.y, target->y, 100, n);
    if (!own_ship) {
      smooth(state.vx, target->vx, 20, n);
      smooth(state.vy, target->vy, 20, n);
      smooth(state.tvx, target->tvx, 20, n);
      smooth(state.tvy, target->tvy, 20, n);
      smooth(state.ax, target->ax, 20, n);
      smooth(state.ay, target->ay, 20, n);
      if (std::fabs(state.angle - target->angle) >= 90)
        state.angle = target->angle;
      else
        state.angle = (state.angle + state.angle + target->angle) / 3;
    }
    state.ix = truncate_to_int(state.x);
    state.iy = truncate_to_int(state.y);
  }

  bool wall_hit = false;
  if (target)
    movement_pass(*target, wall_hit);
  movement_pass(state, wall_hit);
}

void GAME_OBJECT_INTERN::movement_pass(PHYSICS_STATE& s, bool& wall_hit)
{
  // Toward the target speed: the velocity may pass it by less than a step,
  // after which it stays.
  if ((s.vx > s.tvx && s.ax < 0) || (s.vx < s.tvx && s.ax > 0))
    s.vx += s.ax;
  if ((s.vy > s.tvy && s.ay < 0) || (s.vy < s.tvy && s.ay > 0))
    s.vy += s.ay;
  s.angle += float(s.turn_rate);

  float old_x = s.x, old_y = s.y;
  if (!(flags & (OBJF_WALLS | OBJF_OBJECTS))) {
    s.x += s.vx;
    s.y += s.vy;
    s.ix = truncate_to_int(s.x);
    s.iy = truncate_to_int(s.y);
    return;
  }

  // The cells of the way from here to there, so a wall or an object passed
  // between two ticks is still met.
  leave_cells();
  LIST<int> way;
  compute_collision_circle();
  compute_collision_cells_fast(&way);
  s.x += s.vx;
  s.y += s.vy;
  s.ix = truncate_to_int(s.x);
  s.iy = truncate_to_int(s.y);
  compute_collision_cells_fast(&way);

  BRISKEL* tiles = handler ? handler->get_tiles() : nullptr;
  if ((flags & OBJF_WALLS) && tiles && behaviour) {
    uint32_t hit = tiles->check_collision(this, state.map, 0, &way);
    if (hit > 0) {
      take_back(s, behaviour->map_collision(hit), old_x, old_y);
      wall_hit = true;
    }
  }
  if ((flags & OBJF_OBJECTS) && !wall_hit)
    collide_with_objects(s, way, old_x, old_y);

  for (LIST_NODE<int>* n = way.first(); n; n = n->next) {
    uint32_t entry = uint32_t(n->get_data());
    handler->cell_set_objmark(int32_t(cell_entry_map(entry)), int32_t(cell_entry_cell(entry)), -1);
  }
  way.clear();
  update_cells();
}

void GAME_OBJECT_INTERN::collide_with_objects(PHYSICS_STATE& s, LIST<int>& way, float old_x, float old_y)
{
  if (!handler || !behaviour)
    return;
  OBJ_HANDLER::COLLISION_SCRATCH& scratch = handler->get_collision_scratch();
  // A behaviour's answer may move the other object out of the cell being
  // walked; the walk goes over a copy.
  std::vector<GAME_OBJECT*>& others = scratch.others;
  // An object in several cells of the way is met once: twice would swap two
  // ships' velocities back, or hand out an item's ammunition twice.
  std::vector<GAME_OBJECT*>& met = scratch.met;
  met.clear();
  for (LIST_NODE<int>* n = way.first(); n; n = n->next) {
    uint32_t entry = uint32_t(n->get_data());
    LIST<GAME_OBJECT>* in_cell =
        handler->cell_get_objects(int32_t(cell_entry_map(entry)), int32_t(cell_entry_cell(entry)));
    others.clear();
    for (LIST_NODE<GAME_OBJECT>* o = in_cell->first(); o; o = o->next)
      others.push_back(o->get_data());
    for (GAME_OBJECT* other : others) {
      // Once removal is asked for (a shot that hit, an item taken) the object
      // neither hits nor is hit again.
      if (is_removed())
        return;
      if (other == this || other->is_removed() || !(other->get_flags() & OBJF_OBJECTS) ||
          std::find(met.begin(), met.end(), other) != met.end() || !behaviour->wants_collision(other))
        continue;
      bool boxes = state.ix < other->get_right() && other->get_x() < get_right() && state.iy < other->get_bottom() &&
                   other->get_y() < get_bottom();
      if (!boxes || circles_overlap(other) <= 0)
        continue;
      met.push_back(other);
      uint32_t undo = behaviour->object_collision(3, other, role != AUTH);
      if (undo == 0)
        continue;
      take_back(s, undo, old_x, old_y);
      queue_collision_event(other);
    }
  }
}

void GAME_OBJECT_INTERN::queue_collision_event(const GAME_OBJECT* other)
{
  // A client sends only its own ship's events; the queues of other copies
  // would never be sent and grow for their whole life.
  if (!handler->is_server() && !(owner && owner->local))
    return;
  uint8_t data[4];
  BYTE_WRITER out(data, sizeof data);
  out.u32(uint32_t(other->get_id()));
  net_event_send(NET_EVENT_COLLISION, data, int16_t(sizeof data));
}
