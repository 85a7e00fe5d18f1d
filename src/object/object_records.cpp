/*
 * Reads and writes the byte records of a game object: the saved state kept in level files, the
 * spawn record sent when an object is announced, and the physics updates chosen by a bit mask.
 * Each record begins with the object's own fields and leaves the rest to the behaviour, which
 * writes at a fixed offset after them. Readers take every field first and check them before
 * anything is assigned. A physics update for a streamed object goes into its target state, which
 * move() then smooths toward.
 */
#include <cmath>

#include "base/log_limiter.h"
#include "base/system_control.h"
#include "object/game_object_intern.h"
#include "object/go_class.h"
#include "object/net_numbers.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/player_info.h"
#include "object/tkxid.h"
#include "object/truncate.h"
#include "platform/byte_io.h"

namespace {

// Saved-state lines come from level files, where one bad file can repeat
// them for every object.
LOG_LIMITER state_limit;

void invalid_state(const GAME_OBJECT* object, int32_t detail)
{
  state_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT_INTERN [%s]: invalid object data in file: %d",
                  object->get_class()->get_name().c_str(), detail);
}

}  // namespace

int32_t GAME_OBJECT_INTERN::get_state_size()
{
  int32_t part = behaviour ? behaviour->get_state_size() : 0;
  // A negative size from the behaviour counts as none.
  return OBJECT_STATE_SIZE + (part > 0 ? part : 0);
}

bool GAME_OBJECT_INTERN::write_state(uint8_t* buf, int32_t max, int32_t* len)
{
  *len = 0;
  BYTE_WRITER out(buf, size_t(max > 0 ? max : 0));
  // Layout: version byte, ID, six floats, hit points, map and countdown, 35 bytes in all; the
  // behaviour's part starts at OBJECT_STATE_SIZE.
  out.u8(1);
  out.i32(id);
  out.f32(state.x);
  out.f32(state.y);
  out.f32(state.vx);
  out.f32(state.vy);
  out.f32(state.angle);
  out.f32(state.scale);
  out.i32(hit_points);
  out.i8(state.map);
  out.i8(removal_countdown);
  if (out.overflow())
    return false;
  int32_t part = 0;
  // The behaviour writes into the space after the fixed part, so max must cover both.
  if (behaviour)
    behaviour->write_state(buf + OBJECT_STATE_SIZE, max - OBJECT_STATE_SIZE, &part);
  *len = OBJECT_STATE_SIZE + part;
  return true;
}

bool GAME_OBJECT_INTERN::read_state(const uint8_t* buf, int32_t len)
{
  BYTE_READER in(buf, size_t(len > 0 ? len : 0));
  uint8_t version = in.u8();
  if (in.error() || version != 1) {
    // An unknown version also asks for the object's removal; the other rejections below return
    // without it.
    invalid_state(this, in.error() ? -1 : version);
    request_removal();
    return false;
  }
  int32_t stored_id = in.i32();
  float f[6];  // x, y, vx, vy, angle, scale
  for (float& v : f)
    v = in.f32();
  int32_t hp = in.i32();
  int8_t map = in.i8();
  int8_t countdown = in.i8();
  // The length must match this object's own state size, the behaviour's part included.
  if (in.error() || len != get_state_size()) {
    invalid_state(this, len);
    return false;
  }
  for (int32_t i = 0; i < 6; ++i) {
    if (!std::isfinite(f[i])) {
      // The version byte and ID take 5 bytes and each float 4, so a bad scale (the sixth float) is
      // reported as 25.
      invalid_state(this, 5 + 4 * i);  // the field's offset
      return false;
    }
  }
  // Without a handler the check allows any value an int8 can hold from 0 up.
  int32_t map_count = handler ? handler->get_map_count() : 128;
  if (map < 0 || map >= map_count) {
    invalid_state(this, map);
    return false;
  }
  if (stored_id < -1 || stored_id >= TKXID::MAX_IDS) {
    invalid_state(this, stored_id);
    return false;
  }
  // Nothing is assigned until every check has passed, so a rejected record leaves the object as it
  // was.
  id = stored_id;
  state.map = map;
  removal_countdown = countdown;
  state.x = f[0];
  state.y = f[1];
  state.ix = truncate_to_int(f[0]);
  state.iy = truncate_to_int(f[1]);
  state.vx = f[2];
  state.vy = f[3];
  state.angle = f[4];
  // A scale of 0 would divide by zero in the behaviours.
  set_scale(f[5]);
  hit_points = hp;
  if (!behaviour)
    return true;
  return behaviour->read_state(buf + OBJECT_STATE_SIZE, len - OBJECT_STATE_SIZE);
}

