#include <gtest/gtest.h>

#include <vector>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "object_fixture.h"

namespace {

using BYTES = std::vector<uint8_t>;

// A server object and its client copy, the records carried by hand.
class ObjReplicationTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    use_maps({open_rows(40, 20), open_rows(40, 20)});
  }

  // The client's copy of a server object, made from its replication record.
  GAME_OBJECT* announce(GAME_OBJECT* object)
  {
    uint8_t buffer[REPLICATION_BUFFER_SIZE];
    int32_t length = 0;
    EXPECT_EQ(server->make_replication(buffer, &length, object), object);
    EXPECT_TRUE(client->replicate(buffer, length));
    return client->get_object_by_id(object->get_id());
  }
  // The object's queued events as one bundle; empty when none.
  BYTES bundle_of(GAME_OBJECT* object, int16_t max = 507)
  {
    uint8_t buf[600];
    uint16_t len = 0;
    if (!object->net_event_makepacket(buf, &len, max))
      return {};
    return BYTES(buf, buf + len);
  }
  BYTES replicated_block(GAME_OBJECT* object, int16_t player, uint32_t mask, int16_t max = 507)
  {
    uint8_t buf[600];
    uint16_t len = 0;
    object->write_replicated(buf, &len, max, player, mask);
    return BYTES(buf, buf + len);
  }
};

}  // namespace

