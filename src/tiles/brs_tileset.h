#pragma once
#include <cstdint>
#include <memory>

struct DATAFILE;
class BRS_TILE;

// One tile-set datafile and its tiles, one per object in object order. The
// set keeps its datafile loaded: plain tiles draw from its bitmaps.
class BRS_TILESET {
 public:
  BRS_TILESET();
  ~BRS_TILESET();
  BRS_TILESET(const BRS_TILESET&) = delete;
  BRS_TILESET& operator=(const BRS_TILESET&) = delete;

  // Loads the named file of the tile-set folder and owns it; the name is kept
  // (at most 63 characters). False with a log line when it can't be opened
  // or holds no tile.
  bool load(const char* name);
  // Makes the tiles of a datafile that the caller keeps (not owned).
  bool load(DATAFILE* datafile);
  void clear();
  void recreate_textures();
  // Whether any of its tiles is shown by some field.
  bool is_in_use() const;

  const char* get_name() const { return name; }
  int32_t get_tile_count() const { return tile_count; }
  // Null outside 0 .. count-1.
  BRS_TILE* get_tile(int32_t index) const;

 private:
  bool make_tiles();

  char name[64];
  std::unique_ptr<BRS_TILE*[]> tiles;
  int32_t tile_count;
  DATAFILE* datafile;
  bool owns_datafile;
};