void GAME_OBJECT_INTERN::save_spawn(uint8_t* buf, int16_t* len, int16_t max)
{
  *len = 0;
  BYTE_WRITER out(buf, size_t(max > 0 ? max : 0));
  // Division and remainder both round toward zero, so the value is rebuilt exactly: 100 gives 3
  // and 4, and -100 gives -3 and -4.
  out.i8(int8_t(state.ix % 32));
  out.i8(int8_t(state.iy % 32));
  out.i16(int16_t(state.ix / 32));
  out.i16(int16_t(state.iy / 32));
  out.i8(state.map);
  out.u8(angle_to_byte(state.angle));
  // The scale is sent in thousandths: 1.5 goes as 1500.
  out.i16(int16_t(truncate_to_int(state.scale * 1000.0f)));
  out.zeros(4);  // reserved
  if (out.overflow())
    return;
  int16_t part = 0;
  if (behaviour)
    behaviour->save_spawn(buf + SPAWN_RECORD_SIZE, &part, int16_t(max - SPAWN_RECORD_SIZE));
  *len = int16_t(SPAWN_RECORD_SIZE + part);
}

bool GAME_OBJECT_INTERN::load_spawn(const uint8_t* buf, int32_t len)
{
  BYTE_READER in(buf, size_t(len > 0 ? len : 0));
  int32_t x_rest = in.i8();
  int32_t y_rest = in.i8();
  // Spawn record: x and y remainders (1 byte each), x and y in units of 32 (2 bytes each), map,
  // angle byte, scale in thousandths and four reserved bytes.
  int32_t x = in.i16() * 32 + x_rest;
  int32_t y = in.i16() * 32 + y_rest;
  int8_t map = in.i8();
  uint8_t angle = in.u8();
  int16_t scale = in.i16();
  if (in.error()) {
    static LOG_LIMITER limit;
    limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT_INTERN: spawn record of %d bytes cut short", len);
    return false;
  }
  set_angle(angle_from_byte(angle));
  set_scale(float(scale) / 1000.0f);
  if (!set_position(float(x), float(y), map))
    return false;
  // The target starts where the object is, so smoothing has nothing to correct at first.
  if (target) {
    target->angle = state.angle;
    target->scale = state.scale;
    target->x = state.x;
    target->y = state.y;
    target->ix = state.ix;
    target->iy = state.iy;
    target->vx = state.vx;
    target->vy = state.vy;
  }
  // The behaviour's part is read only when the record holds bytes beyond the fixed spawn fields.
  if (behaviour && len > SPAWN_RECORD_SIZE)
    behaviour->load_spawn(buf + SPAWN_RECORD_SIZE, len - SPAWN_RECORD_SIZE);
  return true;
}

bool GAME_OBJECT_INTERN::write_physics(uint8_t* buf, int16_t* len, int16_t max, uint16_t mask)
{
  *len = 0;
  BYTE_WRITER out(buf, size_t(max > 0 ? max : 0));
  // The mask comes first and the fields follow in this fixed order; read_physics must read them in
  // the same order.
  out.u16(mask);
  if (mask & PHYS_X)
    write_position(out, state.ix);
  if (mask & PHYS_Y)
    write_position(out, state.iy);
  if (mask & PHYS_SCALE)
    out.i16(int16_t(truncate_to_int(state.scale * 1000.0f)));
  if (mask & PHYS_ANGLE)
    out.u8(angle_to_byte(state.angle));
  if (mask & PHYS_MAP)
    out.i16(state.map);
  if (mask & PHYS_VX)
    write_fixed16(out, state.vx);
  if (mask & PHYS_VY)
    write_fixed16(out, state.vy);
  if (mask & PHYS_TURN)
    out.i8(state.turn_rate);
  if (mask & PHYS_TVX)
    write_fixed16(out, state.tvx);
  if (mask & PHYS_TVY)
    write_fixed16(out, state.tvy);
  if (mask & PHYS_AX)
    write_fixed16(out, state.ax);
  if (mask & PHYS_AY)
    write_fixed16(out, state.ay);
  if (out.overflow())
    return false;
  *len = int16_t(out.size());
  return true;
}

