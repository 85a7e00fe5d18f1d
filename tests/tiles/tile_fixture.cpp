/*
 * Builds tile sets in memory for the tile tests and prepares each test's environment.
 * make_test_tileset names each tile T00, T01 and so on, and gives it either one solid bitmap or a
 * nested datafile of frames F00, F01 and so on. TEST_TILESET loads the result, makes it its
 * manager's only set and builds the tile array, and its destructor undoes these steps in reverse.
 * TILE_TEST points data_dir at a copied data set and seeds rand() for as long as the test runs.
 */
#include "tile_fixture.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/system.h"
#include "dfedit/dfedit.h"
#include "mkdata/mkdata.h"
#include "support/test_data.h"
#include "tiles/tile_codes.h"

uint32_t test_tile_colour(int tile, int frame)
{
  // Tile 1, frame 2: r = 90, g = 200 - 120 = 80, b = 30 + 87 % 200 = 117, so 0x5A5075. From frame
  // 4 on, g is negative and the mask keeps its low byte, so frame 4 gives 216.
  const uint32_t r = uint32_t(40 + tile * 50) & 0xFF;
  const uint32_t g = uint32_t(200 - frame * 60) & 0xFF;
  const uint32_t b = uint32_t(30 + (tile * 7 + frame * 40) % 200) & 0xFF;
  return r << 16 | g << 8 | b;
}

namespace {

BITMAP* solid_bitmap(int side, uint32_t rgb)
{
  BITMAP* bmp = create_bitmap_ex(32, side, side);
  clear_to_color(bmp, makeacol32(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 255));
  return bmp;
}

}  // namespace

DATAFILE* make_test_tileset(const std::vector<TEST_TILE>& tiles)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (size_t t = 0; t < tiles.size(); ++t) {
    const TEST_TILE& tile = tiles[t];
    char name[16];
    std::snprintf(name, sizeof name, "T%02d", int(t));
    DATAFILE* object = nullptr;
    if (tile.frames == 0) {
      // Insertion may return a new datafile, so dat is reassigned each time; object receives the
      // inserted entry so the properties below can be set on it.
      dat = dfedit_insert_object(dat, &object, name, DAT_BITMAP, solid_bitmap(tile.side, test_tile_colour(int(t), 0)),
                                 0);
    } else {
      DATAFILE* nested = dfedit_load_datafile(nullptr, 0, nullptr);
      for (int f = 0; f < tile.frames; ++f) {
        char frame_name[16];
        std::snprintf(frame_name, sizeof frame_name, "F%02d", f);
        DATAFILE* frame = nullptr;
        nested = dfedit_insert_object(nested, &frame, frame_name, DAT_BITMAP,
                                      solid_bitmap(tile.side, test_tile_colour(int(t), f)), 0);
        // Weights beyond the frame count are ignored, and frames past the last weight get no PRI
        // property.
        if (size_t(f) < tile.weights.size())
          dfedit_set_property(frame, int(TILE_PROP_PRI), tile.weights[size_t(f)].c_str());
      }
      dat = dfedit_insert_object(dat, &object, name, DAT_FILE, nested, 0);
    }
    for (const auto& [code, text] : tile.props)
      dfedit_set_property(object, int(code), text.c_str());
  }
  return dat;
}

TEST_TILESET::TEST_TILESET(const std::vector<TEST_TILE>& tiles) : dat(make_test_tileset(tiles))
{
  set.load(dat);
  tileman.add_set(&set);
  tileman.generate_tilearray();
}

TEST_TILESET::~TEST_TILESET()
{
  // The manager drops the set and rebuilds its array first, so no tile array refers to the set's
  // tiles when they are cleared and the datafile is unloaded.
  tileman.clear_sets();
  tileman.generate_tilearray();
  set.clear();
  unload_datafile(dat);
}

bool write_data_file(const std::string& relative, DATAFILE* dat)
{
  return MKDATA(data_dir).write_datafile(relative, dat);
}

void TILE_TEST::SetUp()
{
  GFX_QUICK_START_TEST::SetUp();
  std::memcpy(saved_data_dir, data_dir, sizeof saved_data_dir);
  copy_test_data(dir.path());
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
  std::srand(1234);
}

void TILE_TEST::TearDown()
{
  std::memcpy(data_dir, saved_data_dir, sizeof data_dir);
  GFX_QUICK_START_TEST::TearDown();
}

bool TILE_TEST::logged(const std::string& text) const
{
  // The console wraps long lines at a blank, which it drops: joined with
  // blanks they read as logged.
  std::string all;
  for (const std::string& line : console_lines())
    all += line + " ";
  return all.find(text) != std::string::npos;
}
