#pragma once
#include <cstdint>

#include "object/game_object.h"

class GO_CLASS;

// The one concrete game object: a GAME_OBJECT with a behaviour, made by the
// object's class, which does the class-specific work. This class runs the
// shared part of every operation (records, events, movement and collision,
// drawing) and hands the rest to the behaviour.
class GAME_OBJECT_INTERN : public GAME_OBJECT {
 public:
  // Valid only when the class made a behaviour.
  GAME_OBJECT_INTERN(OBJECT_CLASS* object_class, OBJ_HANDLER* owner_handler);
  // The editor's copy: class, handler, a new behaviour, box size, culling
  // radius, integer position, angle, map and scale of the other; everything
  // else as a new object. Not listed, not initialised.
  explicit GAME_OBJECT_INTERN(const GAME_OBJECT_INTERN& other);
  ~GAME_OBJECT_INTERN() override;
  GAME_OBJECT_INTERN& operator=(const GAME_OBJECT_INTERN&) = delete;

  // The behaviour, its replicated variables, the hit points (sent once) and,
  // on a client's copy, the received state.
  void init() override;
  void reset() override;
  // Nothing while removal is pending.
  void draw(int32_t camera_x, int32_t camera_y) override;
  // Also while removal is pending.
  void animate() override;
  void think() override;
  // The movement step: smoothing toward the received state, acceleration,
  // turn, move, walls, other objects, cells.
  void move() override;
  void control(uint32_t bits) override;
  // The behaviour's damage; the server's copy also tells the clients.
  void take_damage(GAME_OBJECT* attacker, int32_t damage) override;

  int32_t get_state_size() override;
  bool write_state(uint8_t* buf, int32_t max, int32_t* len) override;
  bool read_state(const uint8_t* buf, int32_t len) override;
  void save_spawn(uint8_t* buf, int16_t* len, int16_t max) override;
  bool load_spawn(const uint8_t* buf, int32_t len) override;
  bool write_physics(uint8_t* buf, int16_t* len, int16_t max, uint16_t mask) override;
  bool read_physics(int32_t age, const uint8_t* buf, int32_t len) override;
  uint16_t get_update_mask(int32_t player, int32_t distance) override;
  void net_event(int16_t type, const uint8_t* data, int32_t len) override;

  GO_CLASS* get_behaviour() const { return behaviour; }

 private:
  void movement_pass(PHYSICS_STATE& s, bool& wall_hit);
  void collide_with_objects(PHYSICS_STATE& s, LIST<int>& cells, float old_x, float old_y);
  void queue_collision_event(const GAME_OBJECT* other);

  GO_CLASS* behaviour;
};
