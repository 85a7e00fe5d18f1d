#include "game/level.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/log_limiter.h"
#include "base/system.h"
#include "object/object_fixture.h"
#include "dfedit/dfedit.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/byte_io.h"
#include "support/temp_dir.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"
#include "tiles/tile_codes.h"

namespace {

constexpr uint32_t PDMS = four_cc('P', 'D', 'M', 'S');
constexpr uint32_t ILSA = four_cc('I', 'L', 'S', 'A');
constexpr uint32_t IBLA = four_cc('I', 'B', 'L', 'A');

using LevelTest = OBJECT_SYSTEM_TEST;

struct OBJECT_KEY {
  uint32_t class_id;
  int32_t id, x, y, map;
  bool operator==(const OBJECT_KEY& o) const
  {
    return std::tie(class_id, id, x, y, map) == std::tie(o.class_id, o.id, o.x, o.y, o.map);
  }
};
std::ostream& operator<<(std::ostream& out, const OBJECT_KEY& k)
{
  return out << k.class_id << " #" << k.id << " (" << k.x << "," << k.y << ") map " << k.map;
}

OBJECT_KEY key_of(const GAME_OBJECT* o)
{
  return {o->get_class()->get_id(), o->get_id(), o->get_x(), o->get_y(), o->get_map()};
}

std::vector<OBJECT_KEY> level_objects(LEVEL& level)
{
  std::vector<OBJECT_KEY> out;
  for (int m = 0; m < level.get_obj_handler()->get_map_count(); m++)
    for (LIST_NODE<GAME_OBJECT>* n = level.get_obj_handler()->first_object_node(m); n; n = n->next)
      out.push_back(key_of(n->get_data()));
  return out;
}

std::vector<OBJECT_KEY> spawns_of(LEVEL& level)
{
  std::vector<OBJECT_KEY> out;
  for (LIST_NODE<GAME_OBJECT>* n = level.get_spawn_points()->first(); n; n = n->next)
    out.push_back(key_of(n->get_data()));
  return out;
}

// Every field that shows a tile, as (map, layer, x, y, global index).
std::vector<std::tuple<int, int, int, int, int>> fields_of(LEVEL& level)
{
  std::vector<std::tuple<int, int, int, int, int>> out;
  BRISKEL* engine = level.get_tileengine();
  for (int m = 0; m < engine->get_map_count(); m++)
    for (int l = 0; l < engine->get_layer_count(); l++) {
      BRS_MAP* layer = engine->get_map(m, l);
      for (int y = 0; y < layer->get_height(); y++)
        for (int x = 0; x < layer->get_width(); x++) {
          BRS_FIELD* f = layer->get_fieldm(x, y, false);
          if (f && f->get_index() >= 0) out.emplace_back(m, l, x, y, f->get_index());
        }
    }
  return out;
}

std::vector<std::tuple<int, float, float, int>> planets_of(LEVEL& level)
{
  std::vector<std::tuple<int, float, float, int>> out;
  BRS_BACKGROUND* bg = level.get_tileengine()->get_background();
  for (int m = 0; m < bg->get_map_count(); m++)
    for (LIST_NODE<PLANET>* n = bg->get_planet_list(m)->first(); n; n = n->next)
      out.emplace_back(m, n->get_data()->x, n->get_data()->y, n->get_data()->type);
  return out;
}

GAME_OBJECT* place(LEVEL& level, uint32_t class_id, int x, int y, int map)
{
  GAME_OBJECT* o = level.get_obj_handler()->create_object(class_id, AUTH, x, y, map, -1);
  EXPECT_NE(o, nullptr) << class_id;
  return o;
}

// Two maps of different sizes over both tile sets, fields on both layers,
// planets, and spawn points and items on both maps.
void build_sample(LEVEL& level)
{
  ASSERT_TRUE(level.create_level());
  BRISKEL* engine = level.get_tileengine();
  BRS_TILEMAN* tileman = engine->get_tileman();
  ASSERT_TRUE(tileman->add_set("metal.vrn"));
  ASSERT_TRUE(tileman->add_set("rock.vrn"));
  tileman->generate_tilearray();
  ASSERT_TRUE(level.create_map(20, 15));
  ASSERT_TRUE(level.create_map(12, 10));
  engine->get_map(0, 0)->get_fieldm(1, 1, true)->set_tile(tileman, 8);
  engine->get_map(0, 1)->get_fieldm(2, 3, true)->set_tile(tileman, 13);
  engine->get_map(1, 0)->get_fieldm(0, 0, true)->set_tile(tileman, 16);
  engine->get_map(1, 1)->get_fieldm(11, 9, true)->set_tile(tileman, 18);
  engine->get_background()->add_planet(0, 100.0f, 200.0f, 1);
  engine->get_background()->add_planet(1, -40.0f, 60.0f, 3);
  place(level, PDMS, 100, 100, 0);
  place(level, ILSA, 300, 200, 0);
  place(level, PDMS, 64, 64, 1);
  place(level, IBLA, 200, 160, 1);
  level.collect_spawn_points();
}

std::vector<std::string> names_of(const DATAFILE* dat)
{
  std::vector<std::string> out;
  for (int i = 0; dat && dat[i].type != DAT_END; i++) out.push_back(get_datafile_property(&dat[i], DAT_NAME));
  std::sort(out.begin(), out.end());
  return out;
}

const DATAFILE* find(const DATAFILE* dat, const char* name)
{
  for (int i = 0; dat[i].type != DAT_END; i++)
    if (std::strcmp(get_datafile_property(&dat[i], DAT_NAME), name) == 0) return &dat[i];
  return nullptr;
}

TEST_F(LevelTest, RoundTripThroughAFile)
{
  LEVEL saved;
  build_sample(saved);
  ASSERT_EQ(spawns_of(saved).size(), 2u);
  ASSERT_TRUE(saved.save_level("round.vrm"));

  LEVEL back;
  ASSERT_TRUE(back.load_level("round.vrm"));
  EXPECT_TRUE(back.is_loaded());
  EXPECT_STREQ(back.get_map_name(), "round.vrm");
  BRISKEL* engine = back.get_tileengine();
  ASSERT_EQ(engine->get_map_count(), 2);
  EXPECT_EQ(engine->get_map(0, 1)->get_width(), 20);
  EXPECT_EQ(engine->get_map(0, 1)->get_height(), 15);
  EXPECT_EQ(engine->get_map(1, 0)->get_width(), 12);
  EXPECT_EQ(engine->get_map(1, 0)->get_height(), 10);
  EXPECT_EQ(engine->get_tileman()->get_set_count(), 2);
  EXPECT_EQ(fields_of(back), fields_of(saved));
  EXPECT_EQ(planets_of(back), planets_of(saved));
  // A map's list comes back reversed, so compare as sets.
  std::vector<OBJECT_KEY> want = level_objects(saved), got = level_objects(back);
  auto order = [](const OBJECT_KEY& a, const OBJECT_KEY& b) { return a.id < b.id; };
  std::sort(want.begin(), want.end(), order);
  std::sort(got.begin(), got.end(), order);
  EXPECT_EQ(got, want);
  std::vector<OBJECT_KEY> spawns = spawns_of(back);
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].map, 0);
  EXPECT_EQ(spawns[1].map, 1);
  std::vector<OBJECT_KEY> saved_spawns = spawns_of(saved);
  std::sort(spawns.begin(), spawns.end(), order);
  std::sort(saved_spawns.begin(), saved_spawns.end(), order);
  EXPECT_EQ(spawns, saved_spawns);
}

