/*
 * Behaviour of the players' and bots' ships. class_init loads one subclass's sprite bank and
 * sounds into the class record, and init copies them into each ship, builds its HUD box and, on a
 * client copy, the pointer, full hit points and the exhaust drive. control turns the control bits
 * into movement values and a fire request; think ticks the weapons, fires on the server's copy,
 * plays the empty click on clients and steers bots. animate places the drive and steps the banking
 * frame that draw shows. The drive and the ship point at each other, and each side clears the
 * other's link when it goes first.
 */
#include "object/static/go_ship.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "base/trig.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/hud_pointer.h"
#include "object/hud_shipbox.h"
#include "object/obj_handler.h"
#include "object/player_controls.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_explo.h"
#include "object/static/go_projectile.h"
#include "object/static/go_ship_drive.h"

namespace {

// The turn rate's bound in control: from 0, holding a turn key reaches it after five calls.
constexpr int32_t MAX_TURN = 5;

}  // namespace

GO_SHIP::GO_SHIP(int32_t sub)
{
  name = "SPACE_SHIP";
  // class_init takes "ship1.vrn" for subclass 0 and "ship2.vrn" for any other.
  subclass_count = 2;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_SHIP::create(int32_t subclass) { return new (std::nothrow) GO_SHIP(subclass); }

GO_SHIP::~GO_SHIP()
{
  delete shipbox;
  delete pointer;
  if (!drive)
    return;
  // forget_ship, not set_ship(nullptr): set_ship would call forget_drive on this ship while it is
  // being destroyed.
  if (GO_SHIP_DRIVE* d = dynamic_cast<GO_SHIP_DRIVE*>(behaviour_of(drive)))
    d->forget_ship();
  // A drive in no map's list never runs, so it could never remove itself.
  if (drive->listed_map == -1 && drive->get_handler())
    drive->get_handler()->delete_object(drive);
}

void GO_SHIP::class_init(OBJECT_CLASS* record)
{
  CLASS_DATA d{};
  // A missing sprite leaves the record without data, pic or size, and init then reads nothing into
  // data.
  d.sprite = class_sprite(record, subclass == 0 ? "ship1.vrn" : "ship2.vrn", BANK_FRAMES);
  if (!d.sprite)
    return;
  d.death = class_sample("sexplo.wav");
  d.hit = class_sample("tick.wav");
  d.empty = class_sample("empty.wav");
  d.weapon_switch = class_sample("switchwp.wav");
  d.deny = class_sample("denywp.wav");
  record->set_source("go_ship");
  record->set_data(&d, int32_t(sizeof d));
  // Frame 3 is the middle of the bank, the level ship; the culling radius is twice frame 0's
  // width.
  record->set_pic(d.sprite->frame(3));
  record->set_culling_radius(2 * d.sprite->frame_width(0));
  use_sprite_outline(record, d.sprite);
  record->set_size(d.sprite->frame_width(3), d.sprite->frame_height(3));
  record->set_flags(0x68F);
  record->set_id(subclass == 0 ? four_cc('S', 'F', '0', '1') : four_cc('S', 'F', '0', '2'));
  record->set_group(ids::SHIP);
}

void GO_SHIP::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  // With no record, data stays zeroed, and draw skips the sprite because data.sprite is null.
  if (record)
    record->get_data(&data);
  if (!shipbox) {
    shipbox = new (std::nothrow) HUD_SHIPBOX(owner, START_HIT_POINTS, START_HIT_POINTS);
    if (!shipbox)
      fatal_error("GO_SHIP::init(): out of memory");
  }
  owner->set_scale(0.64f);
  // Only client copies get the pointer, the reset and the drive; the pointer check keeps a second
  // init from doing it again.
  if (owner->get_role() == PROX && !pointer) {
    pointer = new (std::nothrow) HUD_POINTER(owner, 0);
    if (!pointer)
      fatal_error("GO_SHIP::Init(): out of memory");
    reset();
    make_drive();
  }
  // Each init refills all five slots to full ammo and makes them available; cooldowns and the
  // current slot are left as they are.
  for (int32_t slot : {0, 1, 3, 4, 2})
    weapons.init_slot(slot);
}

