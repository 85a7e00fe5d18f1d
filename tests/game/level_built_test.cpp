/*
 * Loads the two levels the data generator builds and checks their shape: map sizes, tile sets,
 * objects per map and class, spawn points, planets and which pixels are solid. Both levels are
 * loaded by bare name with the peer flag set, so they are looked up in the maps folder. A last
 * test runs gen_levels again into a fresh copy of the test data and compares the written files
 * byte for byte with the shipped ones.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/level.h"
#include "mkdata/mkdata.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_fixture.h"
#include "support/gfx_fixture.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"

// The test asserts that this returns true once it has written the level files under the MKDATA's
// folder, which it then reads back from the maps folder.
bool gen_levels(const MKDATA& out);

namespace {

using LevelBuilt = OBJECT_SYSTEM_TEST;

// Objects per map and class, as "map:CLAS".
std::map<std::string, int> census(LEVEL& level)
{
  // Each key packs the map as one digit and the class ID's four bytes, highest first: map 1 with
  // class PDMS gives "1:PDMS". Only maps 0 to 9 get a digit.
  std::map<std::string, int> out;
  for (int m = 0; m < level.get_obj_handler()->get_map_count(); m++)
    for (LIST_NODE<GAME_OBJECT>* n = level.get_obj_handler()->first_object_node(m); n; n = n->next) {
      const uint32_t c = n->get_data()->get_class()->get_id();
      const char name[] = {char('0' + m), ':', char(c >> 24), char(c >> 16), char(c >> 8), char(c), 0};
      out[name]++;
    }
  return out;
}

int planets(LEVEL& level, int map) { return level.get_tileengine()->get_background()->get_planet_list(map)->get_count(); }

bool solid(LEVEL& level, int map, int px, int py)
{
  // The field is looked up without creating one, and a missing field or a negative index counts as
  // open space.
  BRS_FIELD* f = level.get_tileengine()->get_map(map, 0)->get_fieldm_px(px, py, false);
  return f && f->get_index() >= 0;
}

TEST_F(LevelBuilt, TheDefaultLevel)
{
  LEVEL level;
  ASSERT_TRUE(level.load_level("test.vrm", true));
  BRISKEL* engine = level.get_tileengine();
  ASSERT_EQ(engine->get_map_count(), 1);
  EXPECT_EQ(engine->get_map(0, 0)->get_width(), 96);
  EXPECT_EQ(engine->get_map(0, 0)->get_height(), 64);
  EXPECT_EQ(engine->get_tileman()->get_set_count(), 1);
  EXPECT_EQ(census(level), (std::map<std::string, int>{{"0:PDMS", 4}, {"0:ILSA", 2}, {"0:IBLA", 2}, {"0:IMNA", 2}}));
  EXPECT_EQ(level.get_spawn_points()->get_count(), 4);
  EXPECT_EQ(planets(level, 0), 3);
  EXPECT_GT(engine->get_map(0, 0)->get_wall_count(), 0);
  // Pixel 0, 0 lies in the corner field (0, 0). In the next check, 21·32 and 13·32 put the probe
  // at the top-left pixel of field (21, 13).
  EXPECT_TRUE(solid(level, 0, 0, 0));
  EXPECT_TRUE(solid(level, 0, 21 * 32, 13 * 32));  // a block
  EXPECT_FALSE(solid(level, 0, 320, 320));          // a spawn point
}

TEST_F(LevelBuilt, TheDuelLevel)
{
  LEVEL level;
  ASSERT_TRUE(level.load_level("duel.vrm", true));
  BRISKEL* engine = level.get_tileengine();
  ASSERT_EQ(engine->get_map_count(), 2);
  EXPECT_EQ(engine->get_map(0, 0)->get_width(), 64);
  EXPECT_EQ(engine->get_map(0, 0)->get_height(), 32);
  EXPECT_EQ(engine->get_map(1, 0)->get_width(), 16);
  EXPECT_EQ(engine->get_map(1, 0)->get_height(), 16);
  EXPECT_EQ(engine->get_tileman()->get_set_count(), 2);
  EXPECT_EQ(census(level), (std::map<std::string, int>{
                               {"0:PDMS", 2}, {"0:ILSA", 1}, {"0:IBLA", 1}, {"0:IMNA", 1}, {"1:IBLA", 1}}));
  EXPECT_EQ(planets(level, 0), 1);
  EXPECT_TRUE(solid(level, 1, 0, 0));
  EXPECT_EQ(engine->get_map(1, 0)->get_fieldm(0, 0, false)->get_index(), 16);

  // Both spawn points on map 0, with room to fly towards +x.
  ASSERT_EQ(level.get_spawn_points()->get_count(), 2);
  for (LIST_NODE<GAME_OBJECT>* n = level.get_spawn_points()->first(); n; n = n->next) {
    const GAME_OBJECT* spawn = n->get_data();
    EXPECT_EQ(spawn->get_map(), 0);
    // Probes every 8 pixels along 1700 pixels to the right of each spawn centre, on its row and
    // one 32-pixel field above and below, so a ship spawned there has a clear path towards +x.
    for (int x = spawn->get_center_x(); x <= spawn->get_center_x() + 1700; x += 8)
      for (int dy : {-32, 0, 32}) EXPECT_FALSE(solid(level, 0, x, spawn->get_center_y() + dy)) << x;
  }
}

// Peers compare the levels' CRC-32s: every build must write the same bytes.
class LevelBuiltAgain : public GFX_HEADLESS_TEST {};

TEST_F(LevelBuiltAgain, GivesTheSameFiles)
{
  const std::string again = dir.file("again");
  std::filesystem::create_directories(again);
  copy_test_data(again);
  // The shipped levels are removed from the copy so that only gen_levels can put them back; a copy
  // left in place would match trivially.
  for (const char* name : {"test.vrm", "duel.vrm"}) std::filesystem::remove(again + "/maps/" + name);
  ASSERT_TRUE(gen_levels(MKDATA(again)));
  for (const char* name : {"test.vrm", "duel.vrm"}) {
    const std::string first = read_file(test_data_dir() + "/maps/" + name);
    // This guards against both reads failing, since two empty strings would compare equal.
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == read_file(again + "/maps/" + name)) << name;
  }
}

}  // namespace
