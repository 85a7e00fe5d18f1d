#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/list.h"

struct DATAFILE;
class BRS_TILE;
class BRS_TILESET;
class TEXTURE;

// A distant star: screen position, depth 0 .. 99 (deeper ones move slower
// and are drawn only when near), and the small-star tile it shows (always 0).
struct STAR {
  float x, y;
  float depth;
  int32_t tile;
};

// One of the small stars, one per tile of the small-star set.
struct SMALL_STAR {
  float x, y;
  BRS_TILE* tile;
};

// A planet of one map, at background coordinates: drawn at the view's
// x + x - scroll x / 2. Allocated with new; the planet lists own them.
struct PLANET {
  float x, y;
  BRS_TILE* tile;
  int32_t type;  // index of the tile in the planet set
};

// What lies behind the tile layers: distant stars scrolling by depth, the
// small stars of a tile set, a tiled space fog and the planets of each map,
// which scroll at half speed. Keeps one planet list per map of the engine.
class BRS_BACKGROUND {
 public:
  BRS_BACKGROUND();
  ~BRS_BACKGROUND();
  BRS_BACKGROUND(const BRS_BACKGROUND&) = delete;
  BRS_BACKGROUND& operator=(const BRS_BACKGROUND&) = delete;

  // The stars, both sets (names in the tile-set folder) and the fog. False
  // with a log line when a set can't be loaded; a missing fog file or its
  // "RED" image is fatal.
  bool init(int32_t star_count, const char* planet_set, const char* small_star_set);
  void clear();

  // New random places for every star, on a screen of at least 1 x 1.
  void randomize_stars();
  // Moves the stars and the fog by the background's movement (the negated
  // change of the scroll position) in a view of view_w x view_h.
  void scroll_stars(float dx, float dy, int32_t view_w, int32_t view_h);
  void draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y, int32_t map);

  void add_map();
  void remove_map(int32_t index);
  void clear_maps();
  // Nothing when the map has no list or the planet set no tile of that type.
  void add_planet(int32_t map, float x, float y, int32_t type);
  // The last planet whose image holds (x, y) strictly inside goes.
  void remove_planet_at(int32_t map, float x, float y);
  // The planets of a map (null when it has no list); the editor adds and
  // removes PLANETs made with new.
  LIST<PLANET>* get_planet_list(int32_t map) const;
  int32_t get_map_count() const { return int32_t(planet_lists.size()); }

  // The level file's "BACKGROUND" block: both set names, the map count, and
  // per map its planets. False with a log line (no block) when a count does
  // not fit 16 bits.
  bool save(std::vector<uint8_t>* block) const;
  // Reads a block of size bytes; the names are skipped, and the map count
  // must be the number of planet lists. False with a log line otherwise or
  // when the block is short.
  bool load(const uint8_t* block, size_t size);

  BRS_TILESET* get_planet_set() const { return planet_set; }
  BRS_TILESET* get_small_star_set() const { return small_star_set; }
  int32_t get_star_count() const { return star_count; }
  const STAR* get_stars() const { return stars.get(); }
  int32_t get_small_star_count() const { return small_star_count; }
  const SMALL_STAR* get_small_stars() const { return small_stars.get(); }
  float get_fog_x() const { return fog_x; }
  float get_fog_y() const { return fog_y; }
  TEXTURE* get_fog_texture() const { return fog_texture; }

 private:
  void free_sets();

  std::vector<std::unique_ptr<LIST<PLANET>>> planet_lists;
  std::unique_ptr<SMALL_STAR[]> small_stars;
  int32_t small_star_count;
  std::unique_ptr<STAR[]> stars;
  int32_t star_count;
  BRS_TILESET* planet_set;
  char planet_set_name[64];
  BRS_TILESET* small_star_set;
  char small_star_set_name[64];
  DATAFILE* fog_datafile;
  TEXTURE* fog_texture;
  float fog_x, fog_y;
  int32_t last_scroll_x, last_scroll_y;
};