void GO_SHIP::make_drive()
{
  if (!class_handler || !class_handler->find_class(ids::SDRV)) {
    // Every client ship would ask again: one line a second is enough.
    static LOG_LIMITER limit;
    limit.log(LOG_LEVEL_WARNING, "GO_SHIP: no class 'SDRV', the ship flies without its exhaust");
    return;
  }
  // A copy is made on no map and placed afterwards; its drive joins the map
  // when the ship first moves it (and goes with the ship if it never does).
  OBJ_HANDLER* handler = owner->get_handler();
  if (!handler)
    return;
  // The drive is made at the ship's centre on the ship's map; animate moves it with the ship from
  // then on.
  drive = handler->create_object(ids::SDRV, AUTH, owner->get_center_x(), owner->get_center_y(), owner->get_map(), -1);
  if (!drive)
    fatal_error("GO_SHIP::Init(): out of memory");
  // The drive reads the ship's angle and acceleration through this link to decide when to emit.
  if (GO_SHIP_DRIVE* d = dynamic_cast<GO_SHIP_DRIVE*>(behaviour_of(drive)))
    d->set_ship(owner);
}

void GO_SHIP::register_replicated()
{
  // Only the owner sees its ammunition.
  for (int32_t i = 0; i < WEAPON_SLOTS; ++i) {
    WEAPON_SLOT* s = weapons.get_slot(i);
    // Twenty entries in all, registered slot by slot, each as ammo, available, max_ammo,
    // reload_ticks.
    owner->replicate_data(&s->ammo, int16_t(sizeof s->ammo), REP_OWNER_ONLY);
    owner->replicate_data(&s->available, int16_t(sizeof s->available), REP_OWNER_ONLY);
    owner->replicate_data(&s->max_ammo, int16_t(sizeof s->max_ammo), REP_OWNER_ONLY);
    owner->replicate_data(&s->reload_ticks, int16_t(sizeof s->reload_ticks), REP_OWNER_ONLY);
  }
}

void GO_SHIP::reset() { owner->set_hit_points(START_HIT_POINTS); }

void GO_SHIP::control(uint32_t bits)
{
  // cos_deg and sin_deg take whole degrees, so the angle is truncated. At angle 0 (c = 1, s = 0),
  // accelerating gives ax 0.125 and target vx 5, decelerating ax -0.05 and target vx -2;
  // accelerate wins when both bits are set.
  const int32_t a = int32_t(owner->get_angle());
  const float c = cos_deg(a), s = sin_deg(a);
  float ax = 0, ay = 0, tvx = 0, tvy = 0;
  if (bits & CONTROL_ACCELERATE) {
    ax = c / 8;
    ay = s / 8;
    tvx = 5 * c;
    tvy = 5 * s;
  } else if (bits & CONTROL_DECELERATE) {
    ax = -c / 20;
    ay = -s / 20;
    tvx = -2 * c;
    tvy = -2 * s;
  }
  // Left wins over right. With neither, the rate decays one step toward 0 per call, e.g. 3, 2, 1,
  // 0.
  int32_t turn = owner->get_turn_rate();
  if (bits & CONTROL_TURNLEFT)
    --turn;
  else if (bits & CONTROL_TURNRIGHT)
    ++turn;
  else if (turn != 0)
    turn += turn > 0 ? -1 : 1;
  turn = std::clamp(turn, -MAX_TURN, MAX_TURN);

  owner->set_ax(ax);
  owner->set_ay(ay);
  owner->set_target_vx(tvx);
  owner->set_target_vy(tvy);
  owner->set_turn_rate(turn);
  fire_request = (bits & CONTROL_ATTACK1) != 0;

  // Only a client asks for weapon switches, lowest slot first; each switch that takes sends its
  // own request to the server.
  if (owner->get_role() == PROX)
    for (int32_t i = 0; i < WEAPON_SLOTS; ++i)
      if (bits & (CONTROL_WEAPON0 << i))
        select_weapon(i, false);
}

void GO_SHIP::think()
{
  // Ticking before can_fire lets a slot whose cooldown was 1 fire on this same tick.
  weapons.tick();
  if (shipbox)
    shipbox->update();
  if (pointer && owned_locally(owner))
    pointer->update();
  if (empty_delay > 0)
    --empty_delay;

  const FIRE_CHECK check = weapons.can_fire(-1);
  if (fire_request && check == FIRE_READY && owner->get_role() == AUTH) {
    fire();
  } else if (fire_request && check == FIRE_NO_AMMO && owner->get_role() == PROX && empty_delay < 1) {
    play_flat(data.empty);
    empty_delay = 10;
  }

  if (!owner->test_flags(OBJF_PLAYER) && owner->get_role() == AUTH) {
    // A bot: four draws, always in this order.
    uint32_t bits = 0;
    // Values 51..99 accelerate (49 in 100). Turning left takes 81..99 (19 in 100), and only
    // without it is right drawn with the same odds. Only 99 fires (1 in 100). The request set by
    // control is used on the next think.
    if (std::rand() % 100 > 50)
      bits |= CONTROL_ACCELERATE;
    if (std::rand() % 100 >= 81)
      bits |= CONTROL_TURNLEFT;
    else if (std::rand() % 100 >= 81)
      bits |= CONTROL_TURNRIGHT;
    if (std::rand() % 100 > 98)
      bits |= CONTROL_ATTACK1;
    control(bits);
  }
}

