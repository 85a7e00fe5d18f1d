#pragma once
#include <cstdint>

#include "object/go_class.h"

struct DYN_SAMPLE;
struct SPRITE_RESOURCE;
struct WEAPON_SLOT;

// Every shot: laser "LASR", bullet "BULT", parasite "PARA", mine "MINE",
// missile "MISL". A ship's think makes it and launches it; it flies with the
// movement, runs down its lifetime (mines never expire), bounces off walls
// when slow and explodes on them when fast, and damages what it hits. The
// server's copy decides; client copies only show (class event 128, no data:
// the shot exploded), and fade over the lifetime the weapon table gives
// their class.
class GO_PROJECTILE : public GO_CLASS {
 public:
  enum SUBCLASS : int32_t { LASER = 0, BULLET = 1, PARASITE = 2, MINE = 3, MISSILE = 4 };
  static constexpr int32_t UNLAUNCHED_LIFETIME = 150;
  static constexpr int32_t ARMING_TICKS = 100;
  // The alpha of a shot at the end of its lifetime.
  static constexpr float FAINTEST = 0.4f;

  explicit GO_PROJECTILE(int32_t subclass);
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void net_event(int16_t type, const uint8_t* data, int32_t len) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;
  void think() override;
  uint32_t map_collision(uint32_t bits) override;
  uint32_t object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth) override;
  bool wants_collision(GAME_OBJECT* other) override;
  void take_damage(GAME_OBJECT* attacker, int32_t damage) override;

  // Places the shot 10 pixels ahead of the shooter's centre, flying the
  // shooter's way with its velocity added, with the slot's damage and
  // lifetime. Nothing without shooter or slot.
  void launch(GAME_OBJECT* shooter, const WEAPON_SLOT* slot);
  // A client copy's explosion: effect objects on its own handler.
  void explode();

  int32_t get_lifetime() const { return lifetime; }
  int32_t get_damage() const { return damage; }
  int32_t get_frame() const { return frame; }
  bool has_exploded() const { return exploded != 0; }

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
    DYN_SAMPLE* shot;
    DYN_SAMPLE* explosion;  // mines only
  };

 private:
  bool is_mine() const { return subclass == MINE; }

  CLASS_DATA data{};
  int32_t lifetime = UNLAUNCHED_LIFETIME;
  int32_t launch_lifetime = UNLAUNCHED_LIFETIME;
  int32_t frame = 0;
  int32_t frame_counter = 0;
  int32_t frame_delay = 4;
  int32_t damage = 0;
  int32_t arming_delay = ARMING_TICKS;
  uint8_t exploded = 0;
};
