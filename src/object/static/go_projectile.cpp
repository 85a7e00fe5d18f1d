/*
 * Every shot kind, described by one table row per subclass: name, ID, sprite, firing sound, launch
 * speed and velocity factor. class_init disables a kind that lacks its sprite or firing sound.
 * init copies the class data and, on a PROX copy, takes the lifetime from the weapon table. launch
 * sets position, velocity, creator, damage and lifetime. think counts the lifetime down and
 * removes expired non-mine shots on the AUTH copy. Collisions remove the shot and do damage on
 * AUTH, while PROX copies show the explosion through explode.
 */
#include "object/static/go_projectile.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/trig.h"
#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/weapon_set.h"

namespace {

struct SHOT_KIND {
  const char* name;
  uint32_t id;
  const char* sprite;
  const char* sound;
  float speed;   // along the shooter's heading
  float factor;  // of the whole launch velocity: 0 leaves the shot where it is
};

const SHOT_KIND kinds[] = {
    {"LASER", four_cc('L', 'A', 'S', 'R'), "laser1.vrn", "lsrshot.wav", 15, 1},
    {"BULLET", four_cc('B', 'U', 'L', 'T'), "bullet.vrn", "bltshot.wav", 10, 1},
    {"PARASITE", four_cc('P', 'A', 'R', 'A'), "parasite.vrn", "parashot.wav", 0, 1},
    {"MINE", four_cc('M', 'I', 'N', 'E'), "mine.vrn", "mineshot.wav", 0, 0},
    {"MISSILE", four_cc('M', 'I', 'S', 'L'), "missile.vrn", "mislshot.wav", 15, 1},
};

const SHOT_KIND* kind_of(int32_t subclass)
{
  // The table has 5 rows; any other subclass gives null.
  return subclass >= 0 && subclass < int32_t(sizeof kinds / sizeof kinds[0]) ? &kinds[subclass] : nullptr;
}

}  // namespace

GO_PROJECTILE::GO_PROJECTILE(int32_t sub)
{
  const SHOT_KIND* kind = kind_of(sub);
  name = kind ? kind->name : "PROJ_ERROR (!INVALID_SUBCLASS)";
  subclass_count = 5;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_PROJECTILE::create(int32_t subclass) { return new (std::nothrow) GO_PROJECTILE(subclass); }

void GO_PROJECTILE::class_init(OBJECT_CLASS* record)
{
  const SHOT_KIND* kind = kind_of(subclass);
  if (!kind) {
    record->disable();
    return;
  }
  CLASS_DATA d{};
  d.sprite = class_sprite(record, kind->sprite, 1);
  d.shot = class_sample(kind->sound);
  if (is_mine())
    d.explosion = class_sample("minexplo.wav");
  // A shot nobody hears is no shot: without its sound the class goes, and
  // with it the weapon.
  if (!d.sprite || !d.shot) {
    record->disable();
    return;
  }
  record->set_flags(is_mine() || subclass == PARASITE ? 0x64E : 0x64C);
  record->set_id(kind->id);
  record->set_source("go_projectile");
  record->set_data(&d, int32_t(sizeof d));
  record->set_pic(d.sprite->frame(0));
  use_sprite_outline(record, d.sprite);
  record->set_size(d.sprite->frame_width(0), d.sprite->frame_height(0));
  record->set_group(ids::PROJ);
}

void GO_PROJECTILE::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
  frame_delay = 4;
  arming_delay = ARMING_TICKS;
  // A copy on a client is never launched, yet it must fade as the server's
  // does: it lives as long as the weapon that fires its class makes shots
  // live.
  const SHOT_KIND* kind = kind_of(subclass);
  // Only a PROX copy takes the table's lifetime. Other copies keep 150 until launch sets it.
  const WEAPON_ROW* row = kind ? weapon_row_of_class(kind->id) : nullptr;
  if (row && owner && owner->get_role() == PROX)
    lifetime = launch_lifetime = row->lifetime;
}

void GO_PROJECTILE::launch(GAME_OBJECT* shooter, const WEAPON_SLOT* slot)
{
  const SHOT_KIND* kind = kind_of(subclass);
  if (!shooter || !slot || !kind)
    return;
  // The heading is cut to whole degrees before the trig calls.
  const int32_t a = int32_t(shooter->get_angle());
  const float cx = float(shooter->get_center_x()), cy = float(shooter->get_center_y());
  // Half the shot's scaled size is subtracted so the shot's centre lands 10 pixels ahead. Example:
  // angle 0, centre (100, 50), width 8 gives x = 110 - 4 = 106.
  owner->set_x(float(int32_t(10 * cos_deg(a) + cx) - owner->get_scaled_width() / 2));
  owner->set_y(float(int32_t(10 * sin_deg(a) + cy) - owner->get_scaled_height() / 2));
  owner->set_angle(shooter->get_angle());
  if (subclass == PARASITE)
    owner->set_scale(0.6f);
  // At angle 0 a laser gets vx = 15 + the shooter's vx. A mine's factor of 0 gives it zero
  // velocity whatever the shooter does.
  owner->set_vx((kind->speed * cos_deg(a) + shooter->get_vx()) * kind->factor);
  owner->set_vy((kind->speed * sin_deg(a) + shooter->get_vy()) * kind->factor);
  owner->set_creator(shooter);
  damage = slot->damage;
  // Both are set equal so that think can spot the first tick.
  lifetime = launch_lifetime = slot->lifetime;
}