void GO_SHIP::fire()
{
  // Cleared so that another shot needs a fresh fire request from control.
  fire_request = 0;
  weapons.consume(-1);
  // A weapon whose projectile class didn't register still uses its ammo.
  const WEAPON_ROW* row = weapon_row(weapons.get_current());
  OBJ_HANDLER* handler = owner->get_handler();
  if (!row || !handler || !class_handler || !class_handler->find_class(row->projectile_class))
    return;
  GAME_OBJECT* shot = handler->create_object(row->projectile_class, AUTH, 0, 0, owner->get_map(), -1);
  // The projectile gets the ship and the current slot, which holds the weapon's damage and
  // lifetime.
  if (GO_PROJECTILE* p = dynamic_cast<GO_PROJECTILE*>(behaviour_of(shot)))
    p->launch(owner, weapons.get_slot(-1));
}

void GO_SHIP::animate()
{
  if (drive) {
    const int32_t a = int32_t(owner->get_angle());
    // The emitter sits 8..14 pixels behind the ship, at a random angle of a + 150 .. a + 209. For
    // example, at a = 0, an x angle of 30 gives cos 180 = -1, and a distance of 10 gives ex = cx -
    // 10. x and y draw their own angle and distance.
    const int32_t x_angle = std::rand() % 60;
    const int32_t x_distance = std::rand() % 7 + 8;
    const int32_t y_angle = std::rand() % 60;
    const int32_t y_distance = std::rand() % 7 + 8;
    const int32_t cx = owner->get_center_x(), cy = owner->get_center_y();
    const int32_t ex = int32_t(float(cx) + float(x_distance) * cos_deg(a + x_angle + 150));
    const int32_t ey = int32_t(float(cy) + float(y_distance) * sin_deg(a + y_angle + 150));
    if (GO_SHIP_DRIVE* d = dynamic_cast<GO_SHIP_DRIVE*>(behaviour_of(drive)))
      d->get_particles().set_position(ex, ey);
    drive->set_position(float(cx), float(cy), owner->get_map());
  }

  // Banking only shows on screen, so it runs only for ships that were drawn.
  if (!owner->is_visible() || --bank_counter >= 1)
    return;
  // Starting from 5, the first step comes on the fifth visible call and then on every second one.
  // Turning steps toward frame 0 (left) or frame 6 (right); with no turn the frame drifts back to
  // 3, frames below it rising and those above falling.
  bank_counter = 2;
  const int32_t turn = owner->get_turn_rate();
  if (turn < 0)
    --bank_frame;
  else if (turn > 0)
    ++bank_frame;
  else if (bank_frame < 3)
    ++bank_frame;
  else if (bank_frame >= 4)
    --bank_frame;
  // A step below 0 or past 6 is clamped back, so holding a turn stays on the outermost frame.
  bank_frame = int8_t(std::clamp<int32_t>(bank_frame, 0, BANK_FRAMES - 1));
}

void GO_SHIP::draw(int32_t x, int32_t y, float angle, float scale)
{
  if (TEXTURE* t = data.sprite ? data.sprite->frame(bank_frame) : nullptr)
    t->draw_rotated_scaled(x, y, angle, scale);
  // The HUD box and the pointer are centred on the ship's scaled size, not the sprite's.
  const int32_t cx = x + owner->get_scaled_width() / 2, cy = y + owner->get_scaled_height() / 2;
  if (shipbox)
    shipbox->draw(cx, cy);
  if (pointer && owned_locally(owner))
    pointer->draw(cx, cy);
  draw_debug_lines(owner, x, y);
}

uint32_t GO_SHIP::map_collision(uint32_t bits) { return rebound(owner, bits, -0.55f); }

// Only ships are asked for, so any other object that reaches object_collision takes the rebound
// branch.
bool GO_SHIP::wants_collision(GAME_OBJECT* other) { return in_group(other, ids::SHIP); }

