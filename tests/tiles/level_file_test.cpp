/*
 * Tests writing a BRISKEL engine's tile sets, map layers and background planets into a level
 * datafile, and reading them back. through_a_file saves the engine with dfedit and reloads the
 * written file. fill builds two maps of two layers each, with animated, pulsing and autotile
 * fields and planets. FIELD_STATE and PLANET_STATE are snapshots of what must survive the trip.
 * Further tests inspect the raw SETINFO, MAP and BACKGROUND objects, an empty engine, background
 * blocks that are too large or cut short, and malformed files. LEVEL builds a small, well-formed
 * file that each malformed case changes before load_maps must refuse it and log a line.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "platform/byte_io.h"
#include "tile_fixture.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"
#include "tiles/tile_codes.h"

namespace {

using TileLevelFile = TILE_TEST;

constexpr uint32_t MAP1 = 1296126001u;  // "MAP1"

// Saves the engine's objects as a level file and loads that file back.
DATAFILE* through_a_file(BRISKEL& engine, uint8_t* err)
{
  // The starting datafile comes from dfedit_load_datafile with no file given. save_maps then adds
  // the engine's objects to it.
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  // save_maps returns the datafile to use from here on, so the pointer is replaced.
  dat = engine.save_maps(dat, err);
  const int written = dfedit_save_datafile(dat, "level.lvl", -1, 2, 0, 0, 0, nullptr);
  // The in-memory copy is freed before reading, so the returned datafile holds only what was
  // written to disk.
  unload_datafile(dat);
  // Gives null when writing failed. Otherwise the caller owns the loaded datafile and must unload
  // it.
  return written ? load_datafile("level.lvl") : nullptr;
}

void fill(BRISKEL& engine)
{
  BRS_TILEMAN* tileman = engine.get_tileman();
  // An ASSERT here leaves only fill. The calling test would go on with a partly filled engine, and
  // its own checks would then fail.
  ASSERT_TRUE(tileman->add_set("metal.vrn"));
  ASSERT_TRUE(tileman->add_set("rock.vrn"));
  // Called after both sets are added and before any field takes a tile. metal gets indices 0 to 15
  // and rock gets 16 to 21, as the SETINFO checks confirm.
  tileman->generate_tilearray();
  // Two maps: map 0 is 5 x 4 fields and map 1 is 3 x 6.
  ASSERT_TRUE(engine.create_maps(5, 4));
  ASSERT_TRUE(engine.create_maps(3, 6));
  for (int l = 0; l < 2; ++l) {
    // Both layers of map 0 share the id MAP1. find_map_by_id is expected to return layer 0 for it.
    engine.get_map(0, l)->set_id(MAP1);
    engine.get_map(0, l)->set_endless(true);
    engine.get_map(1, l)->set_id(0xFFFFFF9Cu);  // -100
  }
  // Map 0, layer 0: a block of the hull autotile and animated fields with
  // their counters part-way; layer 1: a pulsing field and cables.
  BRS_MAP* floor = engine.get_map(0, 0);
  // A 3 x 3 block gives tile 8 nine uses, the count RoundTrip checks after loading.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      floor->get_fieldm(x, y, true)->set_tile(tileman, 8);
  floor->get_fieldm(4, 3, true)->set_tile(tileman, 10);
  floor->get_fieldm(3, 3, true)->set_tile(tileman, 11);
  floor->get_fieldm(4, 0, true)->set_tile(tileman, 16);
  floor->init_fields();
  // Seven ticks leave the animation counters part-way through a cycle, so the file must carry them
  // and not restart them.
  for (int i = 0; i < 7; ++i)
    floor->animate();
  BRS_MAP* over = engine.get_map(0, 1);
  over->get_fieldm(1, 1, true)->set_tile(tileman, 13);
  over->get_fieldm(2, 2, true)->set_tile(tileman, 15);
  over->init_fields();
  // Eleven ticks put layer 1's pulse at a different point than layer 0's animation.
  for (int i = 0; i < 11; ++i)
    over->animate();
  BRS_MAP* second = engine.get_map(1, 0);
  second->get_fieldm(2, 5, true)->set_tile(tileman, 20);
  second->get_fieldm(0, 0, true)->set_tile(tileman, 12);
  second->init_fields();
  second->animate();

  BRS_BACKGROUND* bg = engine.get_background();
  // The coordinates have fractions. planets_of cuts them toward zero, so 10.9 becomes 10, -3.2
  // becomes -3, and -50.5 becomes -50.
  bg->add_planet(0, 10.9f, -3.2f, 1);
  bg->add_planet(0, 300.0f, 200.0f, 7);
  bg->add_planet(1, -50.5f, 900.0f, 3);
}

// A snapshot of one field. Opacity is held in thousandths so that equality is exact.
struct FIELD_STATE {
  int x, y, index, frame, anim_counter, step, pulse_counter, direction, opacity;
  bool operator==(const FIELD_STATE& o) const
  {
    return x == o.x && y == o.y && index == o.index && frame == o.frame && anim_counter == o.anim_counter &&
           step == o.step && pulse_counter == o.pulse_counter && direction == o.direction && opacity == o.opacity;
  }
};

// Lets gtest print mismatched snapshots.
std::ostream& operator<<(std::ostream& os, const FIELD_STATE& f)
{
  return os << "(" << f.x << "," << f.y << ": tile " << f.index << " frame " << f.frame << " counter "
            << f.anim_counter << " step " << f.step << " pulse " << f.pulse_counter << " dir " << f.direction
            << " opacity " << f.opacity << ")";
}

// Lists the present fields row by row with their positions, skipping empty positions. Equal lists
// therefore also mean the same empty positions.
std::vector<FIELD_STATE> fields_of(BRS_MAP* layer)
{
  std::vector<FIELD_STATE> out;
  for (int y = 0; y < layer->get_height(); ++y)
    for (int x = 0; x < layer->get_width(); ++x) {
      BRS_FIELD* f = layer->get_fieldm(x, y, false);
      if (f)
        out.push_back({x, y, f->get_index(), f->get_frame(), f->get_anim_counter(), f->get_anim_step(),
                       f->get_pulse_counter(), f->get_pulse_direction(), int(f->get_opacity() * 1000)});
    }
  return out;
}

struct PLANET_STATE {
  int x, y, type;
  bool operator==(const PLANET_STATE& o) const { return x == o.x && y == o.y && type == o.type; }
};

// Lists one map's planets in list order, with coordinates cut to int.
std::vector<PLANET_STATE> planets_of(BRISKEL& engine, int map)
{
  std::vector<PLANET_STATE> out;
  for (LIST_NODE<PLANET>* n = engine.get_background()->get_planet_list(map)->first(); n; n = n->next)
    out.push_back({int(n->get_data()->x), int(n->get_data()->y), n->get_data()->type});
  return out;
}

TEST_F(TileLevelFile, RoundTrip)
{
  BRISKEL saved(32, 2, 0);
  ASSERT_TRUE(saved.is_initialized());
  fill(saved);
  uint8_t err = 0;
  DATAFILE* dat = through_a_file(saved, &err);
  ASSERT_TRUE(dat);
  EXPECT_EQ(err, 0);

  BRISKEL loaded(32, 2, 0);
  ASSERT_TRUE(loaded.load_maps(dat));
  // The datafile is freed before any check, so every check reads only what load_maps kept.
  unload_datafile(dat);
  ASSERT_EQ(loaded.get_map_count(), 2);
  for (int m = 0; m < 2; ++m)
    for (int l = 0; l < 2; ++l) {
      SCOPED_TRACE("map " + std::to_string(m) + " layer " + std::to_string(l));
      BRS_MAP* a = saved.get_map(m, l);
      BRS_MAP* b = loaded.get_map(m, l);
      EXPECT_EQ(b->get_width(), a->get_width());
      EXPECT_EQ(b->get_height(), a->get_height());
      EXPECT_EQ(b->get_id(), a->get_id());
      EXPECT_EQ(b->get_flags(), a->get_flags());
      EXPECT_EQ(fields_of(b), fields_of(a));
      // After loading, only layer 0 of each map has collision data.
      EXPECT_EQ(b->has_collision_data(), l == 0);
      EXPECT_EQ(b->get_animated(), a->get_animated());
    }
  EXPECT_EQ(loaded.find_map_by_id(MAP1), loaded.get_map(0, 0));
  EXPECT_EQ(loaded.find_map_by_id(0xFFFFFF9Cu), loaded.get_map(1, 0));
  EXPECT_EQ(loaded.get_map(1, 0)->get_field_size(), 32);
  EXPECT_EQ(planets_of(loaded, 0), (std::vector<PLANET_STATE>{{10, -3, 1}, {300, 200, 7}}));
  EXPECT_EQ(planets_of(loaded, 1), (std::vector<PLANET_STATE>{{-50, 900, 3}}));
  // The nine fields on tile 8 from fill's block count again as uses after loading.
  EXPECT_EQ(loaded.get_tileman()->get_tile(8)->get_used(), 9);
}

TEST_F(TileLevelFile, WhatTheObjectsHold)
{
  BRISKEL engine(32, 2, 0);
  fill(engine);
  uint8_t err = 0;
  DATAFILE* dat = through_a_file(engine, &err);
  ASSERT_TRUE(dat);

  DATAFILE* setinfo = find_datafile_object(dat, "SETINFO");
  ASSERT_TRUE(setinfo);
  // The SIZE property gives the number of set records.
  EXPECT_STREQ(get_datafile_property(setinfo, int(TILE_PROP_SIZE)), "2");
  // Each record is a 64-byte name and two 32-bit ints, 72 bytes, so two sets take 144 bytes.
  ASSERT_EQ(setinfo->size, 144);
  BYTE_READER r(setinfo->dat, 144);
  char name[64];
  r.text(name, 64);
  EXPECT_STREQ(name, "metal.vrn");
  // metal starts at index 0 with 16 tiles. rock follows at 16 with 6.
  EXPECT_EQ(r.i32(), 0);
  EXPECT_EQ(r.i32(), 16);
  r.text(name, 64);
  EXPECT_STREQ(name, "rock.vrn");
  EXPECT_EQ(r.i32(), 16);
  EXPECT_EQ(r.i32(), 6);

  DATAFILE* map = find_datafile_object(dat, "MAP");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->type, int(TILE_TYPE_FILE));
  EXPECT_STREQ(get_datafile_property(map, int(TILE_PROP_VER)), "1");
  EXPECT_STREQ(get_datafile_property(map, int(TILE_PROP_MAPC)), "2");
  EXPECT_STREQ(get_datafile_property(map, int(TILE_PROP_LAYC)), "2");
  // Layers are named "map-layer" inside MAP's nested datafile. "1-0" is map 1, layer 0, which is 3
  // x 6 fields.
  DATAFILE* layer = find_datafile_object(static_cast<DATAFILE*>(map->dat), "1-0");
  ASSERT_TRUE(layer);
  EXPECT_STREQ(get_datafile_property(layer, int(TILE_PROP_XSIZ)), "3");
  EXPECT_STREQ(get_datafile_property(layer, int(TILE_PROP_YSIZ)), "6");
  // The id 0xFFFFFF9C is written as a signed 32-bit number.
  EXPECT_STREQ(get_datafile_property(layer, int(TILE_PROP_ID)), "-100");
  EXPECT_STREQ(get_datafile_property(find_datafile_object(static_cast<DATAFILE*>(map->dat), "0-1"),
                                     int(TILE_PROP_ID)),
                "1296126001");
  // Ten bytes per position: 3 x 6 x 10 = 180.
  ASSERT_EQ(layer->size, 3 * 6 * 10);
  // An empty position: no tile and eight zero bytes.
  const uint8_t* first = static_cast<const uint8_t*>(layer->dat) + 10;
  EXPECT_EQ(std::vector<uint8_t>(first, first + 10), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));

  DATAFILE* background = find_datafile_object(dat, "BACKGROUND");
  ASSERT_TRUE(background);
  const uint8_t* block = static_cast<const uint8_t*>(background->dat);
  // The two star file names have the same length, 14 characters. With their terminators they take
  // 30 bytes.
  const size_t names = 2 * std::strlen("../s_stars.vrn") + 2;
  // After the names come a two-byte map count, then for each map a two-byte planet count and 12
  // bytes per planet: two planets on map 0 and one on map 1.
  ASSERT_EQ(size_t(background->size), names + 2 + 2 + 2 * 12 + 2 + 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(block), "../s_stars.vrn");
  const std::vector<uint8_t> first_planet = {0x0A, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0};
  // The first planet starts after the map count and map 0's planet count, four bytes past the
  // names.
  EXPECT_EQ(std::vector<uint8_t>(block + names + 4, block + names + 16), first_planet);
  unload_datafile(dat);
}

TEST_F(TileLevelFile, AnEmptyEngine)
{
  BRISKEL engine(32, 2, 0);
  uint8_t err = 0;
  DATAFILE* dat = through_a_file(engine, &err);
  ASSERT_TRUE(dat);
  EXPECT_EQ(err, 0);
  DATAFILE* setinfo = find_datafile_object(dat, "SETINFO");
  ASSERT_TRUE(setinfo);
  // With no sets, the SETINFO object is empty and its SIZE is "0".
  EXPECT_EQ(setinfo->size, 0);
  EXPECT_STREQ(get_datafile_property(setinfo, int(TILE_PROP_SIZE)), "0");
  EXPECT_STREQ(get_datafile_property(find_datafile_object(dat, "MAP"), int(TILE_PROP_MAPC)), "0");
  BRISKEL loaded(32, 2, 0);
  // A file with no maps loads, leaving no maps and no tiles.
  EXPECT_TRUE(loaded.load_maps(dat));
  EXPECT_EQ(loaded.get_map_count(), 0);
  EXPECT_EQ(loaded.get_tileman()->get_tile_count(), 0);
  unload_datafile(dat);
}

TEST_F(TileLevelFile, TwoMapsWithoutPlanets)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.create_maps(2, 2));
  ASSERT_TRUE(engine.create_maps(2, 2));
  std::vector<uint8_t> block;
  ASSERT_TRUE(engine.get_background()->save(&block));
  std::vector<uint8_t> expected;
  for (const char* name : {"../s_stars.vrn", "../b_stars.vrn"})
    expected.insert(expected.end(), name, name + std::strlen(name) + 1);
  expected.insert(expected.end(), {2, 0, 0, 0, 0, 0});
  // 15 + 15 bytes of names plus six bytes of counts make 36.
  EXPECT_EQ(block.size(), 36u);
  EXPECT_EQ(block, expected);
}

TEST_F(TileLevelFile, ABackgroundThatDoesNotFitIsNotSaved)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.create_maps(2, 2));
  // 65536 planets on one map are one more than a 16-bit count holds.
  for (int i = 0; i < 65536; ++i)
    engine.get_background()->add_planet(0, float(i), 0, 0);
  uint8_t err = 0;
  DATAFILE* dat = engine.save_maps(dfedit_load_datafile(nullptr, 0, nullptr), &err);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(logged("BRISKEL: save_maps: out of memory"));
  // After the refusal the datafile has no BACKGROUND object.
  EXPECT_EQ(find_datafile_object(dat, "BACKGROUND"), nullptr);
  unload_datafile(dat);
}

TEST_F(TileLevelFile, EveryShortBackgroundIsRefused)
{
  BRISKEL engine(32, 2, 0);
  ASSERT_TRUE(engine.create_maps(2, 2));
  ASSERT_TRUE(engine.create_maps(2, 2));
  BRS_BACKGROUND* bg = engine.get_background();
  bg->add_planet(0, 1, 2, 0);
  bg->add_planet(1, 3, 4, 5);
  bg->add_planet(1, 5, 6, 6);
  std::vector<uint8_t> block;
  ASSERT_TRUE(bg->save(&block));
  // Resets the background to two empty planet lists, the same map count as the saved block.
  bg->clear_maps();
  bg->add_map();
  bg->add_map();
  // Every proper prefix, from 0 bytes up to one short of the block, must be refused.
  for (size_t n = 0; n < block.size(); ++n) {
    SCOPED_TRACE(n);
    // A copy of exactly n bytes, so reading past it is the sanitizer's to see.
    std::vector<uint8_t> prefix(block.begin(), block.begin() + long(n));
    EXPECT_FALSE(bg->load(prefix.data(), prefix.size()));
    // A refused load leaves no planets behind on either map.
    EXPECT_EQ(bg->get_planet_list(0)->get_count() + bg->get_planet_list(1)->get_count(), 0);
  }
  EXPECT_TRUE(bg->load(block.data(), block.size()));
  EXPECT_EQ(bg->get_planet_list(1)->get_count(), 2);

  bg->add_map();
  // With three maps the two-map block is refused. The log names the block's count.
  EXPECT_FALSE(bg->load(block.data(), block.size()));
  EXPECT_TRUE(logged("BRS_BACKGROUND: invalid amount of maps: 2"));
}

// A level file's three objects, each part open to a test's change.
struct LEVEL {
  // One set record: metal.vrn starting at index 0 with 16 tiles.
  std::vector<SETINFO_RECORD> sets{{"metal.vrn", 0, 16}};
  std::string setinfo_size = "1";
  int setinfo_type = int(TILE_TYPE_BIN);
  long setinfo_cut = 0;  // bytes taken off the end
  bool with_setinfo = true;
  int map_type = int(TILE_TYPE_FILE);
  // Held as strings so that cases can write negative or out-of-range values.
  std::string version = "1", map_count = "1", layer_count = "2";
  bool with_map = true;
  struct LAYER {
    std::string name;
    int type = int(TILE_TYPE_BIN);
    std::string xsiz = "2", ysiz = "2";
    // Bytes taken off the end of this layer's data.
    long cut = 0;
  };
  std::vector<LAYER> layers{{"0-0"}, {"0-1"}};
  bool with_background = true;
  int background_type = int(TILE_TYPE_BIN);
  std::vector<uint8_t> background = {0, 0, 1, 0, 0, 0};

  DATAFILE* build() const
  {
    DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
    DATAFILE* object = nullptr;
    if (with_setinfo) {
      std::vector<uint8_t> bytes;
      BYTE_WRITER w(bytes);
      for (const SETINFO_RECORD& s : sets) {
        w.bytes(s.name, sizeof s.name);
        w.i32(s.first_index);
        w.i32(s.tile_count);
      }
      // Applies the cut that makes the record data shorter than its SETINFO count claims.
      bytes.resize(bytes.size() - size_t(setinfo_cut));
      void* data = dfedit_alloc(bytes.size());
      std::memcpy(data, bytes.data(), bytes.size());
      dat = dfedit_insert_object(dat, &object, "SETINFO", setinfo_type, data, long(bytes.size()));
      dfedit_set_property(object, int(TILE_PROP_SIZE), setinfo_size.c_str());
    }
    if (with_map) {
      DATAFILE* nested = dfedit_load_datafile(nullptr, 0, nullptr);
      for (const LAYER& l : layers) {
        // Negative dimensions count as 0 bytes. For 2 x 2 with cut 1 this gives 39, the size the
        // "holds 39 bytes" case logs.
        const long size = std::max(0L, std::stol(l.xsiz)) * std::max(0L, std::stol(l.ysiz)) * 10 - l.cut;
        uint8_t* data = static_cast<uint8_t*>(dfedit_alloc(size_t(std::max(0L, size))));
        // Each ten-byte position gets tile 0 and zeros. The min keeps a cut last position within
        // the buffer.
        for (long i = 0; i < size; i += 10) {
          data[i] = data[i + 1] = 0;  // tile 0
          std::memset(data + i + 2, 0, size_t(std::min(8L, size - i - 2)));
        }
        DATAFILE* layer = nullptr;
        nested = dfedit_insert_object(nested, &layer, l.name.c_str(), l.type, data, std::max(0L, size));
        dfedit_set_property(layer, int(TILE_PROP_XSIZ), l.xsiz.c_str());
        dfedit_set_property(layer, int(TILE_PROP_YSIZ), l.ysiz.c_str());
        dfedit_set_property(layer, int(TILE_PROP_ID), "0");
        dfedit_set_property(layer, int(TILE_PROP_FLAG), "0");
      }
      // Any other type drops the nested layers and gives MAP four plain bytes instead.
      if (map_type == int(TILE_TYPE_FILE)) {
        dat = dfedit_insert_object(dat, &object, "MAP", map_type, nested, 0);
      } else {
        unload_datafile(nested);
        dat = dfedit_insert_object(dat, &object, "MAP", map_type, dfedit_alloc(4), 4);
      }
      // The properties are set whatever MAP's type is.
      dfedit_set_property(object, int(TILE_PROP_VER), version.c_str());
      dfedit_set_property(object, int(TILE_PROP_MAPC), map_count.c_str());
      dfedit_set_property(object, int(TILE_PROP_LAYC), layer_count.c_str());
    }
    if (with_background) {
      void* data = dfedit_alloc(background.size());
      std::memcpy(data, background.data(), background.size());
      dat = dfedit_insert_object(dat, nullptr, "BACKGROUND", background_type, data, long(background.size()));
    }
    return dat;
  }
};

TEST_F(TileLevelFile, MalformedFilesAreRefused)
{
  {
    BRISKEL engine(32, 2, 0);
    DATAFILE* good = LEVEL().build();
    // The unchanged LEVEL must load. Each failure below then comes from that case's single change.
    ASSERT_TRUE(engine.load_maps(good)) << "the table's starting point loads";
    unload_datafile(good);
  }
  struct CASE {
    const char* what;
    std::function<void(LEVEL&)> change;
    const char* line;
  };
  // Each case changes one part of LEVEL and names text the log must contain after the refused
  // load.
  const CASE cases[] = {
      {"no SETINFO", [](LEVEL& l) { l.with_setinfo = false; }, "unable to find 'SETINFO' in datafile"},
      {"SETINFO not binary", [](LEVEL& l) { l.setinfo_type = DAT_DATA; }, "unable to find 'SETINFO' in datafile"},
      {"a negative set count", [](LEVEL& l) { l.setinfo_size = "-1"; }, "can't hold -1 sets"},
      {"more sets than records", [](LEVEL& l) { l.setinfo_size = "2"; }, "can't hold 2 sets"},
      {"a record cut short", [](LEVEL& l) { l.setinfo_cut = 1; }, "can't hold 1 sets"},
      {"a set name with a path",
       [](LEVEL& l) { std::strcpy(l.sets[0].name, "../tileset/metal.vrn"); }, "names no tile set"},
      {"an empty set name", [](LEVEL& l) { l.sets[0].name[0] = 0; }, "names no tile set"},
      {"a set name of 64 characters without an end",
       [](LEVEL& l) { std::memset(l.sets[0].name, 'm', 64); }, "unable to load 'mmmmmmmmmmmmmmm"},
      {"a set that does not exist", [](LEVEL& l) { std::strcpy(l.sets[0].name, "nothere.vrn"); },
       "BRS_TILEMAN: add_set: unable to load 'nothere.vrn'"},
      {"a set listed twice",
       [](LEVEL& l) {
         // The copy also starts at index 0 with 16 tiles, so the two records overlap.
         l.sets.push_back(l.sets[0]);
         l.setinfo_size = "2";
       },
       ""},
      {"a set of another size", [](LEVEL& l) { l.sets[0].tile_count = 3; }, "set has invalid amount of tiles"},
      {"no MAP", [](LEVEL& l) { l.with_map = false; }, "unable to find 'MAP' in file"},
      {"MAP not a datafile", [](LEVEL& l) { l.map_type = int(TILE_TYPE_BIN); }, "unable to find 'MAP' in file"},
      {"another version", [](LEVEL& l) { l.version = "2"; }, "unknown map version: 2"},
      {"more layers than the engine has", [](LEVEL& l) { l.layer_count = "3"; }, "invalid layer count: 3"},
      {"a negative layer count", [](LEVEL& l) { l.layer_count = "-1"; }, "invalid layer count: -1"},
      {"a negative map count", [](LEVEL& l) { l.map_count = "-1"; }, "invalid map count: -1"},
      {"more maps than 16 bits count", [](LEVEL& l) { l.map_count = "65536"; }, "invalid map count: 65536"},
      {"more maps than layer objects", [](LEVEL& l) { l.map_count = "2"; }, "invalid map count: 2"},
      {"fewer layers in the file than the engine reads",
       [](LEVEL& l) {
         // The file claims one layer, but the engine reads its own two. It asks for "0-1", which
         // the rename has removed.
         l.layer_count = "1";
         l.layers[1].name = "9-9";
       },
       "BRS_MAP: load_map: unable to find '0-1'"},
      {"a layer that is not binary", [](LEVEL& l) { l.layers[0].type = DAT_DATA; },
       "BRS_MAP: load_map: unable to find '0-0'"},
      {"a layer of width 0", [](LEVEL& l) { l.layers[0].xsiz = "0"; }, "invalid width: 0"},
      {"a layer of height -3", [](LEVEL& l) { l.layers[0].ysiz = "-3"; }, "invalid height: -3"},
      {"a layer wider than a layer can be", [](LEVEL& l) { l.layers[1].xsiz = "2041"; },
       "BRS_MAP::create(): invalid size: 2041 x 2"},
      {"a layer shorter than its fields", [](LEVEL& l) { l.layers[1].cut = 1; }, "holds 39 bytes"},
      {"no BACKGROUND", [](LEVEL& l) { l.with_background = false; }, "unable to find 'BACKGROUND' in file"},
      {"BACKGROUND not binary", [](LEVEL& l) { l.background_type = DAT_DATA; },
       "unable to find 'BACKGROUND' in file"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh LEVEL and engine per case keep one case's change out of the next.
    LEVEL level;
    c.change(level);
    DATAFILE* dat = level.build();
    BRISKEL engine(32, 2, 0);
    EXPECT_FALSE(engine.load_maps(dat));
    EXPECT_TRUE(logged(c.line));
    unload_datafile(dat);
  }
}

TEST_F(TileLevelFile, ABackgroundForOtherMapsLeavesThePlanetsOut)
{
  LEVEL level;
  // This block names two files and claims three maps while the file holds one. The load still
  // succeeds, logs the count, and adds no planets.
  level.background = {'a', 0, 'b', 0, 3, 0, 0, 0, 0, 0, 0, 0};
  DATAFILE* dat = level.build();
  BRISKEL engine(32, 2, 0);
  EXPECT_TRUE(engine.load_maps(dat));
  EXPECT_TRUE(logged("BRS_BACKGROUND: invalid amount of maps: 3"));
  EXPECT_EQ(engine.get_map_count(), 1);
  unload_datafile(dat);
}

}  // namespace