void GO_PROJECTILE::animate()
{
  // frame_counter starts at 0, so the first tick advances a frame; after that one every 4 ticks.
  if (--frame_counter > 0)
    return;
  frame_counter = frame_delay;
  const int32_t count = data.sprite ? data.sprite->frame_count : 1;
  frame = frame + 1 >= count ? 0 : frame + 1;
}

void GO_PROJECTILE::draw(int32_t x, int32_t y, float angle, float scale)
{
  if (exploded)
    return;
  // Fades over the last 90 ticks of its life. Every other shot is gone by
  // the end of its lifetime; a mine stays armed long after, and is kept as
  // faint as a shot at its end, not faded out of sight.
  float alpha = float(lifetime) / 150.0f + FAINTEST;
  if (is_mine())
    alpha = std::max(alpha, FAINTEST);
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, alpha);
  if (TEXTURE* t = data.sprite ? data.sprite->frame(frame) : nullptr)
    t->draw_rotated_scaled(x, y, angle, scale);
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, 1);
  draw_debug_lines(owner, x, y);
}

void GO_PROJECTILE::think()
{
  // A PROX copy plays the firing sound on its first think only. The decrement that follows breaks
  // the equality.
  if (owner->get_role() == PROX && lifetime == launch_lifetime)
    owner->play_sound(data.shot, 255);
  // The count keeps going below zero for mines, which are never removed for it.
  --lifetime;
  if (is_mine() && arming_delay > 0)
    --arming_delay;
  if (owner->get_role() == AUTH && !is_mine() && lifetime < 1)
    owner->request_removal();
}

uint32_t GO_PROJECTILE::map_collision(uint32_t bits)
{
  // Above speed 5 the shot is removed on AUTH and a class event with no data tells the other
  // copies to explode. A PROX copy that hits the wall itself sets exploded, which stops draw.
  // Returning 0 leaves all axes moving. Example: vx 3, vy 4 is exactly 5, so the shot bounces.
  if (vec_length(owner->get_vx(), owner->get_vy()) > 5.0f) {
    if (owner->get_role() == AUTH) {
      owner->request_removal();
      owner->net_event_send(NET_EVENT_CLASS, nullptr, 0);
    } else {
      exploded = 1;
    }
    return 0;
  }
  // A factor of -1 reverses each hit axis at full speed.
  return rebound(owner, bits, -1.0f);
}

bool GO_PROJECTILE::wants_collision(GAME_OBJECT* other) { return other && other->test_flags(OBJF_HITTABLE); }

uint32_t GO_PROJECTILE::object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth)
{
  (void)not_auth;
  if (!other)
    return 0;
  if (is_mine()) {
    // An unarmed mine ignores hits.
    if (arming_delay > 0)
      return 0;
  } else if (lifetime < 1 || other == owner->get_creator()) {
    return 0;
  }
  if (is_mine() && in_group(other, ids::SHIP))
    other->push(owner->heading_to(other), 40.0f);
  if (owner->get_role() == AUTH) {
    owner->request_removal();
    // Only ships and projectiles take damage; any other hittable object just removes the shot.
    if (in_group(other, ids::SHIP) || in_group(other, ids::PROJ))
      other->take_damage(owner, damage);
  }
  return bits;
}

void GO_PROJECTILE::take_damage(GAME_OBJECT* attacker, int32_t amount)
{
  (void)amount;
  if (owner->get_role() == AUTH) {
    // On AUTH the shot is destroyed with the attacker credited and then removed; other copies show
    // the explosion.
    owner->destroyed(attacker);
    owner->request_removal();
  } else {
    explode();
  }
}

void GO_PROJECTILE::net_event(int16_t type, const uint8_t* bytes, int32_t len)
{
  (void)bytes;
  (void)len;
  // This is the event that map_collision sends from AUTH; its payload is ignored.
  if (type == int16_t(NET_EVENT_CLASS))
    explode();
}

void GO_PROJECTILE::explode()
{
  // Only PROX copies make effects.
  if (owner->get_role() != PROX)
    return;
  if (is_mine()) {
    owner->play_sound(data.explosion, 255);
    // The mine explosion is scaled 0.3 below the mine and centred on a random point inside the
    // mine's scaled box, which replaces the 5, 5 start. A PMEX burst goes at the mine's centre.
    if (GAME_OBJECT* e = create_effect(owner, ids::EXP2, 5, 5)) {
      e->set_scale(owner->get_scale() - 0.3f);
      e->set_x(float(owner->get_x() + rand_below(owner->get_scaled_width()) - e->get_scaled_width() / 2));
      e->set_y(float(owner->get_y() + rand_below(owner->get_scaled_height()) - e->get_scaled_height() / 2));
    }
    create_effect(owner, ids::PMEX, owner->get_center_x(), owner->get_center_y());
  } else if (subclass == LASER) {
    // Created at the shot's corner, then recentred on the shot once the effect's size is known.
    if (GAME_OBJECT* e = create_effect(owner, ids::EXP1, owner->get_x(), owner->get_y())) {
      e->set_x(float(owner->get_center_x() - e->get_scaled_width() / 2));
      e->set_y(float(owner->get_center_y() - e->get_scaled_height() / 2));
    }
  } else if (subclass == BULLET) {
    create_effect(owner, ids::EXBL, owner->get_x(), owner->get_y());
  }
  // A lifetime of 0 makes object_collision ignore later hits on shots that aren't mines.
  lifetime = 0;
}