uint32_t GO_SHIP::object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth)
{
  (void)not_auth;
  if (!other)
    return 0;
  if (in_group(other, ids::SHIP)) {
    // Only ships closing in on each other bounce. Two that already overlap
    // (spawned on one spot, or pushed together) would otherwise have every
    // move taken back, the way apart included, and stay stuck for good.
    const float dx = float(owner->get_center_x() - other->get_center_x());
    const float dy = float(owner->get_center_y() - other->get_center_y());
    // A negative dot product of relative position and relative velocity means closing in. Example:
    // owner at x 0 with vx 2, other at x 10 with vx 0: dx = -10, the product is -20, so they swap
    // and the owner gets 0 while the other gets 2.
    if (dx * (owner->get_vx() - other->get_vx()) + dy * (owner->get_vy() - other->get_vy()) >= 0)
      return 0;
    const float vx = owner->get_vx(), vy = owner->get_vy();
    owner->set_vx(other->get_vx());
    owner->set_vy(other->get_vy());
    other->set_vx(vx);
    other->set_vy(vy);
    return bits;
  }
  return rebound(owner, bits, -0.55f);
}

void GO_SHIP::take_damage(GAME_OBJECT* attacker, int32_t damage)
{
  // A ship at 0 hit points (a level's ship before the server resets it) is
  // out of the fight.
  const int32_t hp = owner->get_hit_points();
  if (hp <= 0)
    return;
  const int32_t left = hp - damage;
  owner->set_hit_points(left);
  // The server's copy only keeps the count, kills and removes; the HUD, the explosion and the hit
  // sound happen on clients. Damage that takes hp from 5 to -3 still kills, and the ship then
  // ignores all further damage.
  if (owner->get_role() == AUTH) {
    if (left <= 0) {
      owner->destroyed(attacker);
      owner->request_removal();
    }
    return;
  }
  if (shipbox)
    shipbox->set_value(left);
  if (left <= 0)
    explode_on_client();
  // The tick sounds only for the player whose copy owns the attacker, and only for positive
  // damage.
  if (damage > 0 && owned_locally(attacker))
    owner->play_sound(data.hit, 255);
}

void GO_SHIP::explode_on_client()
{
  for (int32_t i = 0; i < 5; ++i) {
    owner->play_sound(data.death, 255);
    GAME_OBJECT* e = create_effect(owner, ids::EXP2, 5, 5);
    if (!e)
      continue;
    if (GO_EXPLO* explo = dynamic_cast<GO_EXPLO*>(behaviour_of(e)))
      explo->set_start_delay(std::rand() % ((i + 1) * 10));
    e->set_scale(owner->get_scale() + 0.5f);
    const int32_t x = owner->get_x() + rand_below(owner->get_scaled_width()) - e->get_scaled_width() / 2;
    const int32_t y = owner->get_y() + rand_below(owner->get_scaled_height()) - e->get_scaled_height() / 2;
    e->set_x(float(x));
    e->set_y(float(y));
  }
  create_effect(owner, ids::PSEX, owner->get_center_x(), owner->get_center_y());
}

void GO_SHIP::select_weapon(int32_t index, bool from_network)
{
  const int32_t old = weapons.get_current();
  weapons.select(index, false);
  const bool client = owner->get_role() == PROX;
  if (weapons.get_current() != old) {
    const int8_t slot = int8_t(weapons.get_current());
    // A switch from the network is the server's answer, so the client keeps it and its owner hears
    // the sound.
    if (client && from_network) {
      if (owned_locally(owner))
        play_flat(data.weapon_switch);
    } else if (client) {
      // The server decides; this copy switches when its answer comes back.
      owner->net_event_send(NET_EVENT_CLASS, &slot, 1);
      // Forced, so the old slot comes back even when it has just run out of ammo.
      weapons.select(old, true);
    } else {
      owner->net_event_send(NET_EVENT_CLASS, &slot, 1);
    }
  } else if (client && !from_network && index != old) {
    // The deny sound plays only for a local key press that names another slot the set refused.
    play_flat(data.deny);
  }
}

void GO_SHIP::net_event(int16_t type, const uint8_t* data_bytes, int32_t len)
{
  if (type != int16_t(NET_EVENT_CLASS) || len < 1 || !data_bytes)
    return;
  // On the server from_network is false, so a client's request is handled like its own and
  // broadcast. A byte above 127 turns negative: -1 names the current slot and any other is
  // outside, so neither changes anything.
  select_weapon(int8_t(data_bytes[0]), owner->get_role() == PROX);
}
