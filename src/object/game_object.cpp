/*
 * Implements the shared part of every game object: construction from a class record, teardown of
 * owned state, empty defaults for the per-behaviour operations, box geometry, position, angle and
 * scale setters, the two-tick removal countdown, distance-faded sounds and per-player update
 * ticks. The setters keep the float position and its rounded integer copy together. The box
 * getters read only the integer copy and the scale, so a position written outside set_x and set_y
 * leaves them stale.
 */
#include "object/game_object.h"

#include <cmath>

#include "base/sound_control.h"
#include "base/system.h"
#include "base/trig.h"
#include "object/handler_links.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/player_info.h"
#include "object/truncate.h"

// A null class leaves flags, box size and culling radius at 0.
GAME_OBJECT::GAME_OBJECT(OBJECT_CLASS* cls, OBJ_HANDLER* owner_handler)
    : object_class(cls),
      handler(owner_handler),
      flags(cls ? cls->get_flags() : 0),
      width(cls ? cls->get_width() : 0),
      height(cls ? cls->get_height() : 0),
      culling_radius(cls ? cls->get_culling_radius() : 0)
{
}

GAME_OBJECT::~GAME_OBJECT()
{
  // Only the slot records are deleted; the variables their data pointers name belong to the
  // behaviour or the object and are not freed here.
  for (REPLICATED_VAR*& var : replicated) {
    delete var;
    var = nullptr;
  }
  packet_queue_clear(events);
  delete target;
}

void GAME_OBJECT::draw(int32_t, int32_t) {}
void GAME_OBJECT::control(uint32_t) {}
void GAME_OBJECT::take_damage(GAME_OBJECT*, int32_t) {}

// The default record writers report an empty record and success, so an object without its own part
// adds no bytes.
bool GAME_OBJECT::write_state(uint8_t*, int32_t, int32_t* len)
{
  *len = 0;
  return true;
}

bool GAME_OBJECT::read_state(const uint8_t*, int32_t)
{
  return true;
}

void GAME_OBJECT::save_spawn(uint8_t*, int16_t* len, int16_t)
{
  *len = 0;
}

bool GAME_OBJECT::load_spawn(const uint8_t*, int32_t)
{
  return true;
}

bool GAME_OBJECT::write_physics(uint8_t*, int16_t* len, int16_t, uint16_t)
{
  *len = 0;
  return true;
}

bool GAME_OBJECT::read_physics(int32_t, const uint8_t*, int32_t)
{
  return true;
}

uint16_t GAME_OBJECT::get_update_mask(int32_t, int32_t)
{
  return 0;
}

void GAME_OBJECT::net_event(int16_t, const uint8_t*, int32_t) {}

void GAME_OBJECT::destroyed(GAME_OBJECT* attacker)
{
  if (handler)
    handler->notify_destroyed(this, attacker);
}

int32_t GAME_OBJECT::get_center_x() const
{
  // Worked: ix 100, width 31, scale 1.5 gives 100 + 23.25 = 123.25, truncated to 123.
  return truncate_to_int(float(state.ix) + float(width) * state.scale / 2.0f);
}

int32_t GAME_OBJECT::get_center_y() const
{
  return truncate_to_int(float(state.iy) + float(height) * state.scale / 2.0f);
}

int32_t GAME_OBJECT::get_right() const
{
  return truncate_to_int(float(state.ix) + float(width) * state.scale);
}

int32_t GAME_OBJECT::get_bottom() const
{
  return truncate_to_int(float(state.iy) + float(height) * state.scale);
}

int32_t GAME_OBJECT::get_scaled_width() const
{
  return truncate_to_int(float(width) * state.scale);
}

int32_t GAME_OBJECT::get_scaled_height() const
{
  return truncate_to_int(float(height) * state.scale);
}

void GAME_OBJECT::set_x(float x)
{
  state.x = x;
  // Rounds by adding 0.5 and truncating toward zero: 10.6 gives 11, while -10.6 gives -10.1 and so
  // -10.
  state.ix = truncate_to_int(x + 0.5f);
}

void GAME_OBJECT::set_y(float y)
{
  state.y = y;
  state.iy = truncate_to_int(y + 0.5f);
}

