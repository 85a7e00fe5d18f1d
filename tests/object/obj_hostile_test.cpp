/*
 * Feeds malformed bytes to each decoder of outside data: saved states, load blocks, physics
 * updates, replicated variable blocks, event bundles, replication and spawn records. SetUp
 * installs two maps, makes a server ship moving at vx 1.5 and replicates it to the client as copy.
 * It keeps the record bytes for mutation and builds a separate handler, fresh, on the same level
 * for load tests. TearDown drops fresh and clears the log limiter's clock before the base
 * teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/log_limiter.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"
#include "platform/byte_io.h"

namespace {

using BYTES = std::vector<uint8_t>;

// Every rate-limited line passes: the clock jumps a second per look.
uint32_t jumping_now = 0;
uint32_t jumping_clock()
{
  // The counter is global and never reset, so it keeps rising across tests; only the 1000 step
  // between calls matters.
  return jumping_now += 1000;
}

// Malformed input for every reader of outside bytes: each is refused (or the
// bad part skipped) with a log line, reads nothing outside what it was
// given, and leaves the handlers whole.
class ObjHostileTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    // Set before any object is made so that no rate-limited line during setup or the tests is held
    // back.
    log_limiter_set_clock(jumping_clock);
    use_maps({open_rows(40, 20), open_rows(40, 20)});
    ship = make(*server, FSHP, 300, 200);
    ship->set_vx(1.5f);
    copy = announce(ship);
    // fresh starts with no maps, so ObjectBlocks can check that a refused load leaves it at zero
    // maps.
    fresh.reset(new OBJ_HANDLER(true, "LVL"));
    fresh->set_level(&level);
  }
  void TearDown() override
  {
    fresh.reset();
    log_limiter_set_clock(nullptr);
    OBJECT_TEST::TearDown();
  }
  GAME_OBJECT* announce(GAME_OBJECT* object)
  {
    int32_t length = 0;
    // The record stays in the replication member, so ReplicationRecords can cut and patch the very
    // bytes that made copy.
    server->make_replication(replication, &length, object);
    replication_length = length;
    EXPECT_TRUE(client->replicate(replication, length));
    return client->get_object_by_id(object->get_id());
  }
  BYTES state_of(GAME_OBJECT* o)
  {
    // A saved state is 35 bytes. The tests patch it at byte 0 (version), bytes 1 to 4 (ID, i32), 5
    // (x, f32), 21 (angle, f32) and 33 (map).
    BYTES state(35);
    int32_t len = 0;
    o->write_state(state.data(), 35, &len);
    return state;
  }
  static BYTES with_i32(BYTES b, size_t at, int32_t v)
  {
    // b is taken by value, so only the returned copy carries the patched four bytes.
    BYTE_WRITER(b.data() + at, 4).i32(v);
    return b;
  }
  static BYTES with_f32(BYTES b, size_t at, float v)
  {
    BYTE_WRITER(b.data() + at, 4).f32(v);
    return b;
  }
  static BYTES objects_block(uint32_t maps, uint32_t count, const std::vector<BYTES>& states)
  {
    // Layout is a u32 map count, a u32 object count, then for each state the FSHP tag, its u32
    // size and the bytes. The count is not tied to states.size(), so the tests can claim more
    // objects than follow.
    BYTES block;
    BYTE_WRITER out(block);
    out.u32(maps);
    out.u32(count);
    for (const BYTES& s : states) {
      out.u32(FSHP);
      out.u32(uint32_t(s.size()));
      out.bytes(s.data(), s.size());
    }
    return block;
  }
  // Runs the decoder; expects its answer and a line holding text.
  void expect_refused(const std::string& what, const std::function<bool()>& decode, const std::string& text,
                      bool answer = false)
  {
    SCOPED_TRACE(what);
    log.mark();
    // answer defaults to false, the expected result of a refusal.
    EXPECT_EQ(decode(), answer);
    EXPECT_TRUE(log.has(text)) << "no line with \"" << text << "\"";
  }

  GAME_OBJECT* ship = nullptr;
  GAME_OBJECT* copy = nullptr;
  uint8_t replication[REPLICATION_BUFFER_SIZE];
  int32_t replication_length = 0;
  std::unique_ptr<OBJ_HANDLER> fresh;
};

}  // namespace

TEST_F(ObjHostileTest, SavedStates)
{
  const BYTES good = state_of(ship);
  // Made on map -1 so it sits in no list while its reads fail.
  GAME_OBJECT* target = make(*server, FSHP, 0, 0, -1);
  const std::string bad = "invalid object data in file";
  // Every strict prefix, from 0 to 34 bytes, must be refused.
  for (size_t n = 0; n < good.size(); ++n)
    expect_refused("cut to " + std::to_string(n), [&] { return target->read_state(good.data(), int32_t(n)); }, bad);
  BYTES longer = good;
  longer.push_back(0);
  // One byte too many is refused too, and the log line carries the length 36.
  expect_refused("a byte too many", [&] { return target->read_state(longer.data(), 36); }, bad + ": 36");
  BYTES on_map_99 = good;
  on_map_99[33] = 99;
  expect_refused("map 99", [&] { return target->read_state(on_map_99.data(), 35); }, bad + ": 99");
  BYTES nan_angle = with_f32(good, 21, std::numeric_limits<float>::quiet_NaN());
  expect_refused("a NaN angle", [&] { return target->read_state(nan_angle.data(), 35); }, bad + ": 21");
  BYTES inf_x = with_f32(good, 5, std::numeric_limits<float>::infinity());
  expect_refused("an endless x", [&] { return target->read_state(inf_x.data(), 35); }, bad + ": 5");
  BYTES huge_id = with_i32(good, 1, 2147483647);
  expect_refused("ID 2^31-1", [&] { return target->read_state(huge_id.data(), 35); }, bad + ": 2147483647");
  BYTES version = good;
  version[0] = 2;
  expect_refused("version 2", [&] { return target->read_state(version.data(), 35); }, bad + ": 2");
  // The failed reads leave the target marked removed.
  EXPECT_TRUE(target->is_removed());
  server->delete_object(target);  // in no list: the handler wouldn't find it
}

TEST_F(ObjHostileTest, ObjectBlocks)
{
  const BYTES state = state_of(ship);
  const BYTES good = objects_block(2, 1, {state});
  const std::string short_block = "load: invalid object block";
  // Every prefix: the counts or the object run past the end.
  for (size_t n = 0; n < good.size(); ++n) {
    OBJ_HANDLER h(true, "CUT");
    h.set_level(&level);
    SCOPED_TRACE(n);
    log.mark();
    EXPECT_FALSE(h.load(good.data(), int32_t(n)));
    EXPECT_FALSE(log.since_mark().empty());
  }
  expect_refused("n beyond the rest", [&] {
    // A count of 1000 with one object present is refused as a whole, before anything is made.
    BYTES b = objects_block(2, 1000, {state});
    return fresh->load(b.data(), int32_t(b.size()));
  }, short_block);
  EXPECT_EQ(fresh->get_map_count(), 0);

  // Objects that fail are dropped; the load goes on.
  BYTES on_map_99 = state;
  on_map_99[33] = 99;
  BYTES huge_id = with_i32(state, 1, 2147483647);
  BYTES wrong_size = state;
  wrong_size.push_back(0);
  // Four objects: map 99, the largest ID, and a 36-byte state that the block declares as 36, each
  // dropped with its own line; then one good state. The trailing byte is only logged, and the load
  // still succeeds with the one object.
  BYTES mixed = objects_block(2, 4, {on_map_99, huge_id, wrong_size, state});
  mixed.push_back(0xAA);  // trailing
  log.mark();
  ASSERT_TRUE(fresh->load(mixed.data(), int32_t(mixed.size())));
  EXPECT_TRUE(log.has("invalid object data in file: 99"));
  EXPECT_TRUE(log.has("invalid object data in file: 2147483647"));
  EXPECT_TRUE(log.has("load: invalid size information: FAKE_SHIP"));
  EXPECT_TRUE(log.has("load: 1 bytes after the last object ignored"));
  EXPECT_EQ(fresh->get_object_count(0), 1);
  EXPECT_EQ(fresh->get_id_pool().get_count(), 1);  // the dropped ones hold no ID
}

TEST_F(ObjHostileTest, PhysicsUpdates)
{
  uint8_t full[PHYSICS_UPDATE_MAX];
  int16_t len = 0;
  // Writes the ship's update under mask 0x1F7F, giving the full-length record that the cuts below
  // are taken from.
  ASSERT_TRUE(ship->write_physics(full, &len, PHYSICS_UPDATE_MAX, 0x1F7F));
  const std::string bad = "does not match its mask";
  for (int16_t n = 0; n < len; ++n)
    expect_refused("cut to " + std::to_string(n), [&] { return copy->read_physics(0, full, n); }, "physics update of");
  BYTES longer(full, full + len);
  longer.push_back(0);
  expect_refused("a byte too many", [&] { return copy->read_physics(0, longer.data(), len + 1); }, bad);
  // Four bytes that the log reports as naming map 99, and below, map -1; neither may move the copy
  // off map 0.
  BYTES map_99 = {0x10, 0x00, 99, 0};
  expect_refused("map 99", [&] { return copy->read_physics(0, map_99.data(), 4); }, "physics update names map 99");
  BYTES map_minus = {0x10, 0x00, 0xFF, 0xFF};
  expect_refused("map -1", [&] { return copy->read_physics(0, map_minus.data(), 4); }, "names map -1");
  EXPECT_EQ(copy->get_map(), 0);
  // Scale 0 is clamped, not taken.
  BYTES scale_0 = {0x04, 0x00, 0x00, 0x00};
  // This update reads a scale of 0 and succeeds, but the scale is raised to the 0.3 floor.
  EXPECT_TRUE(copy->read_physics(0, scale_0.data(), 4));
  EXPECT_EQ(copy->get_scale(), 0.3f);
}

TEST_F(ObjHostileTest, ReplicatedBlocks)
{
  fake(ship)->score = 5;
  uint8_t buf[64];
  uint16_t len = 0;
  ASSERT_TRUE(ship->write_replicated(buf, &len, 64, 0, 0x1D));  // all but the owner's
  // 13 bytes: the 4-byte mask, then variables of 4, 1 and 4 bytes.
  ASSERT_EQ(len, 4 + 4 + 1 + 4);
  for (uint16_t n = 0; n < len; ++n)
    expect_refused("cut to " + std::to_string(n), [&] { return copy->read_replicated(buf, n); }, "cut short");
  // buf has 64 bytes, so the extra byte read at len lies inside it.
  buf[len] = 0;
  expect_refused("a byte too many", [&] { return copy->read_replicated(buf, len + 1); }, "1 bytes left over");
  BYTES empty_slots = {0x01, 0, 0, 0x80, 9, 0, 0, 0};  // slot 31 holds nothing here
  expect_refused("a mask naming empty slots", [&] { return copy->read_replicated(empty_slots.data(), 8); },
                 "no variable in slot 31");
  EXPECT_EQ(fake(copy)->score, 9);  // the slot that exists was read
}

TEST_F(ObjHostileTest, EventBundles)
{
  struct CASE {
    const char* what;
    BYTES bundle;
    const char* line;
  };
  const CASE cases[] = {
      {"a 1-byte event record", {0xFF, 1, 0, 5}, "event of 1 bytes too short"},
      {"a damage event without its attacker", {0xFF, 4, 0, 0, 0, 5, 0}, "event of 4 bytes too short"},
      {"a collision event cut short", {0xFF, 3, 0, 1, 0, 7}, "event of 3 bytes too short"},
      {"a bundle cut short", {0xFF, 8, 0, 0, 0, 5}, "PACKET_MERGER: invalid data at 0"},
      {"garbage after the entries", {0xFF, 2, 0, 200, 0, 0x13}, "PACKET_MERGER: invalid data at 5"},
  };
  for (const CASE& c : cases) {
    // net_event_receive gives no result, so the lambda answers false to match expect_refused's
    // default and only the log line is checked.
    expect_refused(c.what, [&] {
      copy->net_event_receive(c.bundle.data(), int32_t(c.bundle.size()));
      return false;
    }, c.line);
  }
  EXPECT_TRUE(fake(copy)->damage.empty());
  EXPECT_TRUE(fake(copy)->hits.empty());
  EXPECT_EQ(fake(copy)->class_events.size(), 1u);  // the one whole event before the garbage
}

TEST_F(ObjHostileTest, ReplicationRecords)
{
  const BYTES good(replication, replication + replication_length);
  // 23 bytes: the record patches the class at byte 1 and the ID at byte 9, and its spawn part
  // starts at byte 13.
  ASSERT_EQ(good.size(), 23u);
  for (size_t n = 0; n < good.size(); ++n)
    expect_refused("cut to " + std::to_string(n), [&] { return client->replicate(good.data(), int32_t(n)); },
                   "cut short");
  BYTES map_99 = good;
  map_99[13 + 6] = 99;
  // The log names the patched ID 50 alongside the map 99 written into the spawn part.
  map_99[9] = 50;
  expect_refused("map 99", [&] { return client->replicate(map_99.data(), 23); }, "invalid object 50 on map 99");
  BYTES huge_id = with_i32(good, 9, 2147483647);
  expect_refused("ID 2^31-1", [&] { return client->replicate(huge_id.data(), 23); }, "invalid object 2147483647");
  BYTES negative_id = with_i32(good, 9, -5);
  expect_refused("ID -5", [&] { return client->replicate(negative_id.data(), 23); }, "invalid object -5");
  BYTES not_networked = with_i32(good, 9, 60);
  // A fresh ID, 60 and 61, keeps each case from matching the copy already bound.
  BYTE_WRITER(not_networked.data() + 1, 4).u32(FEFX);
  expect_refused("a class that is never announced", [&] { return client->replicate(not_networked.data(), 23); },
                 "class FAKE_FX is not networked");
  BYTES unknown = with_i32(good, 9, 61);
  BYTE_WRITER(unknown.data() + 1, 4).u32(four_cc('?', '?', '?', '?'));
  expect_refused("an unknown class", [&] { return client->replicate(unknown.data(), 23); },
                 "replicate: can't find object class for ????");
  // After every refusal the client still holds only the one copy on map 0 and one bound ID.
  EXPECT_EQ(client->get_object_count(0), 1);
  EXPECT_EQ(client->get_object_count(1), 0);
  EXPECT_EQ(client->get_id_pool().get_count(), 1);

  GAME_OBJECT* loose = make(*client, FSHP, 0, 0, -1, 70);
  // The spawn part is the last 10 bytes from offset 13; passing 9 of them must be refused.
  expect_refused("a spawn record cut short", [&] { return loose->load_spawn(good.data() + 13, 9); }, "cut short");
  client->delete_object(loose);
}