TEST_F(ObjReplicationTest, AnnouncedObjectsAreMadeOnceOnTheirMap)
{
  GAME_OBJECT* ship = make(*server, FSHP, 300, 200, 1);
  GAME_OBJECT* shot = make(*server, FSHT, 340, 210, 1);
  shot->set_creator(ship);

  // The server walks its new objects.
  std::vector<int32_t> announced;
  uint8_t buffer[REPLICATION_BUFFER_SIZE];
  for (bool more = server->first_new_object(); more; more = server->next_new_object()) {
    int32_t length = 0;
    GAME_OBJECT* o = server->make_replication(buffer, &length);
    ASSERT_NE(o, nullptr);
    announced.push_back(o->get_id());
    ASSERT_TRUE(client->replicate(buffer, length));
  }
  EXPECT_EQ(announced, (std::vector<int32_t>{ship->get_id(), shot->get_id()}));

  GAME_OBJECT* ship_copy = client->get_object_by_id(ship->get_id());
  GAME_OBJECT* shot_copy = client->get_object_by_id(shot->get_id());
  ASSERT_NE(ship_copy, nullptr);
  ASSERT_NE(shot_copy, nullptr);
  EXPECT_EQ(client->get_object_count(1), 2);
  EXPECT_EQ(shot_copy->get_map(), 1);
  EXPECT_EQ(shot_copy->get_x(), 340);
  EXPECT_EQ(shot_copy->get_creator(), ship_copy);
  EXPECT_NE(ship_copy->get_target(), nullptr);  // a copy keeps what it receives

  // A repeat makes nothing.
  announce(ship);
  EXPECT_EQ(client->get_object_count(1), 2);

  // A new object whose removal is pending is not announced.
  server->clear_new_objects();
  GAME_OBJECT* doomed = make(*server, FSHT, 0, 0, 0);
  doomed->request_removal();
  ASSERT_TRUE(server->first_new_object());
  int32_t length = -1;
  EXPECT_EQ(server->make_replication(buffer, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(BYTES(buffer + 9, buffer + 13), (BYTES{0xFF, 0xFF, 0xFF, 0xFF}));

  // New objects taken out of the handler without being deleted (the
  // editor's cut, its copy) leave the list too, the one under the cursor
  // included: the holder may delete them before the next walk.
  server->clear_new_objects();
  GAME_OBJECT* cut = make(*server, FSHP, 10, 10, 0);
  GAME_OBJECT* kept = make(*server, FSHP, 20, 10, 0);
  GAME_OBJECT* under_cursor = make(*server, FSHP, 30, 10, 0);
  server->remove_object(cut, false);
  delete cut;
  ASSERT_TRUE(server->first_new_object());
  ASSERT_TRUE(server->next_new_object());
  server->remove_object(under_cursor, false);
  delete under_cursor;
  EXPECT_EQ(server->make_replication(buffer, &length), nullptr);
  std::vector<GAME_OBJECT*> left;
  for (bool more = server->first_new_object(); more; more = server->next_new_object())
    left.push_back(server->make_replication(buffer, &length));
  EXPECT_EQ(left, (std::vector<GAME_OBJECT*>{kept}));
}

TEST_F(ObjReplicationTest, PhysicsUpdatesMoveTheCopy)
{
  GAME_OBJECT* stream = make(*server, FSTR, 100, 100);
  GAME_OBJECT* once = make(*server, FONC, 100, 100);
  GAME_OBJECT* stream_copy = announce(stream);
  GAME_OBJECT* once_copy = announce(once);
  ASSERT_NE(stream_copy, nullptr);
  ASSERT_NE(once_copy, nullptr);
  stream->set_x(500);
  stream->set_vx(2.5f);
  once->set_x(600);

  uint8_t buf[PHYSICS_UPDATE_MAX];
  int16_t len = 0;
  // A streamed object's update goes to the received state and is followed
  // by smoothing.
  ASSERT_TRUE(stream->write_physics(buf, &len, PHYSICS_UPDATE_MAX, stream->get_update_mask(0, 100)));
  ASSERT_TRUE(stream_copy->read_physics(3, buf, len));
  EXPECT_EQ(stream_copy->get_target()->ix, 500);
  EXPECT_FLOAT_EQ(stream_copy->get_target()->vx, 2.5f);
  EXPECT_EQ(stream_copy->get_x(), 100);
  // Any other object takes it directly.
  uint16_t mask = once->get_update_mask(0, 100);
  EXPECT_EQ(mask, PHYS_ONCE);
  ASSERT_TRUE(once->write_physics(buf, &len, PHYSICS_UPDATE_MAX, mask));
  ASSERT_TRUE(once_copy->read_physics(0, buf, len));
  EXPECT_EQ(once_copy->get_x(), 600);

  // Sent once: after the player's first update, no more.
  once->set_last_update(0, 40);
  EXPECT_EQ(once->get_update_mask(0, 100), 0);
  EXPECT_EQ(once->get_update_mask(1, 100), PHYS_ONCE);
  // Streamed: near and far; never to the owner, who moves it itself.
  EXPECT_EQ(stream->get_update_mask(0, 499), PHYS_STREAM_NEAR);
  EXPECT_EQ(stream->get_update_mask(0, 500), PHYS_STREAM_FAR);
  PLAYER_INFO owner;
  owner.slot = 3;
  stream->set_owner(&owner);
  EXPECT_EQ(stream->get_update_mask(3, 10), 0);
  EXPECT_EQ(make(*server, FEFX, 0, 0)->get_update_mask(0, 10), 0);
}

TEST_F(ObjReplicationTest, ABundledDamageEventHitsTheCopyOnce)
{
  GAME_OBJECT* ship = make(*server, FSHP, 100, 100);
  GAME_OBJECT* gunner = make(*server, FSHP, 400, 100);
  GAME_OBJECT* shot = make(*server, FSHT, 120, 100);
  shot->set_creator(gunner);
  GAME_OBJECT* ship_copy = announce(ship);
  GAME_OBJECT* gunner_copy = announce(gunner);

  ship->take_damage(shot, 5);
  ship->take_damage(shot, 0);     // nothing to tell
  ship->take_damage(nullptr, 2);  // no attacker: ID 0
  EXPECT_EQ(fake(ship)->damage.size(), 3u);
  BYTES bundle = bundle_of(ship);
  EXPECT_EQ(bundle, (BYTES{0xFF, 8, 0, 0, 0, 5, 0, uint8_t(gunner->get_id()), 0, 0, 0,  //
                           0xFF, 8, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(bundle_of(ship).empty());  // sent: the queue is empty

  ship_copy->net_event_receive(bundle.data(), int32_t(bundle.size()));
  FAKE_BEHAVIOUR* b = fake(ship_copy);
  ASSERT_EQ(b->damage.size(), 2u);
  EXPECT_EQ(b->damage[0].attacker, gunner_copy);
  EXPECT_EQ(b->damage[0].damage, 5);
  EXPECT_EQ(b->damage[1].attacker, nullptr);
  // A copy tells nobody.
  EXPECT_TRUE(bundle_of(ship_copy).empty());

  // On the server's own copy the same events do nothing.
  ship->net_event_receive(bundle.data(), int32_t(bundle.size()));
  EXPECT_EQ(fake(ship)->damage.size(), 3u);
}

TEST_F(ObjReplicationTest, ACollisionEventArrivesAsNotAuthoritative)
{
  GAME_OBJECT* a = make(*server, FROK, 100, 100);
  GAME_OBJECT* b = make(*server, FROK, 110, 100);
  GAME_OBJECT* a_copy = announce(a);
  GAME_OBJECT* b_copy = announce(b);
  a->set_vx(1);
  server->update();  // a touches b; b, standing still, touches a
  ASSERT_EQ(fake(a)->hits.size(), 1u);
  EXPECT_FALSE(fake(a)->hits[0].not_auth);

  BYTES bundle = bundle_of(a);
  a_copy->net_event_receive(bundle.data(), int32_t(bundle.size()));
  ASSERT_EQ(fake(a_copy)->hits.size(), 1u);
  EXPECT_EQ(fake(a_copy)->hits[0].other, b_copy);
  EXPECT_EQ(fake(a_copy)->hits[0].bits, 3u);
  EXPECT_TRUE(fake(a_copy)->hits[0].not_auth);

  // An event naming an object this client doesn't know is skipped.
  BYTES unknown = {0xFF, 6, 0, 1, 0, 0x39, 0x30, 0, 0};
  a_copy->net_event_receive(unknown.data(), int32_t(unknown.size()));
  EXPECT_EQ(fake(a_copy)->hits.size(), 1u);
}

TEST_F(ObjReplicationTest, VariablesGoWhenChangedOnceOrOnlyToTheOwner)
{
  PLAYER_INFO owner;
  owner.slot = 2;
  GAME_OBJECT* ship = make(*server, FSHP, 100, 100);
  ship->set_owner(&owner);
  ship->set_hit_points(40);
  FAKE_BEHAVIOUR* s = fake(ship);
  s->score = 7;
  s->secret = 300;
  s->badge = 9;

  // Everything goes once after registration; the secret only to its owner.
  uint32_t mask = ship->get_replication_mask();
  EXPECT_EQ(mask, 0xFu);
  BYTES to_owner = replicated_block(ship, 2, mask);
  BYTES to_other = replicated_block(ship, 5, mask);
  ship->store_replicated(mask);
  EXPECT_EQ(to_owner, (BYTES{0x0F, 0, 0, 0, 7, 0, 0, 0, 0x2C, 0x01, 9, 40, 0, 0, 0}));
  EXPECT_EQ(to_other, (BYTES{0x0D, 0, 0, 0, 7, 0, 0, 0, 9, 40, 0, 0, 0}));

  GAME_OBJECT* copy = announce(ship);
  GAME_OBJECT* other_copy = make(*client, FSHP, 0, 0, 0, 99);
  ASSERT_TRUE(copy->read_replicated(to_owner.data(), int32_t(to_owner.size())));
  ASSERT_TRUE(other_copy->read_replicated(to_other.data(), int32_t(to_other.size())));
  EXPECT_EQ(fake(copy)->secret, 300);
  EXPECT_EQ(fake(other_copy)->secret, 0);
  EXPECT_EQ(fake(other_copy)->badge, 9);
  EXPECT_EQ(other_copy->get_hit_points(), 40);

  // Nothing changed: nothing goes.
  EXPECT_EQ(ship->get_replication_mask(), 0u);
  // Changed: the plain and owner-only variables go again, the once-only never.
  s->score = 8;
  s->secret = 301;
  s->badge = 10;
  ship->set_hit_points(1);
  mask = ship->get_replication_mask();
  EXPECT_EQ(mask, 0x3u);
  EXPECT_EQ(replicated_block(ship, 5, mask), (BYTES{0x01, 0, 0, 0, 8, 0, 0, 0}));
  ship->store_replicated(mask);
  EXPECT_EQ(ship->get_replication_mask(), 0u);
}

TEST_F(ObjReplicationTest, WhatDoesNotFitIsLeftOutOfTheMaskAndGoesNextTime)
{
  GAME_OBJECT* ship = make(*server, FSHP, 100, 100);
  fake(ship)->score = 1;
  uint32_t mask = ship->get_replication_mask();
  // Not the owner's: no secret. 4 (mask) + 4 (score) + 1 (badge) = 9 < 10;
  // the hit points (4) are not below 10.
  BYTES block = replicated_block(ship, 0, mask, 10);
  EXPECT_EQ(block, (BYTES{0x05, 0, 0, 0, 1, 0, 0, 0, 0}));
  ship->store_replicated(mask);
  EXPECT_EQ(ship->get_replication_mask(), 0x8u);  // the hit points wait
  EXPECT_EQ(ship->get_replication_mask(), 0u);

  // Too small for any: nothing written but the empty mask.
  fake(ship)->score = 2;
  EXPECT_EQ(replicated_block(ship, 0, ship->get_replication_mask(), 6), (BYTES{0, 0, 0, 0}));
  EXPECT_EQ(ship->get_replication_mask(), 0x1u);
}

TEST_F(ObjReplicationTest, EventsBundleInQueueOrder)
{
  GAME_OBJECT* ship = make(*server, FSHP, 100, 100);
  EXPECT_TRUE(bundle_of(ship).empty());
  uint8_t a[] = {1, 2, 3}, b[] = {4};
  ship->net_event_send(200, a, 3);
  ship->net_event_send(201, b, 1);
  ship->net_event_send(202, nullptr, 5);  // no data: only the type
  BYTES bundle = bundle_of(ship);
  EXPECT_EQ(bundle, (BYTES{0xFF, 5, 0, 200, 0, 1, 2, 3, 0xFF, 3, 0, 201, 0, 4, 0xFF, 2, 0, 202, 0}));

  GAME_OBJECT* copy = announce(ship);
  copy->net_event_receive(bundle.data(), int32_t(bundle.size()));
  EXPECT_EQ(fake(copy)->class_events,
            (std::vector<BYTES>{{200, 0, 1, 2, 3}, {201, 0, 4}, {202, 0}}));
}

TEST_F(ObjReplicationTest, AnEventTooLargeForAnyBundleIsDroppedNotKept)
{
  GAME_OBJECT* ship = make(*server, FSHP, 100, 100);
  std::vector<uint8_t> big(600, 1);
  ship->net_event_send(130, big.data(), int16_t(big.size()));
  ship->net_event_send(131, nullptr, 0);
  EXPECT_TRUE(bundle_of(ship).empty());
  EXPECT_TRUE(log.has("! WARNING: GAME_OBJECT::net_event_makepacket(): too many events, not sending"));
  EXPECT_EQ(bundle_of(ship), (BYTES{0xFF, 2, 0, 131, 0}));
}
