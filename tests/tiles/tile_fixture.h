#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/gfx_fixture.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"

struct DATAFILE;

// One tile of a tile set made for a test: a single bitmap, or (frames > 0) a
// "FILE" of that many bitmaps, with the given properties (code, text) and
// per-frame "PRI " weights. Pixels are opaque, one colour per tile and frame
// (test_tile_colour).
struct TEST_TILE {
  int frames = 0;
  std::vector<std::pair<uint32_t, std::string>> props;
  std::vector<std::string> weights;
  int side = 32;
};
DATAFILE* make_test_tileset(const std::vector<TEST_TILE>& tiles);

// Such a set, active alone in its own tile manager, with its tile array
// made. Fields showing its tiles must go before it does.
struct TEST_TILESET {
  explicit TEST_TILESET(const std::vector<TEST_TILE>& tiles);
  ~TEST_TILESET();
  TEST_TILESET(const TEST_TILESET&) = delete;
  TEST_TILESET& operator=(const TEST_TILESET&) = delete;

  DATAFILE* dat;
  BRS_TILESET set;
  BRS_TILEMAN tileman{0};
};
// 0xRRGGBB of tile t's frame f.
uint32_t test_tile_colour(int tile, int frame);

// Writes a datafile into the data directory as the builder does (and
// unloads it); false when it can't be written.
bool write_data_file(const std::string& relative, DATAFILE* dat);

// The tile engine's tests: the dedicated server's graphics (textures listed,
// never uploaded) over a copy of the generated data set, which is the data
// directory until the test ends, and a seeded rand().
class TILE_TEST : public GFX_QUICK_START_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Whether the log lines on the console hold the text.
  bool logged(const std::string& text) const;

 private:
  char saved_data_dir[256] = {};
};
