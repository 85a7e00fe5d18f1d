#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/trig.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_explo.h"
#include "object/static/go_ship.h"
#include "object/static/go_ship_drive.h"
#include "object_fixture.h"

namespace {

constexpr uint32_t SF01 = four_cc('S', 'F', '0', '1');
constexpr uint32_t BULT = four_cc('B', 'U', 'L', 'T');
constexpr uint32_t EXP2 = four_cc('E', 'X', 'P', '2');
constexpr uint32_t PSEX = four_cc('P', 'S', 'E', 'X');
constexpr uint32_t SDRV = four_cc('S', 'D', 'R', 'V');

// A server and a client in one process, the records carried by hand.
class BehShip : public OBJECT_SYSTEM_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_SYSTEM_TEST::SetUp();
    std::srand(11);
  }

  static GO_SHIP* ship_of(GAME_OBJECT* o) { return dynamic_cast<GO_SHIP*>(behaviour_of(o)); }
  static int count(OBJ_HANDLER& h, uint32_t id) { return int(objects_of(h, id).size()); }
};

TEST_F(BehShip, TheControlWordSetsAccelerationTargetAndTurn)
{
  struct CASE {
    float angle;
    uint32_t word;
    float ax, ay, tvx, tvy;
  } cases[] = {
      {0, 0x1, 0.125f, 0, 5, 0},
      {90, 0x1, 0, 0.125f, 0, 5},
      {0, 0x2, -0.05f, 0, -2, 0},
      {270, 0x2, 0, 0.05f, 0, 2},
      {0, 0x3, 0.125f, 0, 5, 0},  // accelerate wins
      {0, 0x0, 0, 0, 0, 0},
      // Attack 2, the afterburner and weapons 5..9 do nothing to the ship.
      {0, 0x20 | 0x40 | (0x80u << 5) | (0x80u << 9), 0, 0, 0, 0},
  };
  GAME_OBJECT* ship = server_ship(100, 100);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.word);
    ship->set_angle(c.angle);
    ship->control(c.word);
    EXPECT_NEAR(ship->get_ax(), c.ax, 1e-6);
    EXPECT_NEAR(ship->get_ay(), c.ay, 1e-6);
    EXPECT_NEAR(ship->get_target_vx(), c.tvx, 1e-5);
    EXPECT_NEAR(ship->get_target_vy(), c.tvy, 1e-5);
  }
}

TEST_F(BehShip, TurningReachesFiveAndSettlesBackInFiveTicks)
{
  GAME_OBJECT* ship = server_ship(100, 100);
  std::vector<int> rates;
  float angle = 0;
  for (int tick = 0; tick < 10; ++tick) {
    ship->control(0x1 | 0x4);
    server->update();
    rates.push_back(ship->get_turn_rate());
    angle += float(ship->get_turn_rate());
  }
  for (int tick = 0; tick < 6; ++tick) {
    ship->control(0);
    server->update();
    rates.push_back(ship->get_turn_rate());
    angle += float(ship->get_turn_rate());
  }
  EXPECT_EQ(rates, (std::vector<int>{-1, -2, -3, -4, -5, -5, -5, -5, -5, -5, -4, -3, -2, -1, 0, 0}));
  EXPECT_FLOAT_EQ(std::fmod(ship->get_angle() + 3600.0f, 360.0f), std::fmod(angle + 3600.0f, 360.0f));
  for (int tick = 0; tick < 8; ++tick)
    ship->control(0x8);
  EXPECT_EQ(ship->get_turn_rate(), 5);
}

TEST_F(BehShip, HeldFireShootsABulletEverySevenTicksUntilTheAmmoIsGone)
{
  GAME_OBJECT* ship = server_ship(20, 1000);
  std::vector<int> shots;
  GAME_OBJECT* first = nullptr;
  uint8_t buffer[REPLICATION_BUFFER_SIZE];
  for (int tick = 0; tick < 2900; ++tick) {
    server->clear_new_objects();
    ship->control(0x10);
    server->update();
    for (bool more = server->first_new_object(); more; more = server->next_new_object()) {
      int32_t length = 0;
      GAME_OBJECT* o = server->make_replication(buffer, &length);
      if (o && o->get_class()->get_id() == BULT) {
        shots.push_back(tick);
        if (!first)
          first = o;
      }
    }
    if (tick == 0) {
      // 10 pixels ahead of the centre, at 10 pixels a tick; made during the
      // tick, it moves from the next one on.
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->get_creator(), ship);
      EXPECT_FLOAT_EQ(first->get_vx(), 10.0f);
      EXPECT_EQ(first->get_center_x(), ship->get_center_x() + 10);
      EXPECT_EQ(first->get_center_y(), ship->get_center_y());
    }
  }
  ASSERT_EQ(shots.size(), 400u);
  for (size_t i = 0; i < shots.size(); ++i)
    ASSERT_EQ(shots[i], int(i) * 7) << i;
  EXPECT_EQ(ship_of(ship)->get_weapons()->get_slot(0)->ammo, 0);
  // The server never clicks: an empty weapon is simply silent.
  EXPECT_TRUE(take_plays().empty());
}

