/*
 * Five fixed weapon rows fill the slots. resolve maps -1 to the current slot and rejects anything
 * outside 0..4, which every method then ignores. A shot runs consume, which sets the cooldown to
 * the weapon's reload ticks, then tick, which counts it down once per tick, and can_fire is ready
 * again at 0. Example: bullets have 400 shots at 1 each, and after a shot the cooldown of 7 needs
 * seven ticks.
 */
#include "object/weapon_set.h"

#include <algorithm>

#include "object/object_class.h"

namespace {

// Columns as in WEAPON_ROW: class, ammo, ammo per shot, reload ticks, damage, lifetime.
const WEAPON_ROW weapon_table[WEAPON_SLOTS] = {
    {four_cc('B', 'U', 'L', 'T'), 400, 1, 7, 2, 200},
    {four_cc('L', 'A', 'S', 'R'), 200, 1, 10, 4, 100},
    {four_cc('P', 'A', 'R', 'A'), 50, 1, 30, 15, 1000},
    {four_cc('M', 'I', 'N', 'E'), 50, 1, 30, 5, 1000},
    {four_cc('M', 'I', 'S', 'L'), 50, 1, 30, 15, 1000},
};

}  // namespace

const WEAPON_ROW* weapon_row(int32_t slot)
{
  return slot >= 0 && slot < WEAPON_SLOTS ? &weapon_table[slot] : nullptr;
}

const WEAPON_ROW* weapon_row_of_class(uint32_t projectile_class)
{
  for (const WEAPON_ROW& row : weapon_table)
    if (row.projectile_class == projectile_class)
      return &row;
  return nullptr;
}

int32_t WEAPON_SET::resolve(int32_t index) const
{
  // current stays within 0..4, since select stores only resolved indexes.
  if (index == -1)
    return current;
  return index >= 0 && index < WEAPON_SLOTS ? index : -1;
}

void WEAPON_SET::init_slot(int32_t index)
{
  const int32_t i = resolve(index);
  if (i < 0)
    return;
  const WEAPON_ROW& row = weapon_table[i];
  WEAPON_SLOT& s = slots[i];
  // The table's ammo is both the start and the cap that add_ammo keeps.
  s.ammo = s.max_ammo = row.ammo;
  s.ammo_per_shot = row.ammo_per_shot;
  s.reload_ticks = row.reload_ticks;
  s.damage = row.damage;
  s.lifetime = row.lifetime;
  s.available = 1;
}

void WEAPON_SET::add_ammo(int32_t index, int32_t n)
{
  const int32_t i = resolve(index);
  if (i < 0)
    return;
  WEAPON_SLOT& s = slots[i];
  // Summed wide: a slot near the top of its 16 bits must not wrap.
  s.ammo = int16_t(std::min<int32_t>(int32_t(s.ammo) + n, s.max_ammo));
}

WEAPON_SLOT* WEAPON_SET::get_slot(int32_t index)
{
  const int32_t i = resolve(index);
  return i < 0 ? nullptr : &slots[i];
}

FIRE_CHECK WEAPON_SET::can_fire(int32_t index) const
{
  const int32_t i = resolve(index);
  if (i < 0)
    return FIRE_BAD_SLOT;
  const WEAPON_SLOT& s = slots[i];
  // Ammo comes before availability, so an empty, unavailable slot reports FIRE_NO_AMMO.
  if (s.ammo < s.ammo_per_shot)
    return FIRE_NO_AMMO;
  if (!s.available)
    return FIRE_UNAVAILABLE;
  if (s.cooldown >= 1)
    return FIRE_COOLING;
  return FIRE_READY;
}

void WEAPON_SET::consume(int32_t index)
{
  const int32_t i = resolve(index);
  if (i < 0)
    return;
  WEAPON_SLOT& s = slots[i];
  // The difference is taken as int, so 1 round left with 2 per shot gives 0, not -1.
  s.ammo = int16_t(std::max(0, s.ammo - s.ammo_per_shot));
  s.cooldown = s.reload_ticks;
}

void WEAPON_SET::select(int32_t index, bool force)
{
  const int32_t i = resolve(index);
  if (i < 0)
    return;
  // Without force an empty or unavailable slot is refused; force skips both checks.
  if ((slots[i].available && slots[i].ammo > 0) || force)
    current = i;
}

void WEAPON_SET::tick()
{
  for (WEAPON_SLOT& s : slots)
    if (s.cooldown > 0)
      --s.cooldown;
}
