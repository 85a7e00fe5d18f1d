#pragma once
#include <cstdint>

#include "object/go_class.h"
#include "object/weapon_set.h"

class HUD_POINTER;
class HUD_SHIPBOX;
struct DYN_SAMPLE;
struct SPRITE_RESOURCE;

// The players' and bots' ships ("SPACE_SHIP": "SF01", "SF02"). The control
// word becomes acceleration, target velocity and turn rate for the movement;
// the server's copy fires the current weapon and drives ships without a
// player as bots; damage kills it with a fireball on the clients; a weapon
// switch goes client -> server -> every client through class event 128 (one
// signed byte, the slot). Client copies also run the exhaust (an "SDRV"
// object) and the pointer to the nearest ship.
class GO_SHIP : public GO_CLASS {
 public:
  // Frames 0 .. 6 of a ship's sprite bank from hard left to hard right.
  static constexpr int32_t BANK_FRAMES = 7;
  static constexpr int32_t START_HIT_POINTS = 20;

  explicit GO_SHIP(int32_t subclass);
  ~GO_SHIP() override;
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void register_replicated() override;
  // Full hit points.
  void reset() override;
  void net_event(int16_t type, const uint8_t* data, int32_t len) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;
  void think() override;
  uint32_t map_collision(uint32_t bits) override;
  // Two ships closing in on each other swap their velocities; ships moving
  // apart pass (so an overlapping pair can part); anything else rebounds.
  uint32_t object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth) override;
  bool wants_collision(GAME_OBJECT* other) override;
  void take_damage(GAME_OBJECT* attacker, int32_t damage) override;
  void control(uint32_t bits) override;
  WEAPON_SET* get_weapons() override { return &weapons; }

  // The weapon switch. On a client's copy a key press only asks the server
  // (the slot stays until the server's answer comes back from the network);
  // the server's copy switches and tells the clients.
  void select_weapon(int32_t index, bool from_network);

  GAME_OBJECT* get_drive() const { return drive; }
  // The drive went first.
  void forget_drive() { drive = nullptr; }
  int32_t get_bank_frame() const { return bank_frame; }
  bool get_fire_request() const { return fire_request != 0; }

  // Shared by every ship of one subclass.
  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
    DYN_SAMPLE* death;
    DYN_SAMPLE* hit;
    DYN_SAMPLE* empty;
    DYN_SAMPLE* weapon_switch;
    DYN_SAMPLE* deny;
  };

 private:
  void make_drive();
  void fire();
  void explode_on_client();

  CLASS_DATA data{};
  int8_t bank_frame = 3;
  int8_t bank_counter = 5;
  uint8_t fire_request = 0;
  WEAPON_SET weapons;
  int32_t empty_delay = 5;
  HUD_SHIPBOX* shipbox = nullptr;
  HUD_POINTER* pointer = nullptr;
  GAME_OBJECT* drive = nullptr;
};
