#pragma once
#include <cstdint>

#include "object/go_class.h"
#include "object/particle_system.h"

struct SPRITE_RESOURCE;

// A ship's exhaust ("SHIP_DRIVE", "SDRV"): a particle object that each
// client's copy of a ship makes on its own handler and feeds while the ship
// accelerates. Once its ship is gone and its last particle has faded it
// removes itself.
class GO_SHIP_DRIVE : public GO_CLASS {
 public:
  static constexpr int32_t PARTICLES = 100;

  explicit GO_SHIP_DRIVE(int32_t subclass = 0);
  ~GO_SHIP_DRIVE() override;
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;
  void think() override;

  // The ship to follow; null lets go of it.
  void set_ship(GAME_OBJECT* ship_object);
  // The ship went first: no call back to it.
  void forget_ship() { ship = nullptr; }
  GAME_OBJECT* get_ship() const { return ship; }
  PARTICLE_SYSTEM& get_particles() { return particles; }

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
  };

 private:
  PARTICLE_SYSTEM particles;
  CLASS_DATA data{};
  GAME_OBJECT* ship = nullptr;
};