// The file holds the level's four objects once each, however often it is
// saved, and keeps what else it held.
TEST_F(LevelTest, SavingOverAFileReplacesItsLevelObjects)
{
  DATAFILE* other = dfedit_load_datafile(nullptr, 0, nullptr);
  void* note = dfedit_alloc(4);
  std::memcpy(note, "note", 4);
  other = dfedit_insert_object(other, nullptr, "NOTES", int(TILE_TYPE_BIN), note, 4);
  ASSERT_EQ(dfedit_save_datafile(other, "kept.vrm", -1, 2, 0, 0, 0, nullptr), -1);
  unload_datafile(other);

  LEVEL level;
  build_sample(level);
  ASSERT_TRUE(level.save_level("kept.vrm"));
  place(level, IBLA, 400, 300, 0);
  ASSERT_TRUE(level.save_level("kept.vrm"));

  DATAFILE* raw = load_datafile("kept.vrm");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(names_of(raw),
            (std::vector<std::string>{"BACKGROUND", "GrabberInfo", "MAP", "NOTES", "OBJECTS", "SETINFO"}));
  EXPECT_EQ(names_of(static_cast<DATAFILE*>(find(raw, "MAP")->dat)),
            (std::vector<std::string>{"0-0", "0-1", "1-0", "1-1"}));
  unload_datafile(raw);

  LEVEL back;
  ASSERT_TRUE(back.load_level("kept.vrm"));
  EXPECT_EQ(level_objects(back).size(), 5u);
}

