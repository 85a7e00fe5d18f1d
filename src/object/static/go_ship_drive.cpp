#include "object/static/go_ship_drive.h"

#include <cstdlib>
#include <new>

#include "base/trig.h"
#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_ship.h"

GO_SHIP_DRIVE::GO_SHIP_DRIVE(int32_t sub)
{
  name = "SHIP_DRIVE";
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_SHIP_DRIVE::create(int32_t subclass) { return new (std::nothrow) GO_SHIP_DRIVE(subclass); }

GO_SHIP_DRIVE::~GO_SHIP_DRIVE() { set_ship(nullptr); }

void GO_SHIP_DRIVE::class_init(OBJECT_CLASS* record)
{
  CLASS_DATA d{};
  d.sprite = class_sprite(record, "shipdrv.vrn", 1);
  if (!d.sprite)
    return;
  record->set_source("go_ship_drive");
  record->set_data(&d, int32_t(sizeof d));
  record->set_size(50, 50);
  record->set_culling_radius(100);
  record->set_flags(0);
  record->set_id(ids::SDRV);
  record->set_group(ids::FX);
}

void GO_SHIP_DRIVE::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
  particles.init(PARTICLES);
  particles.set_color(0.4f, 0.2f, 0.0f);
  particles.set_divisor(3.0f);
  particles.set_texture(data.sprite ? data.sprite->frame(0) : nullptr);
}

void GO_SHIP_DRIVE::set_ship(GAME_OBJECT* ship_object)
{
  // The link goes both ways: the one let go of must not keep pointing here.
  if (ship && ship != ship_object)
    if (GO_SHIP* s = dynamic_cast<GO_SHIP*>(behaviour_of(ship)); s && s->get_drive() == owner)
      s->forget_drive();
  ship = ship_object;
}

void GO_SHIP_DRIVE::animate()
{
  particles.update();
  // Exhaust while the ship accelerates (on both axes, as it always has).
  if (ship && owner->is_visible() && ship->get_ax() != 0 && ship->get_ay() != 0) {
    const int32_t d = int32_t(ship->get_angle() + 130.0f + float(std::rand() % 100));
    const float c = cos_deg(d), s = sin_deg(d);
    int32_t revived = 0;
    for (int32_t i = 0; i < particles.get_count(); ++i) {
      const PARTICLE* p = particles.get(i);
      if (p->alive && p->life > 0)
        continue;
      const float speed = float((std::rand() % 50 + 1) * 200);
      particles.spawn(i, speed * c, speed * s, 0.01f);
      if (++revived > particles.get_count() / 20)
        break;
    }
  }
  // Drives would otherwise pile up, one per ship ever seen.
  if (!ship && !particles.is_active() && !owner->is_removed())
    owner->request_removal();
}

void GO_SHIP_DRIVE::think()
{
  if (ship && ship->is_removed())
    set_ship(nullptr);
}

void GO_SHIP_DRIVE::draw(int32_t x, int32_t y, float angle, float scale)
{
  (void)angle;
  (void)scale;
  // The particles live in world pixels; x - the object's x is the camera.
  particles.draw(x - owner->get_x(), y - owner->get_y(), 3, 3);
}
