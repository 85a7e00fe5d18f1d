/*
 * Particle bursts. The subclass picks a colour and speed factor from one table, while subclass 0
 * has class ID 0 and keeps the particle system's default colour and divisor. init fills a
 * 1000-particle system with random velocities from the origin and uses frame 0 of p_explo.vrn as
 * the texture. animate updates the system and removes the object once nothing is active, and draw
 * places the burst at the object's screen position.
 */
#include "object/static/go_particle_explo.h"

#include <cstdlib>
#include <new>

#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"

namespace {

struct BURST {
  uint32_t id;
  float r, g, b;
  float speed_factor;
};

const BURST bursts[] = {
    {0, 1.0f, 1.0f, 1.0f, 1.0f},
    {ids::PSEX, 1.0f, 0.6f, 0.0f, 1.0f},
    {ids::PMEX, 0.4f, 0.6f, 0.0f, 0.3f},
};

bool known(int32_t subclass) { return subclass >= 0 && subclass < 3; }

}  // namespace

GO_PARTICLE_EXPLO::GO_PARTICLE_EXPLO(int32_t sub)
{
  name = "PARTICLE_EXPLO";
  subclass_count = 3;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_PARTICLE_EXPLO::create(int32_t subclass) { return new (std::nothrow) GO_PARTICLE_EXPLO(subclass); }

void GO_PARTICLE_EXPLO::class_init(OBJECT_CLASS* record)
{
  if (!known(subclass)) {
    record->disable();
    return;
  }
  CLASS_DATA d{};
  d.sprite = class_sprite(record, "p_explo.vrn", 1);
  if (!d.sprite)
    return;
  record->set_source("go_particle_explo");
  record->set_data(&d, int32_t(sizeof d));
  // The size and culling radius are fixed rather than taken from the sprite.
  record->set_size(50, 50);
  record->set_culling_radius(500);
  record->set_flags(0);
  record->set_id(bursts[subclass].id);
  record->set_group(ids::FX);
}

void GO_PARTICLE_EXPLO::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
  // An unknown subclass falls back to row 0, so the table is never read outside its rows.
  const BURST& burst = bursts[known(subclass) ? subclass : 0];
  particles.init(PARTICLES);
  if (subclass == 1 || subclass == 2) {
    particles.set_divisor(2.0f);
    particles.set_color(burst.r, burst.g, burst.b);
  }
  // Particles sit at 0,0 because draw is given the screen position as an offset.
  particles.set_position(0, 0);
  particles.set_texture(data.sprite ? data.sprite->frame(0) : nullptr);
  for (int32_t i = 0; i < PARTICLES; ++i) {
    const int32_t r = std::rand() % 100;
    // Five speed bands: r 0..19 gives 200, 20..39 gives 400, 40..59 gives 600, 60..79 gives 800,
    // and 80..99 gives 1200.
    const float speed = r < 20 ? 200.0f : r < 40 ? 400.0f : r < 60 ? 600.0f : r < 80 ? 800.0f : 1200.0f;
    // The offsets differ (26 and 25), so a burst drifts a little to the left.
    const float vx = float(std::rand() % 50 - 26) * speed * burst.speed_factor;
    // rand() % 50 - 25 gives -25..24. Example: a PMEX particle with speed 400 and a draw of 49
    // gets vy = 24 * 400 * 0.3 = 2880.
    const float vy = float(std::rand() % 50 - 25) * speed * burst.speed_factor;
    particles.spawn(i, vx, vy, 0.0f);
  }
}

void GO_PARTICLE_EXPLO::animate()
{
  particles.update();
  if (!particles.is_active())
    owner->request_removal();
}

void GO_PARTICLE_EXPLO::draw(int32_t x, int32_t y, float angle, float scale)
{
  (void)angle;
  (void)scale;
  particles.draw(x, y, 5, 5);
}
