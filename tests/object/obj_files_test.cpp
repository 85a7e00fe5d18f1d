/*
 * Tests that the fixture's server saves its objects and that loaded, a second handler over the
 * same level, reads the block back. block_of builds blocks by hand in the layout the first test
 * checks. That layout is a map count and an object count, then for each object a class ID, a state
 * length and the state bytes, with each number a 32-bit value. expect_pool_consistent checks the
 * ID pool against the objects after a load.
 */
#include <gtest/gtest.h>

#include <vector>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"
#include "platform/byte_io.h"

namespace {

using BYTES = std::vector<uint8_t>;

class ObjFilesTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    use_maps({open_rows(40, 20), open_rows(20, 20)});
    // "LVL" is the name the load messages show as OBJ_HANDLER[LVL]. The level is set before any
    // load, whose map count is checked against the two maps in use.
    loaded.reset(new OBJ_HANDLER(true, "LVL"));
    loaded->set_level(&level);
  }
  void TearDown() override
  {
    // The second handler goes before the fixture it hangs on is torn down.
    loaded.reset();
    OBJECT_TEST::TearDown();
  }
  std::vector<GAME_OBJECT*> listed(OBJ_HANDLER& h, int map)
  {
    std::vector<GAME_OBJECT*> out;
    for (LIST_NODE<GAME_OBJECT>* n = h.first_object_node(map); n; n = n->next)
      out.push_back(n->get_data());
    return out;
  }
  // Every bound ID of the pool names an object that holds it.
  void expect_pool_consistent(OBJ_HANDLER& h)
  {
    TKXID& pool = h.get_id_pool();
    int bound = 0;
    // Each slot up to capacity must agree both ways: in_use matches holding a pointer, and that
    // object reports the same ID. The final count catches a total that differs.
    for (int32_t id = 0; id < pool.get_capacity(); ++id) {
      EXPECT_EQ(pool.in_use(id), pool.get(id) != nullptr) << id;
      if (GAME_OBJECT* o = static_cast<GAME_OBJECT*>(pool.get(id))) {
        EXPECT_EQ(o->get_id(), id);
        ++bound;
      }
    }
    EXPECT_EQ(bound, pool.get_count());
  }
  // A block of one map holding the given objects' states.
  static BYTES block_of(const std::vector<std::pair<uint32_t, BYTES>>& objects, uint32_t maps = 2)
  {
    BYTES block;
    BYTE_WRITER out(block);
    // The default of 2 matches the two maps of SetUp, so only a test passing another count expects
    // a refusal.
    out.u32(maps);
    out.u32(uint32_t(objects.size()));
    for (const auto& [id, state] : objects) {
      out.u32(id);
      out.u32(uint32_t(state.size()));
      out.bytes(state.data(), state.size());
    }
    return block;
  }
  BYTES state_of(GAME_OBJECT* o)
  {
    // The buffer is sized by get_state_size; the length written back goes unused.
    BYTES state(size_t(o->get_state_size()));
    int32_t len = 0;
    o->write_state(state.data(), int32_t(state.size()), &len);
    return state;
  }

  std::unique_ptr<OBJ_HANDLER> loaded;
};

}  // namespace

TEST_F(ObjFilesTest, SavedNewestFirstLoadedBackInReverseWithTheirIds)
{
  GAME_OBJECT* a = make(*server, FROK, 100, 100);
  GAME_OBJECT* b = make(*server, FSHT, 200, 50);
  GAME_OBJECT* c = make(*server, FEFX, 60, 70, 1);
  b->set_hit_points(12);
  BYTES block = server->save();

  // 8 header bytes, plus for each of the 3 objects 8 bytes of ID and length and 35 of state: 137
  // in all.
  ASSERT_EQ(block.size(), 8u + 3 * (8 + 35));
  BYTES head(block.begin(), block.begin() + 16);
  // The numbers are stored low byte first: 2 maps, 3 objects, then FSHT's code reading T, H, S, F,
  // then length 35. b was made after a, and map 0 is saved newest first.
  EXPECT_EQ(head, (BYTES{2, 0, 0, 0, 3, 0, 0, 0, 'T', 'H', 'S', 'F', 35, 0, 0, 0}));  // B first
  EXPECT_EQ(BYTES(block.begin() + 16, block.begin() + 51), state_of(b));
  // Offset 51 is 16 + 35, where a's class follows b's state. Offset 94 is 51 + 43, where c from
  // map 1 comes last.
  EXPECT_EQ(BYTES(block.begin() + 51, block.begin() + 55), (BYTES{'K', 'O', 'R', 'F'}));
  EXPECT_EQ(BYTES(block.begin() + 94, block.begin() + 98), (BYTES{'X', 'F', 'E', 'F'}));

  ASSERT_TRUE(loaded->load(block.data(), int32_t(block.size())));
  ASSERT_EQ(loaded->get_map_count(), 2);
  std::vector<GAME_OBJECT*> map0 = listed(*loaded, 0);
  ASSERT_EQ(map0.size(), 2u);
  // Loading reverses the saved order, so a leads map 0 again.
  EXPECT_EQ(map0[0]->get_class()->get_id(), FROK);  // A at the front again
  EXPECT_EQ(map0[0]->get_id(), a->get_id());
  EXPECT_EQ(map0[0]->get_x(), 100);
  EXPECT_EQ(map0[1]->get_id(), b->get_id());
  EXPECT_EQ(map0[1]->get_hit_points(), 12);
  ASSERT_EQ(listed(*loaded, 1).size(), 1u);
  EXPECT_EQ(listed(*loaded, 1)[0]->get_id(), c->get_id());
  EXPECT_EQ(loaded->get_object_by_id(a->get_id()), map0[0]);
  expect_pool_consistent(*loaded);
  // In their cells, as a rock is from the start.
  EXPECT_GT(map0[0]->get_cells().get_count(), 0);
  // Saved again: the same bytes but for the reversed order.
  BYTES again = loaded->save();
  // Only the size is compared, since the order differs.
  EXPECT_EQ(again.size(), block.size());
}