TEST_F(BehShip, AWeaponSwitchGoesThroughTheServerAndEmptySlotsAreDenied)
{
  GAME_OBJECT* ship = server_ship(300, 300);
  GAME_OBJECT* copy = announce(ship);
  ASSERT_NE(copy, nullptr);
  own_locally(copy);
  GO_SHIP* mine = ship_of(copy);

  // The key for weapon 2: the client asks and waits.
  copy->control(0x80u << 2);
  EXPECT_EQ(mine->get_weapons()->get_current(), 0);
  ASSERT_TRUE(carry_events(copy, ship));
  EXPECT_EQ(ship_of(ship)->get_weapons()->get_current(), 2);
  EXPECT_TRUE(take_plays().empty());
  ASSERT_TRUE(carry_events(ship, copy));
  EXPECT_EQ(mine->get_weapons()->get_current(), 2);
  EXPECT_EQ(take_plays(), (std::vector<std::string>{"play switchwp.wav 255 sfx 255"}));

  // An empty slot: denied at once, nothing asked.
  mine->get_weapons()->get_slot(4)->ammo = 0;
  copy->control(0x80u << 4);
  EXPECT_EQ(mine->get_weapons()->get_current(), 2);
  EXPECT_FALSE(carry_events(copy, ship));
  EXPECT_EQ(take_plays(), (std::vector<std::string>{"play denywp.wav 255 sfx 255"}));
  // The slot in use: neither asked nor denied.
  copy->control(0x80u << 2);
  EXPECT_FALSE(carry_events(copy, ship));
  EXPECT_TRUE(take_plays().empty());

  // Another player's copy switches silently.
  copy->set_owner(nullptr);
  ship_of(ship)->select_weapon(1, false);
  ASSERT_TRUE(carry_events(ship, copy));
  EXPECT_EQ(mine->get_weapons()->get_current(), 1);
  EXPECT_TRUE(take_plays().empty());

  // Events without their byte change nothing.
  copy->net_event(NET_EVENT_CLASS, nullptr, 0);
  EXPECT_EQ(mine->get_weapons()->get_current(), 1);
}

TEST_F(BehShip, AnEmptyWeaponClicksOnTheClientEveryTenTicks)
{
  GAME_OBJECT* copy = announce(server_ship(300, 300));
  own_locally(copy);
  ship_of(copy)->get_weapons()->get_slot(0)->ammo = 0;
  int clicks = 0;
  for (int tick = 0; tick < 25; ++tick) {
    copy->control(0x10);
    client->update();
    clicks += int(take_plays().size());
  }
  // The delay starts at 5: ticks 4, 14 and 24.
  EXPECT_EQ(clicks, 3);
}

TEST_F(BehShip, TwentyDamageKillsTheServerShipOnceAndBlowsUpTheClientCopy)
{
  GAME_OBJECT* ship = server_ship(600, 400);
  GAME_OBJECT* copy = announce(ship);
  own_locally(copy);
  ASSERT_EQ(copy->get_hit_points(), 20);

  ship->take_damage(nullptr, 20);
  EXPECT_TRUE(ship->is_removed());
  ASSERT_EQ(server_link.destroyed.size(), 1u);
  EXPECT_EQ(server_link.destroyed[0].first, ship);
  // A dead ship takes no more damage and is not destroyed again.
  ship->take_damage(nullptr, 5);
  EXPECT_EQ(server_link.destroyed.size(), 1u);

  ASSERT_TRUE(carry_events(ship, copy));
  EXPECT_LE(copy->get_hit_points(), 0);
  const std::vector<GAME_OBJECT*> explosions = objects_of(*client, EXP2);
  ASSERT_EQ(explosions.size(), 5u);
  EXPECT_EQ(count(*client, PSEX), 1);
  for (GAME_OBJECT* e : explosions) {
    EXPECT_EQ(e->get_role(), AUTH);
    EXPECT_FLOAT_EQ(e->get_scale(), copy->get_scale() + 0.5f);
    // Centred on a point inside the ship's box.
    const int cx = e->get_x() + e->get_scaled_width() / 2, cy = e->get_y() + e->get_scaled_height() / 2;
    EXPECT_GE(cx, copy->get_x() - 1);
    EXPECT_LE(cx, copy->get_x() + copy->get_scaled_width());
    EXPECT_GE(cy, copy->get_y() - 1);
    EXPECT_LE(cy, copy->get_y() + copy->get_scaled_height());
    EXPECT_LT(dynamic_cast<GO_EXPLO*>(behaviour_of(e))->get_start_delay(), 50);
  }
  // Five deaths in one tick sound once.
  EXPECT_EQ(take_plays(), (std::vector<std::string>{"play sexplo.wav 255 sfx 255"}));
  copy->take_damage(nullptr, 20);
  EXPECT_EQ(count(*client, EXP2), 5);

  // The server's ship goes two ticks after the pass that saw its removal.
  for (int tick = 0; tick < 3; ++tick)
    server->update();
  EXPECT_EQ(server->get_object_by_id(copy->get_id()), nullptr);
}

