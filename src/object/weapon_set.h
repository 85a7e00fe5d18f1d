#pragma once
#include <cstdint>

constexpr int32_t WEAPON_SLOTS = 5;

// One weapon of a ship. A new slot is empty and not available.
struct WEAPON_SLOT {
  int16_t ammo = 0;
  int16_t max_ammo = 0;
  int16_t ammo_per_shot = 0;
  // Ticks until the next shot.
  int16_t cooldown = 0;
  int16_t reload_ticks = 0;
  int16_t damage = 0;
  // Ticks the projectile lives.
  int16_t lifetime = 0;
  uint8_t available = 0;
};

// The built-in weapons, slot by slot: bullets, lasers, parasites, mines,
// missiles.
struct WEAPON_ROW {
  uint32_t projectile_class;
  int16_t ammo;  // initial and maximum
  int16_t ammo_per_shot;
  int16_t reload_ticks;
  int16_t damage;
  int16_t lifetime;
};
// Null outside 0 .. WEAPON_SLOTS - 1.
const WEAPON_ROW* weapon_row(int32_t slot);
// The row whose weapon fires that projectile class; null when none does.
const WEAPON_ROW* weapon_row_of_class(uint32_t projectile_class);

// What can_fire answers.
enum FIRE_CHECK : int32_t { FIRE_READY = 0, FIRE_COOLING = 1, FIRE_UNAVAILABLE = 2, FIRE_NO_AMMO = 3, FIRE_BAD_SLOT = 4 };

// A ship's five weapon slots and the one in use. Wherever a slot index is
// taken, -1 means the current slot; any other index outside 0 .. 4 is a bad
// one, for which nothing changes.
class WEAPON_SET {
 public:
  // The slot's row of the weapon table: full ammo, available; the cooldown
  // stays as it is.
  void init_slot(int32_t index);
  // Up to the slot's maximum.
  void add_ammo(int32_t index, int32_t n);
  WEAPON_SLOT* get_slot(int32_t index);
  // Checked in this order: bad slot, short of ammo, not available, cooling
  // down; else ready.
  FIRE_CHECK can_fire(int32_t index) const;
  // One shot's ammo (not below 0) and a full cooldown.
  void consume(int32_t index);
  // Makes the slot current when it is available and holds ammo, or anyway
  // with force.
  void select(int32_t index, bool force);
  // Every cooldown runs down by one; once per tick.
  void tick();
  int32_t get_current() const { return current; }

 private:
  // The slot an index names; -1 outside.
  int32_t resolve(int32_t index) const;

  WEAPON_SLOT slots[WEAPON_SLOTS];
  int32_t current = 0;
};