TEST_F(ObjFilesTest, ObjectsComeBackUnderTheIdsTheyWereSavedWith)
{
  // IDs the pool hands out first, which the objects being loaded draw for
  // themselves meanwhile.
  const std::vector<std::vector<int32_t>> cases = {{0}, {1, 2}, {0, 1, 2}, {2, 0, 1}};
  for (const std::vector<int32_t>& ids : cases) {
    SCOPED_TRACE(::testing::PrintToString(ids));
    std::vector<GAME_OBJECT*> saved;
    for (size_t i = 0; i < ids.size(); ++i)
      saved.push_back(make(*server, FSHT, 10 + 40 * int(i), 10));
    // Moved aside first, so that no ID wanted is held by another.
    for (size_t i = 0; i < ids.size(); ++i)
      ASSERT_TRUE(server->assign_id(saved[i], 90 + int32_t(i)));
    for (size_t i = 0; i < ids.size(); ++i)
      ASSERT_TRUE(server->assign_id(saved[i], ids[i]));
    BYTES block = server->save();

    // A fresh handler per case keeps earlier loads from holding the IDs.
    loaded.reset(new OBJ_HANDLER(true, "LVL"));
    loaded->set_level(&level);
    log.mark();
    ASSERT_TRUE(loaded->load(block.data(), int32_t(block.size())));
    // An empty log means that no ID was renumbered.
    EXPECT_EQ(log.since_mark(), std::vector<std::string>{});
    ASSERT_EQ(listed(*loaded, 0).size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      GAME_OBJECT* o = loaded->get_object_by_id(ids[i]);
      ASSERT_NE(o, nullptr) << ids[i];
      EXPECT_EQ(o->get_x(), 10 + 40 * int(i));
    }
    expect_pool_consistent(*loaded);
    // Deleting them leaves map 0 empty for the next case.
    for (GAME_OBJECT* o : saved)
      server->delete_object(o);
  }
}

TEST_F(ObjFilesTest, AnIdStoredTwiceIsRenumbered)
{
  GAME_OBJECT* a = make(*server, FSHT, 10, 10);
  GAME_OBJECT* b = make(*server, FSHT, 20, 20);
  ASSERT_TRUE(server->assign_id(b, 7));
  ASSERT_TRUE(server->assign_id(a, 7));  // a takes 7 over; b holds none
  ASSERT_TRUE(server->assign_id(b, 9));
  BYTES sa = state_of(a), sb = state_of(b);
  // Both stored with ID 7.
  sb[1] = 7;
  BYTES block = block_of({{FSHT, sa}, {FSHT, sb}});
  ASSERT_TRUE(loaded->load(block.data(), int32_t(block.size())));
  EXPECT_TRUE(log.has("! WARNING: OBJ_HANDLER[LVL] load: id 7 stored twice: renumbered"));
  std::vector<GAME_OBJECT*> map0 = listed(*loaded, 0);
  ASSERT_EQ(map0.size(), 2u);
  // One of the two keeps 7, and the other gets a fresh non-negative ID.
  EXPECT_EQ(map0[1]->get_id(), 7);
  EXPECT_NE(map0[0]->get_id(), 7);
  EXPECT_GE(map0[0]->get_id(), 0);
  expect_pool_consistent(*loaded);
}

TEST_F(ObjFilesTest, AMapCountOtherThanTheTileEnginesFailsBeforeAnyMapIsAdded)
{
  BYTES state = state_of(make(*server, FSHT, 10, 10));
  // Each of the counts 1, 3 and 0 is refused with the same message, 2 against the stored count. A
  // map count of 0 shows that no map was added.
  for (uint32_t maps : {1u, 3u, 0u}) {
    SCOPED_TRACE(maps);
    log.mark();
    BYTES block = block_of({{FSHT, state}}, maps);
    EXPECT_FALSE(loaded->load(block.data(), int32_t(block.size())));
    EXPECT_EQ(loaded->get_map_count(), 0);
    EXPECT_EQ(log.since_mark(), std::vector<std::string>{"! ERROR: OBJ_HANDLER[LVL] load: invalid mapcount: 2 <-> " +
                                                         std::to_string(maps)});
  }
  // A handler that has maps already takes none.
  loaded->add_map(1, 1);
  BYTES block = block_of({}, 2);
  EXPECT_FALSE(loaded->load(block.data(), int32_t(block.size())));
  EXPECT_EQ(loaded->get_map_count(), 1);
}

TEST_F(ObjFilesTest, AnObjectStoredWhileDyingStartsAlive)
{
  GAME_OBJECT* a = make(*server, FSHT, 10, 10);
  a->request_removal();
  BYTES state = state_of(a);
  // The removal request shows in the last of the 35 state bytes as 2.
  EXPECT_EQ(state[34], 2);
  BYTES block = block_of({{FSHT, state}});
  ASSERT_TRUE(loaded->load(block.data(), int32_t(block.size())));
  // The warning names object 1. Ten updates later it is still listed and not removed, so the load
  // cleared the pending removal.
  EXPECT_TRUE(log.has("! WARNING: LEVEL: object 1 pending removal in file"));
  GAME_OBJECT* o = loaded->get_object_by_id(1);
  ASSERT_NE(o, nullptr);
  for (int i = 0; i < 10; ++i)
    loaded->update();
  EXPECT_EQ(loaded->get_object_by_id(1), o);
  EXPECT_FALSE(o->is_removed());
}