TEST_F(BehShip, HitsByTheLocalPlayerTick)
{
  GAME_OBJECT* mine = announce(server_ship(100, 100));
  GAME_OBJECT* other = announce(server_ship(200, 100));
  own_locally(mine);
  other->take_damage(mine, 3);
  EXPECT_EQ(other->get_hit_points(), 17);
  EXPECT_EQ(take_plays().size(), 1u);
  // Nobody's, or another player's: no tick.
  other->take_damage(nullptr, 3);
  mine->take_damage(other, 3);
  EXPECT_TRUE(take_plays().empty());
}

TEST_F(BehShip, AHostsOwnShipThinksAndDrawsWithoutAPointer)
{
  GAME_OBJECT* ship = server_ship(100, 100);
  PLAYER_INFO host;
  host.local = 1;
  ship->set_owner(&host);
  DRAW_LOG draw;
  for (int tick = 0; tick < 20; ++tick) {
    ship->control(0x1 | 0x8 | 0x10);
    server->update();
    server->draw(0, 0, 800, 600, 0, 0, 0, false);
  }
  EXPECT_FALSE(draw.quads().empty());
}

TEST_F(BehShip, AShipRebouncesFromAWallAtFiftyFivePercent)
{
  std::vector<std::string> rows = open_rows(20, 20);
  for (std::string& row : rows)
    row[10] = '#';
  use_maps({rows});
  GAME_OBJECT* ship = server_ship(230, 100);
  ship->set_vx(5);
  int tick = 0;
  while (ship->get_vx() > 0 && tick++ < 50)
    server->update();
  EXPECT_FLOAT_EQ(ship->get_vx(), -2.75f);
  // The wall stands 5 pixels inside its field.
  EXPECT_LE(ship->get_right(), 325);
}

TEST_F(BehShip, TwoShipsThatTouchSwapTheirVelocities)
{
  // Centres 30 pixels apart, not yet touching; the first one closes in. The
  // second pair lies across a cell border (y 512), in two cells at once.
  for (int y : {100, 490}) {
    SCOPED_TRACE(y);
    GAME_OBJECT* a = server_ship(100, y);
    GAME_OBJECT* b = server_ship(130, y);
    a->set_vx(5);
    a->set_vy(1);
    b->set_vy(-2);
    server->update();
    EXPECT_FLOAT_EQ(a->get_vx(), 0);
    EXPECT_FLOAT_EQ(a->get_vy(), -2);
    EXPECT_FLOAT_EQ(b->get_vx(), 5);
    EXPECT_FLOAT_EQ(b->get_vy(), 1);
  }
}

TEST_F(BehShip, OverlappingShipsCanFlyApart)
{
  // Ten pixels apart, deep inside each other; the first one heads away
  // (angle 180: toward -x). Standing still they don't react at all.
  GAME_OBJECT* a = server_ship(100, 100, 180);
  GAME_OBJECT* b = server_ship(110, 100);
  for (int tick = 0; tick < 5; ++tick)
    server->update();
  EXPECT_EQ(a->get_event_queue().get_count(), 0);
  EXPECT_EQ(b->get_event_queue().get_count(), 0);
  for (int tick = 0; tick < 40; ++tick) {
    a->control(0x1);
    b->control(0);
    server->update();
  }
  EXPECT_LT(a->get_x(), 60);
  EXPECT_EQ(b->get_x(), 110);
  EXPECT_FLOAT_EQ(b->get_vx(), 0);

  // Driving deeper in still bounces: the other ship takes the velocity and
  // the pair parts that way.
  GAME_OBJECT* c = server_ship(400, 100);
  GAME_OBJECT* d = server_ship(410, 100);
  for (int tick = 0; tick < 40; ++tick) {
    c->control(0x1);
    d->control(0);
    server->update();
  }
  EXPECT_GT(d->get_x(), 430);
  EXPECT_GT(d->get_vx(), 0);
  EXPECT_GT(c->get_event_queue().get_count(), 0);
}

