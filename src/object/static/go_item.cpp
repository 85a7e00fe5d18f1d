/*
 * Ammunition pickups. The three subclasses share ship1.vrn and differ only in name and class ID.
 * class_init stores the sprite and a sample as class data, and init copies them into each object.
 * animate turns the item one degree a tick and cycles the frames every 5 ticks. Wall hits bounce
 * it back. On the server, a ship's touch adds ammo to that ship's weapon set and removes the item.
 */
#include "object/static/go_item.h"

#include <new>

#include "base/texture.h"
#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/weapon_set.h"

namespace {

struct ITEM_KIND {
  const char* name;
  uint32_t id;
};

const ITEM_KIND kinds[] = {
    {"ITEM_LASERAMMO", four_cc('I', 'L', 'S', 'A')},
    {"ITEM_BULLETAMMO", four_cc('I', 'B', 'L', 'A')},
    {"ITEM_MINEAMMO", four_cc('I', 'M', 'N', 'A')},
};

}  // namespace

GO_ITEM::GO_ITEM(int32_t sub)
{
  name = sub >= 0 && sub < 3 ? kinds[sub].name : "ITEM_ERROR (INVALID SUBCLASS)!!!";
  subclass_count = 3;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_ITEM::create(int32_t subclass) { return new (std::nothrow) GO_ITEM(subclass); }

void GO_ITEM::class_init(OBJECT_CLASS* record)
{
  if (subclass < 0 || subclass >= 3) {
    record->disable();
    return;
  }
  CLASS_DATA d{};
  d.sprite = class_sprite(record, "ship1.vrn", 1);
  if (!d.sprite)
    return;
  d.pickup = class_sample("collect.wav");
  record->set_source("go_item");
  record->set_data(&d, int32_t(sizeof d));
  record->set_pic(d.sprite->frame(0));
  record->set_culling_radius(2 * d.sprite->frame_width(0));
  use_sprite_outline(record, d.sprite);
  record->set_size(d.sprite->frame_width(0), d.sprite->frame_height(0));
  record->set_flags(0x70D);
  record->set_id(kinds[subclass].id);
  record->set_group(ids::ITEM);
}

void GO_ITEM::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
}

void GO_ITEM::animate()
{
  owner->set_angle(owner->get_angle() + 1.0f);
  // frame_counter starts at 0 and drops to -1, so the first tick already advances a frame; after
  // that one every 5 ticks.
  if (--frame_counter >= 1)
    return;
  frame_counter = 5;
  const int32_t count = data.sprite ? data.sprite->frame_count : 1;
  // Wraps to frame 0 after the last frame. Without a sprite the count of 1 keeps frame 0.
  frame = int8_t(frame + 1 >= count ? 0 : frame + 1);
}

void GO_ITEM::draw(int32_t x, int32_t y, float angle, float scale)
{
  if (TEXTURE* t = data.sprite ? data.sprite->frame(frame) : nullptr)
    t->draw_rotated_scaled(x, y, angle, scale);
}

uint32_t GO_ITEM::map_collision(uint32_t bits) { return rebound(owner, bits, -0.55f); }

bool GO_ITEM::wants_collision(GAME_OBJECT* other) { return in_group(other, ids::SHIP); }

uint32_t GO_ITEM::object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth)
{
  (void)not_auth;
  if (!other)
    return 0;
  // Anything that isn't a ship passes through, and its bits come back unchanged.
  if (!in_group(other, ids::SHIP))
    return bits;
  // Only the authoritative copy grants ammo and removes the item; other copies just report the
  // bits.
  if (owner->get_role() == AUTH) {
    GO_CLASS* ship = behaviour_of(other);
    if (WEAPON_SET* weapons = ship ? ship->get_weapons() : nullptr)
      weapons->add_ammo(subclass, REFILL);
    // Also when the weapon was full: the item is used up.
    owner->request_removal();
  }
  return bits;
}
