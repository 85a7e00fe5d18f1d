/*
 * Tests WEAPON_SET on its own: init_slot filling slots from the weapon table, the order of
 * can_fire's answers, consume and tick driving ammo and cooldown, add_ammo capping at max_ammo,
 * and select's checks. It also checks that slot -1 stands for the current slot, while any other
 * out-of-range index changes nothing.
 */
#include <gtest/gtest.h>

#include "object/object_class.h"
#include "object/weapon_set.h"

namespace {

// Returns a set with every slot initialised from its table row.
WEAPON_SET full_set()
{
  WEAPON_SET w;
  for (int i = 0; i < WEAPON_SLOTS; ++i)
    w.init_slot(i);
  return w;
}

TEST(BehWeapons, SlotsStartFromTheWeaponTable)
{
  // Table values expected for slot i: projectile class, ammo (also the maximum), ammo per shot,
  // reload ticks, damage and lifetime.
  struct ROW {
    uint32_t id;
    int ammo, per_shot, reload, damage, lifetime;
  } rows[] = {
      {four_cc('B', 'U', 'L', 'T'), 400, 1, 7, 2, 200},  {four_cc('L', 'A', 'S', 'R'), 200, 1, 10, 4, 100},
      {four_cc('P', 'A', 'R', 'A'), 50, 1, 30, 15, 1000}, {four_cc('M', 'I', 'N', 'E'), 50, 1, 30, 5, 1000},
      {four_cc('M', 'I', 'S', 'L'), 50, 1, 30, 15, 1000},
  };
  WEAPON_SET w;
  for (int i = 0; i < WEAPON_SLOTS; ++i) {
    SCOPED_TRACE(i);
    // In a fresh set every slot is unavailable and cannot fire.
    EXPECT_EQ(w.get_slot(i)->available, 0);
    EXPECT_EQ(w.can_fire(i), FIRE_UNAVAILABLE);
    // A cooldown set before init_slot survives it, as checked below.
    w.get_slot(i)->cooldown = 3;
    w.init_slot(i);
    const WEAPON_SLOT* s = w.get_slot(i);
    EXPECT_EQ(weapon_row(i)->projectile_class, rows[i].id);
    EXPECT_EQ(s->ammo, rows[i].ammo);
    EXPECT_EQ(s->max_ammo, rows[i].ammo);
    EXPECT_EQ(s->ammo_per_shot, rows[i].per_shot);
    EXPECT_EQ(s->reload_ticks, rows[i].reload);
    EXPECT_EQ(s->damage, rows[i].damage);
    EXPECT_EQ(s->lifetime, rows[i].lifetime);
    EXPECT_EQ(s->available, 1);
    EXPECT_EQ(s->cooldown, 3);  // kept
  }
  // Rows exist only for indexes 0 to 4.
  EXPECT_EQ(weapon_row(5), nullptr);
  EXPECT_EQ(weapon_row(-1), nullptr);
}

TEST(BehWeapons, FireChecksComeInOrder)
{
  WEAPON_SET w = full_set();
  EXPECT_EQ(w.can_fire(0), FIRE_READY);
  // One shot takes ammo_per_shot (400 down to 399) and starts the 7-tick reload.
  w.consume(0);
  EXPECT_EQ(w.get_slot(0)->ammo, 399);
  EXPECT_EQ(w.can_fire(0), FIRE_COOLING);
  for (int i = 0; i < 6; ++i)
    w.tick();
  EXPECT_EQ(w.can_fire(0), FIRE_COOLING);
  // The seventh tick makes slot 0 ready, and the eighth leaves the cooldown at 0 rather than below
  // it.
  w.tick();
  EXPECT_EQ(w.can_fire(0), FIRE_READY);
  w.tick();
  EXPECT_EQ(w.get_slot(0)->cooldown, 0);

  // No ammo wins over the cooldown; an unavailable slot with ammo says so.
  WEAPON_SLOT* s = w.get_slot(1);
  s->ammo = 0;
  s->cooldown = 5;
  // With ammo 0 and cooldown 5 the answer is no ammo, so the ammo check comes before the cooldown
  // check.
  EXPECT_EQ(w.can_fire(1), FIRE_NO_AMMO);
  s = w.get_slot(2);
  s->available = 0;
  s->cooldown = 5;
  EXPECT_EQ(w.can_fire(2), FIRE_UNAVAILABLE);
  // Consuming an empty slot keeps 0 and still starts the cooldown.
  w.get_slot(3)->ammo = 0;
  w.consume(3);
  EXPECT_EQ(w.get_slot(3)->ammo, 0);
  // Slot 3 reloads in 30 ticks, as its row says.
  EXPECT_EQ(w.get_slot(3)->cooldown, 30);
}

TEST(BehWeapons, AmmoIsCappedAtTheMaximum)
{
  WEAPON_SET w = full_set();
  w.get_slot(0)->ammo = 380;
  w.add_ammo(0, 50);
  // 380 plus 50 is capped at the maximum of 400.
  EXPECT_EQ(w.get_slot(0)->ammo, 400);
  w.get_slot(4)->ammo = 10;
  w.add_ammo(4, 5);
  EXPECT_EQ(w.get_slot(4)->ammo, 15);
  // Near the top of 16 bits the sum doesn't wrap.
  w.get_slot(1)->max_ammo = 32767;
  w.get_slot(1)->ammo = 32760;
  // 32760 plus 50 would pass the cap of 32767 set here, so the result is held at the cap.
  w.add_ammo(1, 50);
  EXPECT_EQ(w.get_slot(1)->ammo, 32767);
}

TEST(BehWeapons, SelectNeedsAnAvailableLoadedSlotUnlessForced)
{
  WEAPON_SET w = full_set();
  w.select(2, false);
  EXPECT_EQ(w.get_current(), 2);
  w.get_slot(4)->ammo = 0;
  w.select(4, false);
  // Slot 4 has no ammo and is refused unless the selection is forced.
  EXPECT_EQ(w.get_current(), 2);
  w.select(4, true);
  EXPECT_EQ(w.get_current(), 4);
  w.get_slot(1)->available = 0;
  w.select(1, false);
  EXPECT_EQ(w.get_current(), 4);
}

TEST(BehWeapons, MinusOneIsTheCurrentSlotAndOtherBadIndexesDoNothing)
{
  WEAPON_SET w = full_set();
  w.select(3, false);
  EXPECT_EQ(w.get_slot(-1), w.get_slot(3));
  w.consume(-1);
  EXPECT_EQ(w.get_slot(3)->ammo, 49);
  w.add_ammo(-1, 1);
  EXPECT_EQ(w.get_slot(3)->ammo, 50);
  // Slot 3 is still cooling from the consume call above.
  EXPECT_EQ(w.can_fire(-1), FIRE_COOLING);

  for (int bad : {-2, 5, 1000, -1000}) {
    SCOPED_TRACE(bad);
    // A copy taken before the bad calls shows that no slot's ammo or cooldown moved and that the
    // current slot stayed 3.
    WEAPON_SET before = w;
    EXPECT_EQ(w.get_slot(bad), nullptr);
    EXPECT_EQ(w.can_fire(bad), FIRE_BAD_SLOT);
    w.init_slot(bad);
    w.add_ammo(bad, 10);
    w.consume(bad);
    w.select(bad, true);
    EXPECT_EQ(w.get_current(), 3);
    for (int i = 0; i < WEAPON_SLOTS; ++i) {
      EXPECT_EQ(w.get_slot(i)->ammo, before.get_slot(i)->ammo);
      EXPECT_EQ(w.get_slot(i)->cooldown, before.get_slot(i)->cooldown);
    }
  }
}

}  // namespace
