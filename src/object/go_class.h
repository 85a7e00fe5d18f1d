#pragma once
#include <cstdint>
#include <string>

class GAME_OBJECT;
class GO_CLASS;
class OBJECT_CLASS;
class WEAPON_SET;

// Makes a behaviour for one subclass of its type; null when memory runs out.
using GO_CREATE_FUNC = GO_CLASS* (*)(int32_t subclass);

// A behaviour: everything specific to one kind of object (ship, projectile,
// item ...). Every game object carries one instance, made by its class's
// create function, initialised after the object is placed and deleted with it.
// The registry also makes one instance per subclass as a prototype, which
// describes its class through class_init and is deleted once recorded.
//
// Every operation has a default that does nothing, so a behaviour overrides
// only what it needs.
class GO_CLASS {
 public:
  GO_CLASS() = default;
  virtual ~GO_CLASS() = default;
  GO_CLASS(const GO_CLASS&) = delete;
  GO_CLASS& operator=(const GO_CLASS&) = delete;

  // Once per subclass at registration, on a prototype made for that
  // subclass: fills the class record (size, geometry, flags, IDs, picture,
  // class data) or calls its disable() when a resource is missing.
  virtual void class_init(OBJECT_CLASS* record) { (void)record; }
  // When an object is set up: the base stores the owner. Behaviours with
  // class data copy it back from the record here.
  virtual void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
  {
    (void)record;
    owner = owner_object;
  }
  // Registers the behaviour's replicated variables with its owner, right
  // after init; they take the first slots, in the same order on every peer.
  virtual void register_replicated() {}
  virtual void reset() {}

  // The behaviour's part of the saved object state.
  virtual int32_t get_state_size() { return 0; }
  // Writes at most max bytes; len is what was written.
  virtual void write_state(uint8_t* buf, int32_t max, int32_t* len)
  {
    (void)buf;
    (void)max;
    *len = 0;
  }
  // Answers false when the part is malformed (the object is then dropped).
  virtual bool read_state(const uint8_t* buf, int32_t len)
  {
    (void)buf;
    (void)len;
    return true;
  }
  // The behaviour's part of the spawn announcement: at most max bytes.
  virtual void save_spawn(uint8_t* buf, int16_t* len, int16_t max)
  {
    (void)buf;
    (void)max;
    *len = 0;
  }
  virtual void load_spawn(const uint8_t* buf, int32_t len)
  {
    (void)buf;
    (void)len;
  }
  // A class event (type 128 and above) from a peer: len bytes of data after
  // the type, which the behaviour checks before reading.
  virtual void net_event(int16_t type, const uint8_t* data, int32_t len)
  {
    (void)type;
    (void)data;
    (void)len;
  }

  // Screen position of the object's top-left corner, its angle in degrees and
  // its scale.
  virtual void draw(int32_t x, int32_t y, float angle, float scale)
  {
    (void)x;
    (void)y;
    (void)angle;
    (void)scale;
  }
  // Once per tick, animate before think; animate also while removal is
  // pending.
  virtual void animate() {}
  virtual void think() {}

  // After a wall hit (bits: 0x1 a vertical wall, 0x2 a horizontal one):
  // answers the axes whose movement is taken back (0x1 x, 0x2 y).
  virtual uint32_t map_collision(uint32_t bits)
  {
    (void)bits;
    return 0;
  }
  // For each touching object (other may be null for an event naming an
  // object this peer doesn't know); not_auth is set on every copy but the
  // server's. Answers the axes to take back; above 0 also reports the hit to
  // the peer.
  virtual uint32_t object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth)
  {
    (void)bits;
    (void)other;
    (void)not_auth;
    return 0;
  }
  virtual bool wants_collision(GAME_OBJECT* other)
  {
    (void)other;
    return false;
  }
  // attacker may be null.
  virtual void take_damage(GAME_OBJECT* attacker, int32_t damage)
  {
    (void)attacker;
    (void)damage;
  }
  // A player's or a bot's control word.
  virtual void control(uint32_t bits) { (void)bits; }
  virtual WEAPON_SET* get_weapons() { return nullptr; }

  const std::string& get_name() const { return name; }
  int32_t get_subclass_count() const { return subclass_count; }
  int32_t get_subclass() const { return subclass; }
  GO_CREATE_FUNC get_create_function() const { return create_function; }
  GAME_OBJECT* get_owner() const { return owner; }

 protected:
  // Shown in the class listing; copied into the class record.
  std::string name;
  GAME_OBJECT* owner = nullptr;
  int32_t subclass_count = 1;
  int32_t subclass = 0;
  GO_CREATE_FUNC create_function = nullptr;
};