bool GAME_OBJECT_INTERN::read_physics(int32_t, const uint8_t* buf, int32_t len)
{
  // One limiter per line: each is a peer's to repeat.
  static LOG_LIMITER mismatch_limit, map_limit, target_limit;
  struct {
    int32_t x, y, map;
    int16_t scale;
    uint8_t angle;
    int8_t turn;
    float vx, vy, tvx, tvy, ax, ay;
  } u{};
  BYTE_READER in(buf, size_t(len > 0 ? len : 0));
  uint16_t mask = in.u16();
  if (mask & PHYS_X)
    u.x = read_position(in);
  if (mask & PHYS_Y)
    u.y = read_position(in);
  if (mask & PHYS_SCALE)
    u.scale = in.i16();
  if (mask & PHYS_ANGLE)
    u.angle = in.u8();
  if (mask & PHYS_MAP)
    u.map = in.i16();
  if (mask & PHYS_VX)
    u.vx = read_fixed16(in);
  if (mask & PHYS_VY)
    u.vy = read_fixed16(in);
  if (mask & PHYS_TURN)
    u.turn = in.i8();
  if (mask & PHYS_TVX)
    u.tvx = read_fixed16(in);
  if (mask & PHYS_TVY)
    u.tvy = read_fixed16(in);
  if (mask & PHYS_AX)
    u.ax = read_fixed16(in);
  if (mask & PHYS_AY)
    u.ay = read_fixed16(in);
  // Bytes left over also count as a mismatch: the mask must describe the whole update.
  if (in.error() || !in.at_end()) {
    mismatch_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT_INTERN[%d]: physics update of %d bytes does not match its mask %04x",
              id, len, mask);
    return false;
  }
  if ((mask & PHYS_MAP) && !(handler && u.map >= 0 && u.map < handler->get_map_count())) {
    map_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT_INTERN[%d]: physics update names map %d", id, u.map);
    return false;
  }
  // A streamed object takes the update into its target state, which move() approaches gradually.
  PHYSICS_STATE* dest = &state;
  if (flags & OBJF_STREAMED) {
    if (!target) {
      target_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT_INTERN: no target physics available");
      return false;
    }
    dest = target;
  }
  if (mask & PHYS_X) {
    dest->x = float(u.x);
    dest->ix = u.x;
  }
  if (mask & PHYS_Y) {
    dest->y = float(u.y);
    dest->iy = u.y;
  }
  // The scale always goes to the object itself, even when other fields go to the target.
  if (mask & PHYS_SCALE)
    set_scale(float(u.scale) / 1000.0f);
  if (mask & PHYS_ANGLE)
    dest->angle = signed_angle_from_byte(u.angle);
  // The map is compared with the object's own map and is changed through the handler; if the
  // handler refuses, fields later in the mask are left unapplied.
  if ((mask & PHYS_MAP) && u.map != state.map && !handler->change_map(this, u.map))
    return false;
  if (mask & PHYS_VX)
    dest->vx = u.vx;
  if (mask & PHYS_VY)
    dest->vy = u.vy;
  if (mask & PHYS_TURN) {
    // The turn rate is set in both states so a streamed object turns at once.
    state.turn_rate = u.turn;
    dest->turn_rate = u.turn;
  }
  if (mask & PHYS_TVX)
    dest->tvx = u.tvx;
  if (mask & PHYS_TVY)
    dest->tvy = u.tvy;
  if (mask & PHYS_AX)
    dest->ax = u.ax;
  if (mask & PHYS_AY)
    dest->ay = u.ay;
  return true;
}

uint16_t GAME_OBJECT_INTERN::get_update_mask(int32_t player, int32_t distance)
{
  // The owner's client moves the object itself.
  if (owner && owner->slot == player)
    return 0;
  // Streamed objects send a different field set to players nearer than 500 than to those farther
  // away.
  if (flags & OBJF_STREAMED)
    return distance < 500 ? PHYS_STREAM_NEAR : PHYS_STREAM_FAR;
  if (flags & (OBJF_PHYSICS_ONCE | OBJF_PHYSICS_ONCE_B))
    return get_last_update(player) == 0 ? PHYS_ONCE : 0;
  return 0;
}
