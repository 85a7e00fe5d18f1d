/*
 * Tests pickups, explosions and position markers on the fixture's server and client handlers.
 * Items must hand out ammunition on touch and bounce off walls. Explosions are checked for their
 * frame timing, fade, spin and particle bursts. Markers must show only when everything is drawn.
 * SetUp seeds rand, so the random spins and particles repeat from run to run.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_explo.h"
#include "object/static/go_particle_explo.h"
#include "object/weapon_set.h"
#include "object_fixture.h"

namespace {

// Class ids packed from four letters, the first letter in the high byte, as the projectile tests
// unpack them. Which slot or effect each one means is what the tests check.
constexpr uint32_t ILSA = four_cc('I', 'L', 'S', 'A');
constexpr uint32_t IBLA = four_cc('I', 'B', 'L', 'A');
constexpr uint32_t IMNA = four_cc('I', 'M', 'N', 'A');
constexpr uint32_t EXP1 = four_cc('E', 'X', 'P', '1');
constexpr uint32_t EXP2 = four_cc('E', 'X', 'P', '2');
constexpr uint32_t EXBL = four_cc('E', 'X', 'B', 'L');
constexpr uint32_t PSEX = four_cc('P', 'S', 'E', 'X');
constexpr uint32_t PMEX = four_cc('P', 'M', 'E', 'X');
constexpr uint32_t PTPE = four_cc('P', 'T', 'P', 'E');
constexpr uint32_t PDMS = four_cc('P', 'D', 'M', 'S');

class BehItems : public OBJECT_SYSTEM_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_SYSTEM_TEST::SetUp();
    // A fixed seed, so each run draws the same random values.
    std::srand(9);
  }
};
using BehExplosions = BehItems;
using BehPositions = BehItems;

TEST_F(BehItems, ATouchingShipGetsFiftyRoundsOfTheItemsSlot)
{
  // Item k fills slot k, whatever its name says; a full weapon still uses
  // the item up. The second ship lies across a cell border (y 512) and is
  // still filled once.
  struct CASE {
    uint32_t item;
    int slot, before, after;
  } cases[] = {{ILSA, 0, 390, 400}, {IBLA, 1, 100, 150}, {IMNA, 2, 50, 50}};
  int row = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.slot);
    // Rows 300 apart (y 200, 500, 800) keep each item away from the other ships. The ship at y 500
    // is the one lying across 512.
    const int y = 200 + 300 * row++;
    GAME_OBJECT* ship = server_ship(200, y);
    behaviour_of(ship)->get_weapons()->get_slot(c.slot)->ammo = int16_t(c.before);
    GAME_OBJECT* item = server->create_object(c.item, AUTH, 200, y, 0, -1);
    ASSERT_NE(item, nullptr);
    // One server update runs the touch, which fills the slot and removes the item.
    server->update();
    EXPECT_EQ(behaviour_of(ship)->get_weapons()->get_slot(c.slot)->ammo, c.after);
    EXPECT_TRUE(item->is_removed());
  }
}

TEST_F(BehItems, OnlyTheServersCopyHandsOutAmmunition)
{
  // announce returns client copies, so this touch is handled on the client and must leave both the
  // ammo and the item alone.
  GAME_OBJECT* ship = announce(server_ship(200, 200));
  GAME_OBJECT* item = announce(server->create_object(ILSA, AUTH, 600, 600, 0, -1));
  behaviour_of(ship)->get_weapons()->get_slot(0)->ammo = 10;
  // The first argument comes back unchanged, and slot 0 keeps its 10 rounds.
  EXPECT_EQ(behaviour_of(item)->object_collision(3, ship, true), 3u);
  EXPECT_EQ(behaviour_of(ship)->get_weapons()->get_slot(0)->ammo, 10);
  EXPECT_FALSE(item->is_removed());
  // Not a ship, or nothing at all.
  EXPECT_EQ(behaviour_of(item)->object_collision(3, item, true), 3u);
  EXPECT_EQ(behaviour_of(item)->object_collision(3, nullptr, true), 0u);
}

TEST_F(BehItems, ItemsSpinAndBounceOffWalls)
{
  // An open 20 x 20 map with a wall in column 10 of every row. The item starts at x 200 moving
  // right at 4 and is updated until its vx turns negative, at most 60 times.
  std::vector<std::string> rows = open_rows(20, 20);
  for (std::string& row : rows)
    row[10] = '#';
  use_maps({rows});
  GAME_OBJECT* item = server->create_object(IBLA, AUTH, 200, 100, 0, -1);
  item->set_vx(4);
  int tick = 0;
  while (item->get_vx() > 0 && tick++ < 60)
    server->update();
  // tick counts exactly the updates run, because the vx test fails before tick++ is reached. The
  // bounce turns 4 into -2.2, and the angle grows one degree per update.
  EXPECT_FLOAT_EQ(item->get_vx(), -2.2f);
  EXPECT_FLOAT_EQ(item->get_angle(), float(tick));
}

// The frame each update leaves, "-" once the explosion's removal began.
std::vector<std::string> frames_over(OBJ_HANDLER& h, GAME_OBJECT* o, int updates)
{
  // Stops once the object is removed. The vector's length is the number of updates up to and
  // including the one that began the removal.
  std::vector<std::string> out;
  for (int i = 0; i < updates && !o->is_removed(); ++i) {
    h.update();
    out.push_back(o->is_removed() ? "-" : std::to_string(dynamic_cast<GO_EXPLO*>(behaviour_of(o))->get_frame()));
  }
  return out;
}

TEST_F(BehExplosions, FramesRunOnceAfterTheStartDelay)
{
  // The counter starts at 5: the first frame stays five ticks.
  GAME_OBJECT* bullet = client->create_object(EXBL, AUTH, 100, 100, 0, -1);
  // Frame 0 is recorded after four updates, and the tick before the first update makes five.
  // Frames 1 to 3 then last one update each, and removal begins at the eighth update.
  EXPECT_EQ(frames_over(*client, bullet, 20), (std::vector<std::string>{"0", "0", "0", "0", "1", "2", "3", "-"}));

  GAME_OBJECT* big = client->create_object(EXP2, AUTH, 100, 100, 0, -1);
  dynamic_cast<GO_EXPLO*>(behaviour_of(big))->set_start_delay(20);
  const std::vector<std::string> seen = frames_over(*client, big, 200);
  // 20 ticks of delay, 5 of the first frame, then 5 per frame for 12 frames.
  ASSERT_EQ(seen.size(), 20u + 4 + 5 * 11 + 1);
  EXPECT_EQ(seen[23], "0");
  EXPECT_EQ(seen[24], "1");
  EXPECT_EQ(seen.back(), "-");
  // Sized by its middle frame.
  EXPECT_EQ(big->get_width(), 64);
}

TEST_F(BehExplosions, TheyFadeAsTheirFramesRunAndTheLaserFlashSpins)
{
  GAME_OBJECT* big = client->create_object(EXP2, AUTH, 100, 100, 0, -1);
  std::vector<float> alphas;
  // Twelve samples, one every 5 ticks, so each sample falls in the next frame.
  for (int tick = 0; tick < 60; tick += 5) {
    DRAW_LOG draw;
    big->draw(0, 0);
    ASSERT_EQ(draw.quads().size(), 1u);
    alphas.push_back(draw.quads()[0].a);
    for (int i = 0; i < 5; ++i)
      client->update();
  }
  // Alpha starts at 0.4 and loses half of frames-run over 12. Sample 6 gives 0.4 - 0.25 = 0.15.
  // The last, 0.4 - 11/24, would be negative, so 0 is expected.
  EXPECT_FLOAT_EQ(alphas.front(), 0.4f);
  EXPECT_FLOAT_EQ(alphas[6], 0.4f - 6.0f / 12.0f / 2.0f);
  EXPECT_FLOAT_EQ(alphas.back(), 0.4f - 11.0f / 12.0f / 2.0f < 0 ? 0.0f : 0.4f - 11.0f / 12.0f / 2.0f);

  GAME_OBJECT* flash = client->create_object(EXP1, AUTH, 100, 100, 0, -1);
  // The spin lies in [0, 360). After two updates the angle is 2 x spin wrapped to 360, as if each
  // update turned the flash by its spin from 0.
  const float spin = dynamic_cast<GO_EXPLO*>(behaviour_of(flash))->get_spin();
  EXPECT_GE(spin, 0.0f);
  EXPECT_LT(spin, 360.0f);
  client->update();
  client->update();
  EXPECT_NEAR(flash->get_angle(), std::fmod(2 * spin, 360.0f), 1e-3);
}

TEST_F(BehExplosions, AParticleBurstGoesOneUpdateAfterItsLastParticle)
{
  struct CASE {
    uint32_t id;
    const char* colour;
  } cases[] = {{0, "color 1.00 1.00 1.00"}, {PSEX, "color 1.00 0.60 0.00"}, {PMEX, "color 0.40 0.60 0.00"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.colour);
    GAME_OBJECT* burst = client->create_object(c.id, AUTH, 300, 300, 0, -1);
    ASSERT_NE(burst, nullptr);
    PARTICLE_SYSTEM& ps = dynamic_cast<GO_PARTICLE_EXPLO*>(behaviour_of(burst))->get_particles();
    {
      DRAW_LOG draw;
      burst->draw(0, 0);
      // 1000 quads means 1000 particles, all alive right after creation. Dead particles draw
      // nothing.
      EXPECT_EQ(draw.quads().size(), 1000u);
      EXPECT_EQ(describe_record(draw.records[0]).substr(0, 20), c.colour);
      // 10 x 10 around each particle, from the burst's place.
      EXPECT_EQ(draw.quads()[0].w, 10);
    }
    std::vector<int> alive_after;
    // Records the live count after each update, at most 1000 times. The tail of the vector then
    // shows when the last particle died relative to the removal.
    while (!burst->is_removed() && alive_after.size() < 1000) {
      client->update();
      int alive = 0;
      for (int i = 0; i < ps.get_count(); ++i)
        alive += ps.get(i)->alive;
      alive_after.push_back(alive);
    }
    ASSERT_TRUE(burst->is_removed());
    ASSERT_GE(alive_after.size(), 3u);
    // The last three counts are some alive, then none, then none at the removal. So the burst goes
    // one update after the update that killed its last particle.
    EXPECT_EQ(alive_after[alive_after.size() - 1], 0);
    EXPECT_EQ(alive_after[alive_after.size() - 2], 0);
    EXPECT_GT(alive_after[alive_after.size() - 3], 0);
  }
}

TEST_F(BehPositions, MarkersShowOnlyWhereEverythingIsDrawn)
{
  // PTPE at 100,120 and PDMS at 300,320. A normal draw, with the last flag false, shows neither of
  // them.
  server->create_object(PTPE, AUTH, 100, 120, 0, -1);
  server->create_object(PDMS, AUTH, 300, 320, 0, -1);
  {
    DRAW_LOG draw;
    server->draw(0, 0, 800, 600, 0, 0, 0, false);
    EXPECT_TRUE(draw.quads().empty());
  }
  DRAW_LOG draw;
  // With offsets 50,20 each marker lands at its position less (50, 20): PDMS at 250,300 and PTPE
  // at 50,100. The later-created marker comes first in the records.
  server->draw(0, 0, 800, 600, 50, 20, 0, true);
  // Neither turned nor scaled, each its own frame.
  EXPECT_EQ(describe_records(draw.quads()), (std::vector<std::string>{"quad 'F01' 250,300 32x32", "quad 'F00' 50,100 32x32"}));
}

}  // namespace