TEST_F(BehShip, ShipsBankWhileTheyTurnOnScreen)
{
  GAME_OBJECT* copy = announce(server_ship(300, 300));
  GO_SHIP* ship = ship_of(copy);
  std::vector<int> frames;
  for (int tick = 0; tick < 14; ++tick) {
    copy->control(0x4);
    client->update();
    frames.push_back(ship->get_bank_frame());
  }
  // The first step after five ticks, then one every two, down to hard left.
  EXPECT_EQ(frames, (std::vector<int>{3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0}));
  for (int tick = 0; tick < 20; ++tick) {
    copy->control(0);
    client->update();
  }
  EXPECT_EQ(ship->get_bank_frame(), 3);
  // Off screen nothing banks.
  copy->set_visible(false);
  for (int tick = 0; tick < 10; ++tick) {
    copy->control(0x8);
    client->update();
  }
  EXPECT_EQ(ship->get_bank_frame(), 3);
}

using BehDrive = BehShip;

TEST_F(BehDrive, AClientShipsExhaustFollowsItAndFadesAfterIt)
{
  GAME_OBJECT* ship = server_ship(300, 300, 45);
  GAME_OBJECT* copy = announce(ship);
  GAME_OBJECT* drive = ship_of(copy)->get_drive();
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->get_role(), AUTH);
  EXPECT_EQ(drive->get_id(), -1);
  EXPECT_EQ(count(*server, SDRV), 0);
  GO_SHIP_DRIVE* exhaust = dynamic_cast<GO_SHIP_DRIVE*>(behaviour_of(drive));
  ASSERT_NE(exhaust, nullptr);
  EXPECT_EQ(exhaust->get_ship(), copy);

  // Accelerating at 45 degrees (both axes): at most six new particles a tick.
  int alive_before = 0;
  for (int tick = 0; tick < 30; ++tick) {
    copy->control(0x1);
    client->update();
    int alive = 0;
    for (int i = 0; i < GO_SHIP_DRIVE::PARTICLES; ++i)
      alive += exhaust->get_particles().get(i)->alive;
    EXPECT_LE(alive - alive_before, 6);
    alive_before = alive;
  }
  EXPECT_GT(alive_before, 0);
  EXPECT_EQ(drive->get_x(), copy->get_center_x());
  EXPECT_EQ(drive->get_y(), copy->get_center_y());

  // Straight along an axis nothing comes out, as it always was.
  copy->set_angle(0);
  copy->get_target()->angle = 0;
  for (int tick = 0; tick < 5; ++tick) {
    copy->control(0x1);
    client->update();
    int alive = 0;
    for (int i = 0; i < GO_SHIP_DRIVE::PARTICLES; ++i)
      alive += exhaust->get_particles().get(i)->alive;
    EXPECT_LE(alive, alive_before);
    alive_before = alive;
  }

  // The ship goes; the drive lets go of it, fades and goes too.
  copy->request_removal();
  int ticks = 0;
  while (count(*client, SDRV) > 0 && ticks++ < 500)
    client->update();
  EXPECT_EQ(count(*client, SDRV), 0);
  EXPECT_EQ(client->get_object_count(0), 0);
}

TEST_F(BehDrive, ADriveOutsideEveryMapGoesWithItsShip)
{
  // Made on no map, the ship's drive is in no list: nothing would ever run
  // or delete it but the ship.
  GAME_OBJECT* ship = client->create_object(SF01, PROX, 50, 50, -1, 40);
  ASSERT_NE(ship, nullptr);
  GAME_OBJECT* drive = ship_of(ship)->get_drive();
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->listed_map, -1);
  client->delete_object(ship);
  // The sanitizer's leak check at exit sees a drive left behind.
}

TEST_F(BehDrive, EitherEndMayGoFirst)
{
  GAME_OBJECT* copy = announce(server_ship(300, 300));
  GAME_OBJECT* drive = ship_of(copy)->get_drive();
  client->delete_object(drive);
  EXPECT_EQ(ship_of(copy)->get_drive(), nullptr);
  client->delete_object(copy);

  // Copies are made on no map and placed after: the drive joins the map
  // when the ship first moves it.
  GAME_OBJECT* second = announce(server_ship(500, 300));
  client->update();
  ASSERT_EQ(ship_of(second)->get_drive()->listed_map, 0);
  GO_SHIP_DRIVE* exhaust = dynamic_cast<GO_SHIP_DRIVE*>(behaviour_of(ship_of(second)->get_drive()));
  client->delete_object(second);
  EXPECT_EQ(exhaust->get_ship(), nullptr);
  client->clear();
}

}  // namespace
