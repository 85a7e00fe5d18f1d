#pragma once
#include <cstdint>

#include "object/go_class.h"
#include "object/particle_system.h"

struct SPRITE_RESOURCE;

// A burst of 1000 particles ("PARTICLE_EXPLO": no class ID, "PSEX" for a
// ship, "PMEX" for a mine), made on a client's own handler. It removes itself
// one update after its last particle died.
class GO_PARTICLE_EXPLO : public GO_CLASS {
 public:
  static constexpr int32_t PARTICLES = 1000;

  explicit GO_PARTICLE_EXPLO(int32_t subclass);
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;

  PARTICLE_SYSTEM& get_particles() { return particles; }

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
  };

 private:
  PARTICLE_SYSTEM particles;
  CLASS_DATA data{};
};