void GAME_OBJECT::set_angle(float degrees)
{
  if (!std::isfinite(degrees))
    return;
  // fmod keeps the sign of its argument: -90 stays -90 and then becomes 270; 725 gives 5.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0)
    a += 360.0f;
  // -1e-9 + 360 rounds to 360 itself.
  if (a >= 360.0f)
    a = 0;
  state.angle = a;
}

void GAME_OBJECT::set_scale(float scale)
{
  if (!std::isfinite(scale))
    return;
  // Worked: 0.1 becomes 0.3, 5 becomes 3, 1.2 stays 1.2.
  state.scale = scale < 0.3f ? 0.3f : scale > 3.0f ? 3.0f : scale;
}

bool GAME_OBJECT::set_position(float x, float y, int32_t map)
{
  set_x(x);
  set_y(y);
  // On the same map only the coordinates change and the handler is not told.
  if (map == state.map)
    return true;
  // The coordinates are already written when the handler is asked, so they stand whatever it
  // answers.
  if (handler)
    return handler->change_map(this, map);
  // Without a handler there are no map lists to keep, so the field is written directly.
  state.map = int8_t(map);
  return true;
}

void GAME_OBJECT::set_target_position(float x, float y)
{
  if (!target)
    return;
  target->x = x;
  target->y = y;
  // Unlike set_x, the received integer position is truncated, not rounded.
  target->ix = truncate_to_int(x);
  target->iy = truncate_to_int(y);
}

void GAME_OBJECT::push(int32_t angle, float force)
{
  state.vx += cos_deg(angle) * force;
  state.vy += sin_deg(angle) * force;
}

int32_t GAME_OBJECT::heading_to(const GAME_OBJECT* other) const
{
  double dx = double(other->get_center_x()) - double(get_center_x());
  double dy = double(other->get_center_y()) - double(get_center_y());
  // Worked: dx 10 and dy 10 give atan2 of pi/4, which is 45 degrees.
  return int32_t(std::atan2(dy, dx) * 180.0 / M_PI);
}

void GAME_OBJECT::request_removal()
{
  // Only a live object starts the countdown, so repeated requests don't restart it.
  if (removal_countdown == -1)
    removal_countdown = 2;
}

bool GAME_OBJECT::removal_tick()
{
  // Starting from 2, the first call leaves 1 and the second leaves 0, both answering false. The
  // third call answers true. An object never marked (-1) answers true at once.
  if (removal_countdown > 0) {
    --removal_countdown;
    return false;
  }
  return true;
}

void GAME_OBJECT::play_sound(DYN_SAMPLE* sample, int32_t volume)
{
  if (!sample || !sound_control || !handler || !handler->get_client())
    return;
  const PLAYER_INFO* listener = handler->get_client()->get_local_player();
  if (!listener)
    return;
  float dx = float(state.ix) - float(listener->view_x);
  float dy = float(state.iy) - float(listener->view_y);
  // Worked: a source 800 pixels away gives factor 0.5, so volume 200 plays at 100. Beyond 1600
  // pixels the factor is negative and nothing plays.
  float factor = 1.0f - std::sqrt(dx * dx + dy * dy) / 1600.0f;
  if (factor >= 0)
    sound_control->play_dynamic(sample, int32_t(float(volume) * factor), true);
}

void GAME_OBJECT::init_last_update()
{
  // One zeroed tick per player slot. Before this call the vector is empty, so get_last_update
  // answers -1 and set_last_update ignores every player.
  last_update.assign(MAX_PLAYERS, 0);
}

int32_t GAME_OBJECT::get_last_update(int32_t player) const
{
  if (player < 0 || player >= int32_t(last_update.size()))
    return -1;
  return last_update[size_t(player)];
}

void GAME_OBJECT::set_last_update(int32_t player, int32_t tick)
{
  if (player >= 0 && player < int32_t(last_update.size()))
    last_update[size_t(player)] = tick;
}

void GAME_OBJECT::make_target()
{
  // A second call keeps the existing received state.
  if (target)
    return;
  target = new PHYSICS_STATE;
  *target = PHYSICS_STATE{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}
