/*
 * Tests projectile behaviour on the server and on client copies. It covers how each kind leaves
 * the firing ship, flight over its lifetime, walls, hits between shots, ships and mines, fading,
 * and the effects and sounds of an explosion. fire launches a shot from a real ship's weapon slot.
 * shot_at places one by hand with a made-up slot of 2 damage and 200 ticks. alive searches the
 * handler's object list rather than trusting the removed flag alone. rand is seeded in SetUp.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/trig.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_projectile.h"
#include "object/static/go_ship.h"
#include "object/weapon_set.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"
#include "object_fixture.h"

namespace {

constexpr uint32_t LASR = four_cc('L', 'A', 'S', 'R');
constexpr uint32_t BULT = four_cc('B', 'U', 'L', 'T');
constexpr uint32_t PARA = four_cc('P', 'A', 'R', 'A');
constexpr uint32_t MINE = four_cc('M', 'I', 'N', 'E');
constexpr uint32_t MISL = four_cc('M', 'I', 'S', 'L');

class BehProjectiles : public OBJECT_SYSTEM_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_SYSTEM_TEST::SetUp();
    std::srand(5);
  }
  static GO_PROJECTILE* shot_of(GAME_OBJECT* o) { return dynamic_cast<GO_PROJECTILE*>(behaviour_of(o)); }
  static WEAPON_SET* weapons_of(GAME_OBJECT* ship) { return behaviour_of(ship)->get_weapons(); }
  // A shot of the class launched by the ship with that weapon slot.
  GAME_OBJECT* fire(uint32_t id, GAME_OBJECT* ship, int slot)
  {
    // Created at the origin; launch then places it relative to the ship.
    GAME_OBJECT* o = server->create_object(id, AUTH, 0, 0, 0, -1);
    EXPECT_NE(o, nullptr);
    shot_of(o)->launch(ship, weapons_of(ship)->get_slot(slot));
    return o;
  }
  // A shot placed by hand, flying at (vx, vy); launched by its creator (for
  // 2 damage) when it has one, else harmless.
  GAME_OBJECT* shot_at(uint32_t id, int x, int y, float vx, float vy, GAME_OBJECT* creator)
  {
    GAME_OBJECT* o = server->create_object(id, AUTH, x, y, 0, -1);
    EXPECT_NE(o, nullptr);
    // Position, velocity and creator are set again after launch, overriding whatever launch
    // derived from a creator, which may be null.
    WEAPON_SLOT slot;
    slot.damage = 2;
    slot.lifetime = 200;
    shot_of(o)->launch(creator, &slot);
    o->set_x(float(x));
    o->set_y(float(y));
    o->set_vx(vx);
    o->set_vy(vy);
    o->set_creator(creator);
    return o;
  }
  static bool alive(OBJ_HANDLER& h, GAME_OBJECT* o)
  {
    // Walks list 0 of the handler. An object not found there counts as gone even if its removed
    // flag was never set.
    for (LIST_NODE<GAME_OBJECT>* n = h.first_object_node(0); n; n = n->next)
      if (n->get_data() == o)
        return !o->is_removed();
    return false;
  }
};

TEST_F(BehProjectiles, EachKindLeavesTheShipItsOwnWay)
{
  struct CASE {
    uint32_t id;
    int slot;
    // The expected velocity is (speed along the ship's heading plus the ship's velocity) times
    // factor. PARA, with speed 0, keeps only the ship's drift. MINE, with factor 0, stays still.
    // PARA alone is drawn at 0.6 scale.
    float speed, factor, scale;
  } cases[] = {
      {LASR, 1, 15, 1, 1.0f}, {BULT, 0, 10, 1, 1.0f}, {PARA, 2, 0, 1, 0.6f}, {MINE, 3, 0, 0, 1.0f}, {MISL, 4, 15, 1, 1.0f},
  };
  struct SHIP_STATE {
    float angle, vx, vy;
  } ships[] = {{0, 0, 0}, {90, 2, -1}, {200, -3, 0.5f}};
  for (const SHIP_STATE& st : ships) {
    GAME_OBJECT* ship = server_ship(400, 400, st.angle);
    ship->set_vx(st.vx);
    ship->set_vy(st.vy);
    const int a = int(st.angle);
    for (const CASE& c : cases) {
      SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(a));
      GAME_OBJECT* shot = fire(c.id, ship, c.slot);
      const WEAPON_SLOT* slot = weapons_of(ship)->get_slot(c.slot);
      EXPECT_NEAR(shot->get_vx(), (c.speed * cos_deg(a) + st.vx) * c.factor, 1e-4);
      EXPECT_NEAR(shot->get_vy(), (c.speed * sin_deg(a) + st.vy) * c.factor, 1e-4);
      EXPECT_FLOAT_EQ(shot->get_scale(), c.scale);
      EXPECT_FLOAT_EQ(shot->get_angle(), st.angle);
      EXPECT_EQ(shot->get_creator(), ship);
      EXPECT_EQ(shot_of(shot)->get_damage(), slot->damage);
      EXPECT_EQ(shot_of(shot)->get_lifetime(), slot->lifetime);
      // 10 pixels ahead of the ship's centre, at the size it had then.
      const int w = shot->get_class()->get_width(), h = shot->get_class()->get_height();
      // The corner is the ship's centre plus 10 along the heading, truncated to int, less half the
      // class's size. At angle 0 a shot 10 wide would sit at centre_x + 10 - 5.
      EXPECT_EQ(shot->get_x(), int(10 * cos_deg(a) + float(ship->get_center_x())) - w / 2);
      EXPECT_EQ(shot->get_y(), int(10 * sin_deg(a) + float(ship->get_center_y())) - h / 2);
    }
  }
  // Without a shooter or a slot nothing happens.
  GAME_OBJECT* idle = server->create_object(BULT, AUTH, 7, 9, 0, -1);
  shot_of(idle)->launch(nullptr, nullptr);
  EXPECT_EQ(idle->get_x(), 7);
  EXPECT_EQ(shot_of(idle)->get_lifetime(), GO_PROJECTILE::UNLAUNCHED_LIFETIME);
}

TEST_F(BehProjectiles, ShotsFlyTheirSpeedForTheirLifetime)
{
  struct CASE {
    uint32_t id;
    int slot, speed, lifetime;
  } cases[] = {{BULT, 0, 10, 200}, {LASR, 1, 15, 100}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.speed);
    GAME_OBJECT* ship = server_ship(20, 100 + 200 * c.slot);
    GAME_OBJECT* shot = fire(c.id, ship, c.slot);
    const int start = shot->get_x();
    int ticks = 0;
    while (alive(*server, shot) && ticks < 400) {
      server->update();
      ++ticks;
      if (alive(*server, shot)) {
        // Checked only while the shot is still listed, since the update that ends it need not
        // leave it where its speed says.
        ASSERT_EQ(shot->get_x(), start + c.speed * ticks);
      }
    }
    // ticks counts the updates through the one that ended the shot, which equals the slot's
    // lifetime. Three more updates must leave no object of that class.
    EXPECT_EQ(ticks, c.lifetime);
    for (int i = 0; i < 3; ++i)
      server->update();
    EXPECT_EQ(objects_of(*server, c.id).size(), 0u);
  }
}

TEST_F(BehProjectiles, FastShotsExplodeOnWallsAndSlowOnesBounce)
{
  std::vector<std::string> rows = open_rows(30, 20);
  for (std::string& row : rows)
    row[20] = '#';  // the wall face at x = 645
  use_maps({rows});
  // A laser at 15 per tick from x 500, a bullet at 3 from x 600, and a mine at rest at x 630. None
  // has a creator, so none can do damage.
  GAME_OBJECT* laser = shot_at(LASR, 500, 100, 15, 0, nullptr);
  GAME_OBJECT* copy = announce(laser);
  GAME_OBJECT* slow = shot_at(BULT, 600, 200, 3, 0, nullptr);
  GAME_OBJECT* mine = shot_at(MINE, 630, 300, 0, 0, nullptr);
  int tick = 0;
  // The laser reaches the wall face within a few updates; 20 is only a bound.
  while (!laser->is_removed() && tick++ < 20)
    server->update();
  ASSERT_TRUE(laser->is_removed());
  // The client copy shows the explosion the server announced (before the
  // laser goes, two ticks later).
  ASSERT_TRUE(carry_events(laser, copy));
  const std::vector<GAME_OBJECT*> flash = objects_of(*client, four_cc('E', 'X', 'P', '1'));
  ASSERT_EQ(flash.size(), 1u);
  // The flash is centred across x on the copy's centre.
  EXPECT_EQ(flash[0]->get_x() + flash[0]->get_scaled_width() / 2, copy->get_center_x());
  EXPECT_EQ(shot_of(copy)->get_lifetime(), 0);

  for (tick = 0; tick < 15; ++tick)
    server->update();
  // The slow bullet bounces with its speed kept, 3 becoming -3, and stays left of the wall face.
  // The resting mine survives beside the wall.
  EXPECT_FLOAT_EQ(slow->get_vx(), -3.0f);
  EXPECT_LT(slow->get_right(), 645);
  EXPECT_TRUE(alive(*server, slow));
  EXPECT_TRUE(alive(*server, mine));
}

TEST_F(BehProjectiles, AClientCopyThatHitsAWallFastStopsShowing)
{
  std::vector<std::string> rows = open_rows(30, 20);
  for (std::string& row : rows)
    row[20] = '#';
  use_maps({rows});
  GAME_OBJECT* copy = announce(shot_at(LASR, 560, 100, 15, 0, nullptr));
  // Both the copy's target record and its own velocity get vx 15, so client updates alone carry it
  // from 560 past the wall face at 645 within ten ticks.
  copy->get_target()->vx = 15;
  copy->set_vx(15);
  for (int tick = 0; tick < 10; ++tick)
    client->update();
  EXPECT_TRUE(shot_of(copy)->has_exploded());
  DRAW_LOG draw;
  // A view offset of 300 keeps that stretch of wall in frame, yet nothing is drawn: an exploded
  // copy no longer shows.
  client->draw(0, 0, 800, 600, 300, 0, 0, false);
  EXPECT_TRUE(draw.quads().empty());
}

TEST_F(BehProjectiles, OwnShotsMissTheirShipButItsOwnMineDoesNot)
{
  GAME_OBJECT* ship = server_ship(300, 300);
  GAME_OBJECT* bullet = fire(BULT, ship, 0);
  // The bullet and the mine come from the same ship, which does not move.
  GAME_OBJECT* mine = fire(MINE, ship, 3);
  const int hp = ship->get_hit_points();
  int tick = 0;
  while (!mine->is_removed() && tick < 200) {
    server->update();
    ++tick;
  }
  // The mine reacts once its arming delay of 100 ticks has run.
  EXPECT_EQ(tick, 100);
  // The ship loses 5 hit points to its own mine. The destroyed list stays empty because the ship
  // survives and the bullet hit nothing.
  EXPECT_EQ(ship->get_hit_points(), hp - 5);
  // Pushed away from the mine, which lay ahead of the ship.
  EXPECT_LT(ship->get_vx(), -30.0f);
  // After 100 ticks at 10 per tick the bullet is far away or already gone.
  EXPECT_TRUE(bullet->get_x() > 1000 || bullet->is_removed());
  EXPECT_TRUE(server_link.destroyed.empty());
}

TEST_F(BehProjectiles, ShotsHitMinesAndParasitesButNotOtherBullets)
{
  GAME_OBJECT* a = server_ship(100, 1000);
  GAME_OBJECT* b = server_ship(100, 1500);
  struct CASE {
    uint32_t target;
    bool hit;
  } cases[] = {{MINE, true}, {PARA, true}, {BULT, false}};
  int row = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.target);
    const int y = 100 + 200 * row++;
    // Targets belong to ship b and bullets to ship a, so a shot's creator never spares its target.
    // Each case has its own row 200 apart.
    GAME_OBJECT* target = shot_at(c.target, 400, y, 0, 0, b);
    GAME_OBJECT* bullet = shot_at(BULT, 300, y, 10, 0, a);
    server_link.destroyed.clear();
    // 20 ticks take the bullet well past the target.
    for (int tick = 0; tick < 20 && !bullet->is_removed(); ++tick)
      server->update();
    EXPECT_EQ(target->is_removed(), c.hit);
    EXPECT_EQ(bullet->is_removed(), c.hit);
    if (!c.hit) {
      EXPECT_GT(bullet->get_x(), target->get_right());
    }
    if (c.hit) {
      ASSERT_EQ(server_link.destroyed.size(), 1u);
      EXPECT_EQ(server_link.destroyed[0].first, target);
      // destroyed holds pairs with the target first and the shot that hit it second.
      EXPECT_EQ(server_link.destroyed[0].second, bullet);
    }
  }
}

TEST_F(BehProjectiles, AShotHitsOneTargetAndATargetIsDestroyedOnce)
{
  // One bullet over two ships at once: the first it meets takes the damage.
  GAME_OBJECT* shooter = server_ship(1500, 1500);
  GAME_OBJECT* a = server_ship(300, 300);
  // Two ships at the same spot, with the bullet already inside both. Their 40 hit points together
  // lose only the bullet's 2.
  GAME_OBJECT* b = server_ship(300, 300);
  shot_at(BULT, 312, 312, 1, 0, shooter);
  server->update();
  EXPECT_EQ(a->get_hit_points() + b->get_hit_points(), 40 - 2);

  // Two bullets into one mine in the same tick: it is destroyed once.
  GAME_OBJECT* mine = shot_at(MINE, 800, 300, 0, 0, nullptr);
  shot_at(BULT, 795, 300, 5, 0, shooter);
  // Bullets from both sides, one at 795 moving right and one at 812 moving left, reach the mine at
  // 800 in the same update.
  shot_at(BULT, 812, 300, -5, 0, shooter);
  server_link.destroyed.clear();
  server->update();
  EXPECT_TRUE(mine->is_removed());
  EXPECT_EQ(server_link.destroyed.size(), 1u);
}

TEST_F(BehProjectiles, ShotsFadeOverTheirLastTicks)
{
  GAME_OBJECT* ship = server_ship(100, 100);
  struct CASE {
    int lifetime;
    float alpha;
  } cases[] = {{100, 1.0f}, {90, 1.0f}, {30, 0.6f}, {0, 0.4f}, {-60, 0.0f}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.lifetime);
    WEAPON_SLOT slot;
    slot.lifetime = int16_t(c.lifetime);
    GAME_OBJECT* laser = server->create_object(LASR, AUTH, 0, 0, 0, -1);
    shot_of(laser)->launch(ship, &slot);
    DRAW_LOG draw;
    laser->draw(0, 0);
    ASSERT_EQ(draw.quads().size(), 1u);
    EXPECT_NEAR(draw.quads()[0].a, c.alpha, 1e-6);
    EXPECT_EQ(draw.quads()[0].name, "F00");
    // The last record resets the colour to opaque white, so later drawing is not tinted.
    EXPECT_EQ(describe_record(draw.records.back()), "color 1.00 1.00 1.00 1.00");
    server->delete_object(laser);
  }
}

TEST_F(BehProjectiles, ClientCopiesFadeAsTheServersShotsDo)
{
  struct CASE {
    uint32_t id;
    int slot;
    GAME_OBJECT* shot = nullptr;
    GAME_OBJECT* copy = nullptr;
    int ticks_compared = 0;
    // first_apart stays empty while every compared tick keeps both alphas within one tick's fade
    // of each other; otherwise it describes the first tick that did not.
    std::string first_apart = "";  // the first tick the alphas drew apart
    float faintest = 1;            // of either copy
  } cases[] = {{MINE, 3}, {PARA, 2}, {MISL, 4}, {LASR, 1}, {BULT, 0}};
  // Fired by a ship far away, then held still on rows of their own, so they
  // only age.
  GAME_OBJECT* ship = server_ship(1500, 1500);
  int row = 0;
  for (CASE& c : cases) {
    c.shot = fire(c.id, ship, c.slot);
    c.shot->set_x(100);
    c.shot->set_y(float(100 + 200 * row++));
    c.shot->set_vx(0);
    c.shot->set_vy(0);
  }
  // Announced after the tick they were fired in, as the server does.
  server->update();
  for (CASE& c : cases) {
    c.copy = announce(c.shot);
    ASSERT_NE(c.copy, nullptr);
  }
  auto alpha_of = [](GAME_OBJECT* o) {
    DRAW_LOG draw;
    o->draw(0, 0);
    const std::vector<GFX_RECORD> quads = draw.quads();
    return quads.size() == 1 ? quads[0].a : -1.0f;
  };
  // The copy starts a tick after the server's shot: one tick's fade apart.
  const float fade_step = 1.0f / 150.0f + 1e-5f;
  for (int tick = 0; tick < 1100; ++tick) {
    server->update();
    client->update();
    for (CASE& c : cases) {
      // Once the server's shot is gone, that case is dropped from the comparison for good.
      if (!c.shot || !alive(*server, c.shot)) {
        c.shot = nullptr;
        continue;
      }
      const float server_alpha = alpha_of(c.shot), copy_alpha = alpha_of(c.copy);
      // A server shot that draws nothing, or a copy that draws nothing (-1), also counts as apart.
      if (c.first_apart.empty() && !(server_alpha >= 0 && std::fabs(copy_alpha - server_alpha) <= fade_step))
        c.first_apart = "tick " + std::to_string(tick) + ": server " + std::to_string(server_alpha) + ", client " +
                        std::to_string(copy_alpha);
      ++c.ticks_compared;
      c.faintest = std::min({c.faintest, server_alpha, copy_alpha});
    }
  }
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.copy->get_class()->get_name());
    EXPECT_EQ(c.first_apart, "");
    // Each kind must be compared for at least its slot's lifetime less 2 ticks, or all 1100 ticks:
    // the copy is announced a tick late, and the shot leaves the list at its end.
    EXPECT_GE(c.ticks_compared, std::min(1100, weapon_row(c.slot)->lifetime - 2));
  }
  // A mine outlives the lifetime it fades over, on the server as on the
  // client, and stays in sight while it is armed: as faint as a shot at its
  // end, no fainter.
  EXPECT_TRUE(alive(*server, cases[0].shot));
  EXPECT_NEAR(cases[0].faintest, GO_PROJECTILE::FAINTEST, 1e-6);
  EXPECT_NEAR(alpha_of(cases[0].shot), GO_PROJECTILE::FAINTEST, 1e-6);
  EXPECT_NEAR(alpha_of(cases[0].copy), GO_PROJECTILE::FAINTEST, 1e-6);
}

TEST_F(BehProjectiles, ClientCopiesExplodeAsTheirKindDoes)
{
  struct CASE {
    uint32_t id;
    std::vector<const char*> effects;
    std::vector<std::string> sounds;
  } cases[] = {
      {MINE, {"EXP2", "PMEX"}, {"play mineshot.wav 255 sfx 255", "play minexplo.wav 255 sfx 255"}},
      {LASR, {"EXP1"}, {"play lsrshot.wav 255 sfx 255"}},
      {BULT, {"EXBL"}, {"play bltshot.wav 255 sfx 255"}},
      {PARA, {}, {"play parashot.wav 255 sfx 255"}},
      {MISL, {}, {"play mislshot.wav 255 sfx 255"}},
  };
  // The client's view sits on the shots' spot, where each sound below is expected at 255.
  client_link.player.view_x = 300;
  client_link.player.view_y = 300;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.id);
    GAME_OBJECT* copy = announce(shot_at(c.id, 300, 300, 0, 0, nullptr));
    // Its first tick on the client sounds the shot.
    client->update();
    client->update();
    // One point of damage explodes the copy. Each kind then leaves its own effects and sounds, and
    // a lifetime of 0.
    copy->take_damage(nullptr, 1);
    EXPECT_EQ(take_plays(), c.sounds);
    std::vector<std::string> made;
    for (LIST_NODE<GAME_OBJECT>* n = client->first_object_node(0); n; n = n->next) {
      const uint32_t id = n->get_data()->get_class()->get_id();
      // Collects the FX-group objects except SDRV and unpacks each id high byte first into its
      // four letters. Inserting at the front reverses the list's order.
      if (n->get_data()->get_class()->get_group() == four_cc('F', 'X', ' ', ' ') && id != four_cc('S', 'D', 'R', 'V'))
        made.insert(made.begin(), std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
    }
    EXPECT_EQ(made, std::vector<std::string>(c.effects.begin(), c.effects.end()));
    EXPECT_EQ(shot_of(copy)->get_lifetime(), 0);
    // Empties the client and gives it back a map sized like level map 0,0, so the next case starts
    // with no objects.
    client->clear();
    client->add_map(level.tiles->get_map(0, 0)->get_cells_x(), level.tiles->get_map(0, 0)->get_cells_y());
  }
  // The server's copy never shows an explosion of its own.
  GAME_OBJECT* mine = shot_at(MINE, 300, 300, 0, 0, nullptr);
  // Exploding the server's own mine creates no EXP2 on the server.
  shot_of(mine)->explode();
  EXPECT_TRUE(objects_of(*server, four_cc('E', 'X', 'P', '2')).empty());
}

}  // namespace
