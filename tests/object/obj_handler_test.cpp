/*
 * Exercises OBJ_HANDLER and GAME_OBJECT on the fixture's server and client handlers. It covers
 * setter clamping and angle wrapping, ID handout, creation failures with their log lines, and map
 * membership. It also covers the removal countdown across update passes, renumbering after a map
 * is removed, lookups by point and index, ID takeover, the destroyed notice and distance-faded
 * positional sound. Unless a test calls use_maps again, objects come from make() on one open map
 * built by open_rows(40, 20). Two helpers read the handler's own structures: cell_listings
 * cross-checks every cell list against the objects in it, and listed returns one map's object list
 * in list order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"
#include "tiles/cell_entry.h"

namespace {

class ObjHandlerTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    use_maps({open_rows(40, 20)});
  }

  // Every cell of every map of the handler: which objects it lists, checked
  // against what each listed object says of itself.
  std::multiset<GAME_OBJECT*> cell_listings(OBJ_HANDLER& h)
  {
    std::multiset<GAME_OBJECT*> listed;
    for (int m = 0; m < h.get_map_count(); ++m) {
      // A map without a collision layer adds no cells: the layer test in the inner loop's
      // condition stops before get_cell_count would be called on null.
      BRS_MAP* layer = h.get_collision_layer(m);
      for (int c = 0; layer && c < layer->get_cell_count(); ++c)
        for (LIST_NODE<GAME_OBJECT>* n = h.cell_get_objects(m, c)->first(); n; n = n->next) {
          GAME_OBJECT* o = n->get_data();
          listed.insert(o);
          EXPECT_EQ(o->get_map(), m);
          // The reverse link must exist too: the object's own cell list holds the packed (map,
          // cell) pair as an int, and find answers null when it is missing.
          EXPECT_NE(o->get_cells().find(cell_entry_as_int(cell_entry_pack(uint32_t(m), uint32_t(c)))), nullptr);
        }
    }
    return listed;
  }
  std::vector<GAME_OBJECT*> listed(OBJ_HANDLER& h, int map)
  {
    std::vector<GAME_OBJECT*> out;
    // Walks the map's list from its head, so the vector keeps list order;
    // ObjectsMadeDuringTheWalkWaitForTheNextTick relies on this to see the newest object first.
    for (LIST_NODE<GAME_OBJECT>* n = h.first_object_node(map); n; n = n->next)
      out.push_back(n->get_data());
    return out;
  }
};

}  // namespace

TEST_F(ObjHandlerTest, PositionAngleAndScaleSetters)
{
  GAME_OBJECT* o = make(*server, FEFX, 0, 0);
  struct ANGLE {
    float in, out;
  };
  // Each pair is input and expected result: 725 - 720 = 5, -30 + 360 = 330, and ±360 give 0. A
  // tiny negative angle must give 0 and not 360, which the range check forbids. For 1e30 only the
  // range is required.
  const ANGLE angles[] = {{725, 5}, {-30, 330}, {360, 0}, {-360, 0}, {1e30f, 0}, {-1e-9f, 0}};
  for (const ANGLE& a : angles) {
    o->set_angle(a.in);
    EXPECT_GE(o->get_angle(), 0.0f) << a.in;
    EXPECT_LT(o->get_angle(), 360.0f) << a.in;
    if (a.in != 1e30f) {
      EXPECT_FLOAT_EQ(o->get_angle(), a.out) << a.in;
    }
  }
  o->set_angle(90);
  // NaN and infinity are both refused, so the angle set just before them, 90, must still be there.
  o->set_angle(std::nanf(""));
  o->set_angle(INFINITY);
  EXPECT_EQ(o->get_angle(), 90.0f);  // refused

  // Scale is held between 0.3 and 3: 5 is brought down to 3, 0.1 up to 0.3, and NaN leaves the
  // last value.
  o->set_scale(5);
  EXPECT_EQ(o->get_scale(), 3.0f);
  o->set_scale(0.1f);
  EXPECT_EQ(o->get_scale(), 0.3f);
  o->set_scale(std::nanf(""));
  EXPECT_EQ(o->get_scale(), 0.3f);

  // The integer position follows the float: 2.6 reads as 3, and -0.7 reads as 0, not -1.
  o->set_x(2.6f);
  EXPECT_EQ(o->get_x(), 3);
  o->set_x(-0.7f);
  EXPECT_EQ(o->get_x(), 0);
  o->set_y(1e20f);  // saturates instead of overflowing
  EXPECT_EQ(o->get_y(), INT32_MAX);

  GAME_OBJECT* other = make(*server, FEFX, 0, 0);
  o->set_scale(1);
  o->set_x(100);
  o->set_y(100);
  struct HEADING {
    int x, y, degrees;
  };
  // Headings from (100, 100) in whole degrees, with y growing downward: straight down (100, 200)
  // is +90 and up (100, 0) is -90. (0, 99) lies at about -179.4 degrees and must come back as
  // -179.
  const HEADING headings[] = {{200, 100, 0}, {100, 200, 90}, {0, 100, 180}, {100, 0, -90}, {0, 99, -179}};
  for (const HEADING& h : headings) {
    other->set_x(float(h.x));
    other->set_y(float(h.y));
    EXPECT_EQ(o->heading_to(other), h.degrees) << h.x << "," << h.y;
  }
}

TEST_F(ObjHandlerTest, AFreshServerHandlerHandsOutOddIds)
{
  // A fresh server handler starts at 1 and steps by two, so it only ever hands out odd IDs.
  EXPECT_EQ(make(*server, FSHT, 10, 10)->get_id(), 1);
  EXPECT_EQ(make(*server, FSHT, 10, 10)->get_id(), 3);
  EXPECT_EQ(make(*server, FSHT, 10, 10)->get_id(), 5);
  // Not networked: no ID at all.
  EXPECT_EQ(make(*server, FEFX, 10, 10)->get_id(), -1);
  // Every bound ID names its holder.
  for (int id : {1, 3, 5})
    EXPECT_EQ(server->get_object_by_id(id)->get_id(), id);
  // ID 0 is never handed out, so looking it up finds nothing.
  EXPECT_EQ(server->get_object_by_id(0), nullptr);
}

TEST_F(ObjHandlerTest, CreationFailuresAnswerNullWithTheirLine)
{
  struct CASE {
    uint32_t id;
    int map;
    const char* line;
  };
  // Each failure must log exactly one line. An unknown class and FBRK both report that no class is
  // found. FLCK is found but may not be created, and maps 99 and -2 fall outside the one map.
  const CASE cases[] = {
      {four_cc('N', 'O', 'N', 'E'), 0, "! ERROR: OBJ_HANDLER[SRV] can't find object class for NONE"},
      {FBRK, 0, "! ERROR: OBJ_HANDLER[SRV] can't find object class for FBRK"},
      {FLCK, 0, "! ERROR: OBJ_HANDLER[SRV] not allowed to create object of class FLCK"},
      {FSHT, 99, "! ERROR: OBJ_HANDLER[SRV] create_object(): invalid map index: 99"},
      {FSHT, -2, "! ERROR: OBJ_HANDLER[SRV] create_object(): invalid map index: -2"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.line);
    log.mark();
    EXPECT_EQ(server->create_object(c.id, AUTH, 0, 0, c.map, -1), nullptr);
    EXPECT_EQ(log.since_mark(), std::vector<std::string>{c.line});
  }
  // No failed creation may leave an object on map 0 or take an ID from the pool.
  EXPECT_EQ(server->get_object_count(0), 0);
  EXPECT_EQ(server->get_id_pool().get_count(), 0);
}

TEST_F(ObjHandlerTest, AnObjectWithoutAMapIsInNoListUntilItGetsOne)
{
  // A client object made with map -1 and ID 40 holds its ID, but sits in neither a map list nor
  // the networked list.
  GAME_OBJECT* o = make(*client, FSHT, -1, -1, -1, 40);
  EXPECT_EQ(o->get_id(), 40);
  EXPECT_EQ(client->get_object_count(0), 0);
  EXPECT_EQ(client->first_networked_node(), nullptr);
  // Moving it onto map 0 is what puts it into that map's list and into the networked list.
  ASSERT_TRUE(o->set_position(100, 100, 0));
  EXPECT_EQ(listed(*client, 0), std::vector<GAME_OBJECT*>{o});
  EXPECT_EQ(client->first_networked_node()->get_data(), o);
  // Another map that isn't one of ours: refused, the object stays.
  log.mark();
  EXPECT_FALSE(o->set_position(5, 5, 3));
  EXPECT_EQ(o->get_map(), 0);
  EXPECT_EQ(listed(*client, 0), std::vector<GAME_OBJECT*>{o});
  EXPECT_TRUE(log.has("OBJ_HANDLER[CLI] change_map(): invalid map index: 3"));
  // Deleting the object must also drop ID 40's binding.
  client->delete_object(o);
  EXPECT_EQ(client->get_object_by_id(40), nullptr);
}

TEST_F(ObjHandlerTest, PendingRemovalAnimatesButDoesNotThinkMoveOrDrawAndGoesInTheThirdPass)
{
  GAME_OBJECT* o = make(*server, FSHT, 100, 100);
  GAME_OBJECT* other = make(*server, FSHT, 200, 100);
  FAKE_BEHAVIOUR* b = fake(o);
  int32_t id = o->get_id();
  o->set_vx(5);
  o->request_removal();
  o->request_removal();  // a second request changes nothing
  // Repeated requests do not restart the countdown; two ticks of grace remain.
  EXPECT_EQ(o->get_removal_countdown(), 2);

  // In the first pass the doomed object is animated only: despite vx 5 its x stays 100, and
  // neither think nor draw reaches it. Meanwhile the other object thinks and draws as usual.
  server->update();
  server->draw(0, 0, 800, 600, 0, 0, 0, false);
  EXPECT_EQ(server->get_object_by_id(id), o);
  EXPECT_EQ(b->animated, 1);
  EXPECT_EQ(b->thought, 0);
  EXPECT_EQ(b->drawn, 0);
  EXPECT_EQ(o->get_x(), 100);
  EXPECT_EQ(fake(other)->thought, 1);
  EXPECT_EQ(fake(other)->drawn, 1);

  server->update();
  EXPECT_EQ(server->get_object_by_id(id), o);
  EXPECT_EQ(b->animated, 2);
  // The third update is the pass that deletes it and takes it out of the map list.
  server->update();
  EXPECT_EQ(server->get_object_by_id(id), nullptr);
  EXPECT_EQ(listed(*server, 0), std::vector<GAME_OBJECT*>{other});
}

TEST_F(ObjHandlerTest, ObjectsMadeDuringTheWalkWaitForTheNextTick)
{
  GAME_OBJECT* first = make(*server, FSHT, 100, 100);
  server->update();
  GAME_OBJECT* second = make(*server, FSHT, 150, 100);
  // Objects join at the head of the list. second was made after the first update, so it has
  // thought once while first has thought twice.
  EXPECT_EQ(listed(*server, 0), (std::vector<GAME_OBJECT*>{second, first}));
  server->update();
  EXPECT_EQ(fake(first)->thought, 2);
  EXPECT_EQ(fake(second)->thought, 1);
}

TEST_F(ObjHandlerTest, RemovingAMapRenumbersTheObjectsAfterItAndTheirCells)
{
  // Three maps, each with a rock pair at y 240 and x 240 and 340. 3 maps × (4 + 2) cell listings
  // gives 18.
  use_maps({open_rows(20, 20), open_rows(20, 20), open_rows(20, 20)});
  std::vector<GAME_OBJECT*> rocks;
  for (int m = 0; m < 3; ++m)
    for (int i = 0; i < 2; ++i)
      rocks.push_back(make(*server, FROK, 240 + 100 * i, 240, m));
  // The first of each pair lies on a cell corner (four cells), the second
  // across one cell edge (two).
  EXPECT_EQ(cell_listings(*server).size(), 3u * 6);

  // The level's tile map goes first, then the handler's. The objects of old maps 1 and 2 must then
  // report maps 0 and 1, and cell_listings checks the map number in their cells.
  level.tiles->remove_map(0);
  server->remove_map(0);
  ASSERT_EQ(server->get_map_count(), 2);
  EXPECT_EQ(rocks[4]->get_map(), 1);
  EXPECT_EQ(rocks[5]->get_map(), 1);
  // Two maps left, each with six listings: 12.
  EXPECT_EQ(cell_listings(*server).size(), 2u * 6);

  server->delete_object(rocks[4]);
  std::multiset<GAME_OBJECT*> left = cell_listings(*server);
  EXPECT_EQ(left.count(rocks[4]), 0u);
  // rocks[4] is the first of its pair, lying on a cell corner, so deleting it removes four
  // listings: 12 - 4 = 8.
  EXPECT_EQ(left.size(), 2u * 6 - 4);

  // clear must leave no maps, no bound IDs and an empty networked list.
  server->clear();
  EXPECT_EQ(server->get_map_count(), 0);
  EXPECT_EQ(server->get_id_pool().get_count(), 0);
  EXPECT_EQ(server->first_networked_node(), nullptr);
}

TEST_F(ObjHandlerTest, LookupsByPointIndexAndMap)
{
  // The two boxes overlap; (120, 120) lies in both, and (140, 140) only in b's.
  GAME_OBJECT* a = make(*server, FROK, 100, 100);
  GAME_OBJECT* b = make(*server, FROK, 110, 110);
  // Both hold (120, 120): the oldest answers.
  EXPECT_EQ(server->get_object(120, 120, 0), a);
  EXPECT_EQ(server->get_object(140, 140, 0), b);
  // Strictly inside: the box's edge is not.
  EXPECT_EQ(server->get_object(100, 120, 0), nullptr);
  // By index the list runs newest first: index 0 is b, 1 is a, and 2 is past the end.
  EXPECT_EQ(server->get_object(0, 0), b);
  EXPECT_EQ(server->get_object(1, 0), a);
  EXPECT_EQ(server->get_object(2, 0), nullptr);

  log.mark();
  // Each bad map index below yields null and one warning. remove_map's warning is the only one
  // without the method's name.
  EXPECT_EQ(server->get_object(120, 120, 5), nullptr);
  EXPECT_EQ(server->get_object(0, -1), nullptr);
  EXPECT_EQ(server->get_object_count(7), 0);
  EXPECT_EQ(server->first_object_node(-1), nullptr);
  server->remove_map(4);
  EXPECT_EQ(log.since_mark(), (std::vector<std::string>{
                                  "! WARNING: OBJ_HANDLER[SRV] get_object(): invalid map index: 5",
                                  "! WARNING: OBJ_HANDLER[SRV] get_object(): invalid map index: -1",
                                  "! WARNING: OBJ_HANDLER[SRV] get_object_count(): invalid map index: 7",
                                  "! WARNING: OBJ_HANDLER[SRV] invalid map index: 4",
                              }));
}

TEST_F(ObjHandlerTest, TakingOverAnIdLeavesNoStaleHolder)
{
  GAME_OBJECT* a = make(*server, FSHT, 0, 0);
  GAME_OBJECT* b = make(*server, FSHT, 0, 0);
  // Taking an ID already bound succeeds with a log line, and a's ID becomes -1.
  ASSERT_TRUE(server->assign_id(b, a->get_id()));
  EXPECT_TRUE(log.has("OBJ_HANDLER[SRV]:assign_id: id already in use: 1"));
  EXPECT_EQ(server->get_object_by_id(1), b);
  EXPECT_EQ(a->get_id(), -1);
  server->delete_object(a);  // must not free b's ID
  EXPECT_EQ(server->get_object_by_id(1), b);
  // 65536 is refused, and b is left with no ID at all rather than keeping 1.
  EXPECT_FALSE(server->assign_id(b, 65536));
  EXPECT_EQ(b->get_id(), -1);
}

TEST_F(ObjHandlerTest, DestroyedNoticeReachesTheServer)
{
  GAME_OBJECT* ship = make(*server, FSHP, 0, 0);
  GAME_OBJECT* shot = make(*server, FSHT, 0, 0);
  // The server's link must record exactly the (ship, shot) pair passed in.
  ship->destroyed(shot);
  ASSERT_EQ(server_link.destroyed.size(), 1u);
  EXPECT_EQ(server_link.destroyed[0], std::make_pair(ship, shot));
  // A client's handler has no server: nothing happens.
  make(*client, FSHP, 0, 0, 0, 9)->destroyed(nullptr);
  EXPECT_EQ(server_link.destroyed.size(), 1u);
}

// --- positional sound ---

#include "base/sound_control.h"
#include "base/sound_fake_layer.h"
#include "base/system.h"

TEST_F(ObjHandlerTest, SoundsFadeWithTheDistanceToTheLocalView)
{
  FAKE_SOUND_LAYER layer;
  // The global sound_control is replaced with one over a fake layer that records calls. It is
  // deleted and set back to null at the end so no other test sees it.
  sound_control = new SOUND_CONTROL(layer);
  sound_control->init(false);
  DYN_SAMPLE* laser = sound_control->request_dynamic_sample("laser.wav");
  ASSERT_NE(laser, nullptr);
  client_link.player.view_x = 100;
  client_link.player.view_y = 50;

  struct CASE {
    int x, y;
    const char* played;  // "" for nothing
  };
  // Distance runs from the view point (100, 50) to the object, and the expected volumes fit 255 ×
  // (1 − d / 1600). At d 800 that is 127.5, played as 127. At (1060, 1330), dx 960 and dy 1280
  // give d = 1600. x 1701 is 1601 away, just outside.
  const CASE cases[] = {
      {100, 50, "play laser.wav 255 sfx 255"},
      {900, 50, "play laser.wav 127 sfx 255"},   // 800 pixels: half
      {100, 1650, "play laser.wav 0 sfx 255"},   // exactly 1600: at 0, still played
      {1060, 1330, "play laser.wav 0 sfx 255"},  // 960, 1280: 1600 again
      {1701, 50, ""},                            // farther: nothing
  };
  // Each case makes a new client object, so IDs count up from 50 to keep every one distinct.
  int id = 50;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    GAME_OBJECT* o = make(*client, FSHT, c.x, c.y, 0, id++);
    // Earlier calls are cleared so only this case's play is compared, read after update has passed
    // it to the layer.
    layer.calls.clear();
    o->play_sound(laser, 255);
    sound_control->update();
    std::vector<std::string> plays = layer.calls_of("play ");
    EXPECT_EQ(plays, *c.played ? std::vector<std::string>{c.played} : std::vector<std::string>{});
  }
  // The server's handler has no listener.
  layer.calls.clear();
  make(*server, FSHT, 100, 50)->play_sound(laser, 255);
  sound_control->update();
  EXPECT_TRUE(layer.calls_of("play ").empty());

  delete sound_control;
  sound_control = nullptr;
}
