/*
 * Runs the shared side of each operation of the concrete object and passes the class-specific side
 * to the behaviour that the class record makes at construction. init must follow placement: it
 * initialises the behaviour and rebuilds the replicated slots, with the behaviour's variables
 * first and the hit points after. It also gives a client's copy its received state. Damage on the
 * server's copy becomes a damage event for the clients. net_event turns received damage and
 * collision events back into calls on the client's copy.
 */
#include "object/game_object_intern.h"

#include <cstdio>

#include "base/gfx_control.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/tfont.h"
#include "object/go_class.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/player_info.h"
#include "platform/byte_io.h"

GAME_OBJECT_INTERN::GAME_OBJECT_INTERN(OBJECT_CLASS* cls, OBJ_HANDLER* owner_handler)
    : GAME_OBJECT(cls, owner_handler), behaviour(cls ? cls->create_instance() : nullptr)
{
  // Without a behaviour the object stays invalid, and every forwarding method below then does
  // nothing.
  valid = behaviour != nullptr;
}

GAME_OBJECT_INTERN::GAME_OBJECT_INTERN(const GAME_OBJECT_INTERN& other)
    : GAME_OBJECT(other.object_class, other.handler),
      behaviour(other.object_class ? other.object_class->create_instance() : nullptr)
{
  valid = behaviour != nullptr;
  width = other.width;
  height = other.height;
  culling_radius = other.culling_radius;
  // Flags start at 0 here, not at the class's flags that the base constructor copied.
  flags = 0;
  state.ix = other.state.ix;
  state.iy = other.state.iy;
  state.angle = other.state.angle;
  state.map = other.state.map;
  state.scale = other.state.scale;
}

GAME_OBJECT_INTERN::~GAME_OBJECT_INTERN()
{
  delete behaviour;
}

void GAME_OBJECT_INTERN::init()
{
  if (!behaviour)
    return;
  behaviour->init(object_class, this);
  // Slots are emptied first so that a repeated init registers from slot 0 again, in the same
  // order.
  for (REPLICATED_VAR*& var : replicated) {
    delete var;
    var = nullptr;
  }
  behaviour->register_replicated();
  replicate_data(&hit_points, int16_t(sizeof hit_points), REP_ONCE);
  if (role == PROX)
    make_target();
}

void GAME_OBJECT_INTERN::reset()
{
  if (behaviour)
    behaviour->reset();
}

void GAME_OBJECT_INTERN::draw(int32_t camera_x, int32_t camera_y)
{
  if (is_removed() || !behaviour)
    return;
  int32_t sx = state.ix - camera_x, sy = state.iy - camera_y;
  behaviour->draw(sx, sy, state.angle, state.scale);

  if (g_showcoll && gfx_control) {
    int32_t count = 0;
    const int32_t* p = get_collision_poly(&count);
    for (int32_t i = 0; i < count; ++i) {
      // j wraps to 0, so the last vertex joins the first.
      int32_t j = (i + 1) % count;
      gfx_control->line(sx + p[2 * i], sy + p[2 * i + 1], sx + p[2 * j], sy + p[2 * j + 1]);
    }
  }
  // Another player's ship carries its name.
  if (owner && !owner->local && default_font) {
    char tag[40];
    // %.31s caps the name, so the brackets, the name and the terminator fit in the 40 bytes.
    std::snprintf(tag, sizeof tag, "<%.31s>", owner->name);
    default_font->textout_centre(tag, get_center_x() - camera_x, sy + get_scaled_height() + 8);
  }
}

void GAME_OBJECT_INTERN::animate()
{
  if (behaviour)
    behaviour->animate();
}

void GAME_OBJECT_INTERN::think()
{
  if (is_removed() || !behaviour)
    return;
  // The creator will be deleted soon: nothing may reach it through us then.
  if (creator && creator->is_removed())
    creator = nullptr;
  behaviour->think();
}

void GAME_OBJECT_INTERN::control(uint32_t bits)
{
  if (behaviour)
    behaviour->control(bits);
}

void GAME_OBJECT_INTERN::take_damage(GAME_OBJECT* attacker, int32_t damage)
{
  if (behaviour)
    behaviour->take_damage(attacker, damage);
  // Only the server's copy reports positive damage; a client's copy applies it quietly, so no
  // event echoes back.
  if (role != AUTH || damage < 1)
    return;
  const GAME_OBJECT* source = attacker ? attacker->get_creator() : nullptr;
  uint8_t data[6];
  BYTE_WRITER out(data, sizeof data);
  out.i16(int16_t(damage));
  // The ID sent is the attacker's creator's, or 0 when there is no attacker or no creator.
  out.u32(source ? uint32_t(source->get_id()) : 0);
  net_event_send(NET_EVENT_DAMAGE, data, int16_t(sizeof data));
}

void GAME_OBJECT_INTERN::net_event(int16_t type, const uint8_t* data, int32_t len)
{
  if (type >= int16_t(NET_EVENT_CLASS)) {
    if (behaviour)
      behaviour->net_event(type, data, len);
    return;
  }
  // Damage and collisions are the server's: its own copies ignore them.
  if (role != PROX || !handler)
    return;
  // A negative len is read as 0 bytes.
  BYTE_READER in(data, size_t(len > 0 ? len : 0));
  if (type == NET_EVENT_DAMAGE) {
    int16_t damage = in.i16();
    uint32_t attacker_id = in.u32();
    if (in.error())
      return;
    // ID 0 means no attacker.
    GAME_OBJECT* attacker = attacker_id ? handler->get_object_by_id(int32_t(attacker_id)) : nullptr;
    // This lands in take_damage on a copy with the PROX role, so it is not sent on again.
    take_damage(attacker, damage);
  } else if (type == NET_EVENT_COLLISION) {
    uint32_t other_id = in.u32();
    GAME_OBJECT* other = in.error() ? nullptr : handler->get_object_by_id(int32_t(other_id));
    // The server applied the hit already; this copy only shows it.
    if (other && behaviour)
      behaviour->object_collision(3, other, true);
  }
}
