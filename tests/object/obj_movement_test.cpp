/*
 * Tests GAME_OBJECT movement on one 20 × 10 map whose column 10 is solid. It covers velocity
 * stepping toward a target, position truncation and unwrapped turning, circle overlap and cell
 * membership. It also covers stops at a wall, even when a step jumps across it, collision events
 * on server and client, and the smoothing of streamed client copies toward their received state.
 * The last test covers how a wall hit in the received pass affects the object tests. cells_of
 * reads an object's own cell list as packed values, for comparison with cell_entry_pack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"
#include "tiles/cell_entry.h"

namespace {

class ObjMovementTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    // 20 x 10 fields; a solid column at field 10 (pixels 320..351), so its
    // left wall stands at x 325.
    std::vector<std::string> rows = open_rows(20, 10);
    for (std::string& row : rows)
      row[10] = '#';
    use_maps({rows});
  }
  std::vector<uint32_t> cells_of(GAME_OBJECT* o)
  {
    std::vector<uint32_t> out;
    // Cell entries are stored as int; the cast lets them compare with cell_entry_pack's uint32_t.
    for (LIST_NODE<int>* n = o->get_cells().first(); n; n = n->next)
      out.push_back(uint32_t(n->get_data()));
    return out;
  }
};

}  // namespace

TEST_F(ObjMovementTest, VelocityStepsTowardItsTargetAndStops)
{
  struct CASE {
    float accel;
    std::vector<float> speeds;
  };
  const CASE cases[] = {
      {2, {2, 4, 6, 6, 6}},     // passes the target by less than a step, then stays
      {-2, {0, 0, 0}},          // accelerating away from the target: never moves
      {0.5f, {0.5f, 1, 1.5f}},  // on its way
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.accel);
    GAME_OBJECT* o = make(*server, FEFX, 10, 10);
    o->set_target_vx(5);
    o->set_ax(c.accel);
    // y mirrors x with the signs flipped, so each step vy must equal -vx.
    o->set_target_vy(-5);
    o->set_ay(-c.accel);
    for (float expected : c.speeds) {
      o->move();
      EXPECT_EQ(o->get_vx(), expected);
      EXPECT_EQ(o->get_vy(), -expected);
    }
  }
}

TEST_F(ObjMovementTest, MoveTruncatesThePositionAndTurnsWithoutWrapping)
{
  GAME_OBJECT* o = make(*server, FEFX, 0, 0);
  o->get_state().x = -0.7f;
  o->get_state().y = 2.6f;
  o->set_turn_rate(10);
  o->set_angle(355);
  // int truncation gives 0 for -0.7 and 2 for 2.6. The turn adds 10 to 355 and leaves 365, which
  // set_angle would have wrapped to 5.
  o->move();
  EXPECT_EQ(o->get_x(), 0);
  EXPECT_EQ(o->get_y(), 2);
  EXPECT_EQ(o->get_angle(), 365.0f);
}

TEST_F(ObjMovementTest, CirclesTouchWithinTheSumOfTheirSquaredRadii)
{
  GAME_OBJECT* a = make(*server, FROK, 0, 100);
  GAME_OBJECT* b = make(*server, FROK, 0, 100);
  a->set_scale(0.625f);  // circle (10, 10) radius 10
  b->set_scale(0.625f);
  struct CASE {
    int dx, dy, answer;
  };
  // Both radii are 10, so the bound is 10² + 10² = 200 on the squared centre distance. 14² = 196
  // and 10² + 10² = 200 touch (answer 3); 15² = 225 and 11² + 10² = 221 do not. The answer must
  // not depend on which object asks.
  const CASE cases[] = {{14, 0, 3}, {15, 0, 0}, {0, -14, 3}, {10, 10, 3}, {11, 10, 0}};
  for (const CASE& c : cases) {
    b->set_x(float(c.dx));
    b->set_y(float(100 + c.dy));
    EXPECT_EQ(a->circles_overlap(b), c.answer) << c.dx << "," << c.dy;
    EXPECT_EQ(b->circles_overlap(a), c.answer) << c.dx << "," << c.dy;
  }
}

TEST_F(ObjMovementTest, CellsAreThoseTheCirclesCover)
{
  GAME_OBJECT* rock = make(*server, FROK, 230, 80);
  rock->set_scale(1.25f);  // circle (20, 20) radius 20: centre (250, 100)
  rock->update_cells();
  // The circle around (250, 100) covers exactly cells 0 and 1 of map 0, and cell 1's list shows
  // the rock.
  EXPECT_EQ(cells_of(rock), (std::vector<uint32_t>{cell_entry_pack(0, 0), cell_entry_pack(0, 1)}));
  EXPECT_EQ(server->cell_get_objects(0, 1)->get_count(), 1);
  // Leaving empties cell 1 and resets its mark to -1.
  rock->leave_cells();
  EXPECT_EQ(server->cell_get_objects(0, 1)->get_count(), 0);
  EXPECT_EQ(server->cell_get_objmark(0, 1), -1);
  // Without an ID an object is never in a cell.
  GAME_OBJECT* fx = make(*server, FEFX, 230, 80);
  fx->update_cells();
  EXPECT_TRUE(cells_of(fx).empty());
}

TEST_F(ObjMovementTest, AWallStopsAFlightAndATunnelThroughIt)
{
  struct CASE {
    const char* what;
    float start, speed;
    int stops_at;
  };
  // With the wall at 325, a shot from 310 at speed 3 reaches 316 and is held there. One from 300
  // at speed 40 would land at 340, past the column, and is taken back to 300. Each logs a wall hit
  // with bits 0x1.
  const CASE cases[] = {
      {"flying into the wall", 310, 3, 316},
      {"jumping across it between ticks", 300, 40, 300},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    GAME_OBJECT* shot = make(*server, FSHT, int(c.start), 100);
    shot->set_vx(c.speed);
    for (int i = 0; i < 5; ++i)
      shot->move();
    EXPECT_EQ(shot->get_x(), c.stops_at);
    EXPECT_EQ(shot->get_fx(), float(c.stops_at));
    ASSERT_FALSE(fake(shot)->wall_hits.empty());
    EXPECT_EQ(fake(shot)->wall_hits[0], 0x1u);
    server->delete_object(shot);
  }
  // The behaviour decides what is taken back.
  GAME_OBJECT* ghost = make(*server, FSHT, 316, 100);
  // With the behaviour answering 0, the step from 316 is kept and x ends at 319, where the first
  // case stopped at 316.
  fake(ghost)->map_answer = 0;
  ghost->set_vx(3);
  ghost->move();
  EXPECT_EQ(ghost->get_x(), 319);
}

TEST_F(ObjMovementTest, TwoTouchingObjectsQueueOneEventEach)
{
  GAME_OBJECT* a = make(*server, FROK, 100, 100);
  GAME_OBJECT* b = make(*server, FROK, 120, 100);
  server->update();
  for (auto [self, other] : {std::make_pair(a, b), std::make_pair(b, a)}) {
    // One update gives each rock one 6-byte event naming the other's ID, and one recorded hit on
    // the other.
    ASSERT_EQ(self->get_event_queue().get_count(), 1);
    const std::vector<uint8_t>& event = self->get_event_queue().first()->get_data()->data;
    EXPECT_EQ(event, (std::vector<uint8_t>{1, 0, uint8_t(other->get_id()), 0, 0, 0}));
    ASSERT_EQ(fake(self)->hits.size(), 1u);
    EXPECT_EQ(fake(self)->hits[0].other, other);
  }
  // Only objects that both collide and want to: no event.
  fake(a)->wants = false;
  fake(b)->wants = false;
  server->update();
  // Neither queue grows: a's single event is still the only one.
  EXPECT_EQ(a->get_event_queue().get_count(), 1);
}

TEST_F(ObjMovementTest, AClientQueuesCollisionEventsOnlyOnItsOwnShip)
{
  GAME_OBJECT* mine = make(*client, FROK, 100, 100, 0, 10);
  GAME_OBJECT* theirs = make(*client, FROK, 120, 100, 0, 11);
  // Only mine belongs to the local player, so only it may queue events.
  mine->set_owner(&client_link.player);
  client->update();
  // A copy runs the test in the pass of its received state and of its own.
  EXPECT_EQ(fake(mine)->hits.size(), 2u);
  EXPECT_TRUE(fake(mine)->hits[0].not_auth);
  EXPECT_EQ(fake(theirs)->hits.size(), 2u);
  // Both objects ran the test twice, but only the owned ship queued its two events.
  EXPECT_EQ(mine->get_event_queue().get_count(), 2);
  EXPECT_EQ(theirs->get_event_queue().get_count(), 0);
}

TEST_F(ObjMovementTest, StreamedCopiesAreSmoothedTowardWhatTheyReceived)
{
  struct CASE {
    const char* what;
    bool own_ship;
    float from, to, after;
  };
  // From 100 toward 150, a tenth of the 50 gap is 5, giving 105; the own ship moves 50 / 200 =
  // 0.25. A 150-pixel gap is far enough to snap.
  const CASE cases[] = {
      {"far off: snaps", false, 100, 250, 250},
      {"near: a tenth of the way", false, 100, 150, 105},
      {"the player's own ship: a two-hundredth", true, 100, 150, 100.25f},
  };
  int id = 20;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    GAME_OBJECT* copy = make(*client, FSTR, int(c.from), 200, 0, id++);
    if (c.own_ship)
      copy->set_owner(&client_link.player);
    copy->set_target_position(c.to, 200);
    copy->get_target()->scale = 1;
    copy->move();
    EXPECT_FLOAT_EQ(copy->get_fx(), c.after);
    EXPECT_EQ(copy->get_x(), int(c.after));
    client->delete_object(copy);
  }
}

TEST_F(ObjMovementTest, AWallHitInTheReceivedPassLeavesOutTheObjectTestOfBothPasses)
{
  struct CASE {
    const char* what;
    int x;
    // One pass tests the received state and one the object's own; both are counted.
    size_t wall_hits, object_hits;
  };
  const CASE cases[] = {
      {"against the wall", 310, 2, 0},  // the object's own position is tested in both passes
      {"clear of it", 200, 0, 2},
  };
  int id = 30;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    GAME_OBJECT* copy = make(*client, FSTR, c.x, 100, 0, id++);
    copy->set_target_position(float(c.x), 100);
    // The rock sits 20 pixels left, close enough that each pass's object test would hit it unless
    // a wall hit leaves it out.
    GAME_OBJECT* rock = make(*client, FROK, c.x - 20, 100, 0, id++);
    copy->move();
    EXPECT_EQ(fake(copy)->wall_hits.size(), c.wall_hits);
    EXPECT_EQ(fake(copy)->hits.size(), c.object_hits);
    client->delete_object(copy);
    client->delete_object(rock);
  }
}