// A clock on which a second passes between any two lines, so no line a
// file can repeat is held back.
uint32_t seconds_apart()
{
  static uint32_t now = 0;
  return now += 2000;
}

// A level datafile to break: the sample level saved and read back raw.
class LevelMalformed : public LevelTest {
 protected:
  void SetUp() override
  {
    LevelTest::SetUp();
    log_limiter_set_clock(seconds_apart);
    LEVEL level;
    build_sample(level);
    ASSERT_TRUE(level.save_level("good.vrm"));
  }
  void TearDown() override
  {
    log_limiter_set_clock(nullptr);
    LevelTest::TearDown();
  }
  DATAFILE* fresh() { return load_datafile("good.vrm"); }
};

DATAFILE* object_named(DATAFILE* dat, const char* name) { return const_cast<DATAFILE*>(find(dat, name)); }

// The objects block's first object state (class ID and size before it).
uint8_t* first_state(DATAFILE* dat) { return static_cast<uint8_t*>(object_named(dat, "OBJECTS")->dat) + 16; }

void patch_u32(uint8_t* at, uint32_t v)
{
  BYTE_WRITER w(at, 4);
  w.u32(v);
}

TEST_F(LevelMalformed, EachFailsOrDropsTheObjectCleanly)
{
  struct CASE {
    const char* what;
    std::function<void(DATAFILE*&)> breakage;
    bool loads;
    size_t objects;       // when it loads
    const char* logged;   // a line it leaves
  };
  auto layer = [](DATAFILE* dat, const char* name) {
    return object_named(static_cast<DATAFILE*>(object_named(dat, "MAP")->dat), name);
  };
  const CASE cases[] = {
      {"no OBJECTS",
       [](DATAFILE*& dat) { dfedit_set_property(object_named(dat, "OBJECTS"), DAT_NAME, "OBJECTZ"); }, false, 0,
       "LEVEL:load_level: unable to find 'OBJECTS' in file"},
      {"OBJECTS of another map count", [](DATAFILE*& dat) { patch_u32(static_cast<uint8_t*>(object_named(dat, "OBJECTS")->dat), 3); },
       false, 0, "invalid mapcount"},
      {"an object on map 7", [](DATAFILE*& dat) { first_state(dat)[33] = 7; }, true, 3, nullptr},
      {"object ID 70000", [](DATAFILE*& dat) { patch_u32(first_state(dat) + 1, 70000); }, true, 3, nullptr},
      {"OBJECTS cut short", [](DATAFILE*& dat) { object_named(dat, "OBJECTS")->size = 16 + 34; }, false, 0, "cut short"},
      {"SETINFO's SIZE beyond its data",
       [](DATAFILE*& dat) { dfedit_set_property(object_named(dat, "SETINFO"), TILE_PROP_SIZE, "3"); }, false, 0,
       nullptr},
      {"XSIZ x YSIZ not the layer's data",
       [&](DATAFILE*& dat) { dfedit_set_property(layer(dat, "0-0"), TILE_PROP_XSIZ, "21"); }, false, 0, nullptr},
      {"a layer 3000 wide",
       [&](DATAFILE*& dat) { dfedit_set_property(layer(dat, "1-1"), TILE_PROP_XSIZ, "3000"); }, false, 0, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    DATAFILE* dat = fresh();
    ASSERT_NE(dat, nullptr);
    c.breakage(dat);
    log.mark();
    LEVEL level;
    EXPECT_EQ(level.load_datafile(dat, "broken.vrm"), c.loads);
    unload_datafile(dat);
    EXPECT_EQ(level.is_loaded(), c.loads);
    EXPECT_STREQ(level.get_map_name(), "broken.vrm");
    if (c.loads) {
      EXPECT_EQ(level_objects(level).size(), c.objects);
    }
    if (c.logged) {
      EXPECT_TRUE(log.has(c.logged)) << c.logged;
    }
    // Whatever was read, the spawn list names only live objects.
    for (LIST_NODE<GAME_OBJECT>* n = level.get_spawn_points()->first(); n; n = n->next)
      EXPECT_EQ(level.get_obj_handler()->get_object_by_id(n->get_data()->get_id()), n->get_data());
  }
}

// A spawn point stored while its removal was pending would be deleted two
// ticks in, under the spawn list: it starts alive.
TEST_F(LevelMalformed, SpawnPointStoredDyingStaysAlive)
{
  DATAFILE* dat = fresh();
  ASSERT_NE(dat, nullptr);
  // Every stored object pending removal, the spawn points among them.
  DATAFILE* objects = object_named(dat, "OBJECTS");
  BYTE_READER r(objects->dat, size_t(objects->size));
  r.skip(4);
  const uint32_t count = r.u32();
  uint8_t* block = static_cast<uint8_t*>(objects->dat);
  for (uint32_t i = 0; i < count; i++) {
    r.skip(4);
    const uint32_t size = r.u32();
    block[r.position() + 34] = 0;
    r.skip(size);
  }
  LEVEL level;
  ASSERT_TRUE(level.load_datafile(dat, "dying.vrm"));
  unload_datafile(dat);
  EXPECT_TRUE(log.has("LEVEL: object"));
  for (int tick = 0; tick < 10; tick++) level.update();
  const std::vector<OBJECT_KEY> spawns = spawns_of(level);
  ASSERT_EQ(spawns.size(), 2u);
  for (const OBJECT_KEY& k : spawns) EXPECT_NE(level.get_obj_handler()->get_object_by_id(k.id), nullptr);
  EXPECT_EQ(level_objects(level).size(), 4u);
}

// A level file broken off anywhere (a copy cut short, a download stopped) is
// refused with a log line, and the level loaded before stays as it was.
TEST_F(LevelMalformed, FileCutShortAnywhereIsRefused)
{
  const std::string whole = read_file("good.vrm");
  ASSERT_GT(whole.size(), 8u);
  LEVEL level;
  ASSERT_TRUE(level.load_level("good.vrm"));
  for (size_t cut = 0; cut < whole.size(); cut++) {
    // A new file each time: a file cut to nothing and written again is
    // flushed to the disk when it closes, which a busy disk makes slow.
    std::remove("cut.vrm");
    write_file("cut.vrm", whole.substr(0, cut));
    log.mark();
    if (level.load_level("cut.vrm") || !log.has("LEVEL:load_level: unable to open"))
      ADD_FAILURE() << "cut after " << cut << " of " << whole.size() << " bytes";
  }
  EXPECT_TRUE(level.is_loaded());
  EXPECT_STREQ(level.get_map_name(), "good.vrm");
  EXPECT_EQ(spawns_of(level).size(), 2u);
}

// The bytes of a level file after its packing, as the datafile library reads
// them, and back into a file packed as a whole, as levels are saved.
std::string unpacked_level(const char* path)
{
  std::string out;
  PACKFILE* f = pack_fopen(path, F_READ_PACKED);
  if (!f)
    return out;
  for (int c; (c = pack_getc(f)) != EOF;) out += char(c);
  pack_fclose(f);
  return out;
}

bool write_packed_level(const char* path, const std::string& bytes)
{
  PACKFILE* f = pack_fopen(path, F_WRITE_PACKED);
  if (!f)
    return false;
  const bool ok = pack_fwrite(bytes.data(), long(bytes.size()), f) == long(bytes.size());
  return pack_fclose(f) == 0 && ok;
}

// The datafile library's big-endian number at an offset (0 past the end).
uint32_t be32_of(const std::string& bytes, size_t at)
{
  if (at + 4 > bytes.size())
    return 0;
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// Where the unpacked size of each top-level object sits in the bytes.
std::vector<size_t> unpacked_size_offsets(const std::string& bytes)
{
  auto be = [&bytes](size_t at) { return be32_of(bytes, at); };
  std::vector<size_t> out;
  size_t at = 8;
  for (uint32_t c = 0; c < be(4) && at + 12 <= bytes.size();) {
    if (be(at) == uint32_t(DAT_PROPERTY)) {
      at += 12 + be(at + 8);
      continue;
    }
    out.push_back(at + 8);
    at += 12 + be(at + 4);
    c++;
  }
  return out;
}

// A chunk whose unpacked size differs from the bytes stored made the library
// read its data as the next object's type and call a loader that isn't there:
// the dedicated server, a joining client and the editor crashed on the file.
TEST_F(LevelMalformed, FileWhoseChunkSizesDisagreeIsRefused)
{
  const std::string good = unpacked_level("good.vrm");
  const std::vector<size_t> offsets = unpacked_size_offsets(good);
  ASSERT_EQ(offsets.size(), 5u);  // the level's four objects and the info object
  LEVEL level;
  for (size_t at : offsets) {
    const int32_t stored = int32_t(be32_of(good, at - 4));
    for (int32_t unpacked : {0, -1, 1, 65535, 0x7FFFFFFF, INT32_MIN, stored - 1, stored + 1}) {
      if (unpacked == stored)
        continue;
      SCOPED_TRACE("object at " + std::to_string(at) + ", " + std::to_string(stored) + " bytes unpacking to " +
                   std::to_string(unpacked));
      std::string bad = good;
      for (int i = 0; i < 4; i++) bad[at + i] = char(uint32_t(unpacked) >> (24 - 8 * i));
      ASSERT_TRUE(write_packed_level("bad.vrm", bad));
      log.mark();
      EXPECT_FALSE(level.load_level("bad.vrm"));
      EXPECT_TRUE(log.has("LEVEL:load_level: unable to open"));
      EXPECT_EQ(dfedit_load_datafile("bad.vrm", 0, nullptr), nullptr);
    }
  }
  ASSERT_TRUE(write_packed_level("same.vrm", good));
  EXPECT_TRUE(level.load_level("same.vrm"));
}

TEST_F(LevelTest, NamesFromPeersStayInTheMapsFolder)
{
  {
    LEVEL level;
    build_sample(level);
    ASSERT_TRUE(level.save_level((std::string(data_dir) + "/maps/peer.vrm").c_str()));
    ASSERT_TRUE(level.save_level("here.vrm"));
  }
  // A bare name is found in the maps folder, with or without the flag.
  for (bool peer : {false, true}) {
    LEVEL level;
    EXPECT_TRUE(level.load_level("peer.vrm", peer)) << peer;
  }

  LEVEL level;
  ASSERT_TRUE(level.load_level("peer.vrm", true));
  const std::string long_name(300, 'a');
  struct CASE {
    std::string name;
    bool opens;  // gets as far as opening a file (which then isn't there)
  };
  const CASE refused[] = {
      {"../x", false}, {"/abs", false}, {"a/b", false}, {".x", false}, {"a\\b", false}, {"", false},
      {long_name, false}, {std::string(32, 'b'), false}, {"peer.vrm#MAP", false},
      // It exists as given, but a peer's name is looked for only in maps.
      {"here.vrm", true},
  };
  for (const CASE& c : refused) {
    SCOPED_TRACE(c.name);
    log.mark();
    EXPECT_FALSE(level.load_level(c.name.c_str(), true));
    EXPECT_EQ(log.has("opening file"), c.opens);
    // Nothing changed.
    EXPECT_TRUE(level.is_loaded());
    EXPECT_STREQ(level.get_map_name(), "peer.vrm");
    EXPECT_EQ(spawns_of(level).size(), 2u);
  }
  EXPECT_FALSE(level.load_level(nullptr, false));
}

TEST_F(LevelTest, MapsNeedACreatedLevel)
{
  LEVEL level;
  EXPECT_FALSE(level.create_map(10, 10));
  level.delete_map(0);
  EXPECT_EQ(level.get_tileengine()->get_map_count(), 0);
  EXPECT_FALSE(level.save_level("nothing.vrm"));

  build_sample(level);
  level.delete_map(0);
  EXPECT_EQ(level.get_tileengine()->get_map_count(), 1);
  EXPECT_EQ(level.get_obj_handler()->get_map_count(), 1);
  // The spawn point of the former map 1 is the only one left, now on map 0.
  const std::vector<OBJECT_KEY> spawns = spawns_of(level);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].map, 0);
}

}  // namespace
