#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/list.h"
#include "tiles/collider.h"

struct DATAFILE;
class BRS_BACKGROUND;
class BRS_MAP;
class BRS_TILE;
class BRS_TILEMAN;

// The tile engine as the rest of the program sees it: a list of maps, each a
// stack of equally sized tile layers (layer 0 under the game objects and the
// only one with walls, layer 1 over them), the tile manager and the space
// background. One per level. Maps are addressed by position, layers by
// number. Main thread only.
class BRISKEL {
 public:
  // map_flags (MAP_VERBOSE, MAP_ENDLESS) go to every new layer and the tile
  // manager. Starts at once: is_initialized() tells how that went.
  BRISKEL(int32_t field_size, int32_t layers, uint32_t map_flags);
  ~BRISKEL();
  BRISKEL(const BRISKEL&) = delete;
  BRISKEL& operator=(const BRISKEL&) = delete;

  bool is_initialized() const { return ok; }
  // The tile manager and the background (half the screen width of stars).
  bool init();
  void shutdown();

  // Appends a map of w x h fields per layer; false (nothing appended) when a
  // layer can't be made.
  bool create_maps(int32_t w, int32_t h);
  void remove_map(int32_t index);
  // Every map and planet list goes; every tile's usage count is 0.
  void clear();

  // Null for a pair outside the maps (logged when there are maps).
  BRS_MAP* get_map(int32_t map, int32_t layer) const;
  int32_t get_map_count() const { return int32_t(maps.size()); }
  int32_t get_layer_count() const { return layers; }
  // Layer 0 of the first map whose layer 0 has that ID.
  BRS_MAP* find_map_by_id(uint32_t id) const;

  void draw_map(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y, int32_t map,
                int32_t layer);
  void draw_background(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y,
                       int32_t map);
  // One logic tick of every layer's animation.
  void animate();
  // The wall test of that layer (COLLIDE_* bits, brs_map.h); 0 for a layer
  // that does not exist. cells holds the object's cell entries (cell_entry.h).
  uint32_t check_collision(BRS_COLLIDER* object, int32_t map, int32_t layer, LIST<int>* cells);
  // Renumbers every field after the tile-set list changed and the tile
  // manager made its new array.
  void reassign_tiles();

  // The editor's cursor tile.
  void set_preview(int32_t px, int32_t py, int32_t index, int32_t map, int32_t layer);
  void clear_preview();

  int32_t get_planet_type_count() const;
  BRS_TILE* get_planet_type(int32_t index) const;
  BRS_TILEMAN* get_tileman() const { return tileman.get(); }
  BRS_BACKGROUND* get_background() const { return background.get(); }
  int32_t get_field_size() const { return field_size; }

  // Appends "SETINFO", "MAP" and "BACKGROUND" to a level datafile and returns
  // it (it may have moved); *err = 1 when a part could not be written, else
  // left as the caller set it.
  DATAFILE* save_maps(DATAFILE* dat, uint8_t* err);
  // Activates the sets of "SETINFO" and appends the maps of "MAP" with the
  // planets of "BACKGROUND". False with a log line on anything missing or
  // malformed; what was read stays for the caller to discard.
  bool load_maps(DATAFILE* dat);

 private:
  using LAYERS = std::vector<std::unique_ptr<BRS_MAP>>;

  bool ok;
  std::unique_ptr<BRS_TILEMAN> tileman;
  std::vector<LAYERS> maps;
  int32_t layers;
  int32_t field_size;
  int32_t preview_map, preview_layer;
  uint32_t map_flags;
  std::unique_ptr<BRS_BACKGROUND> background;
};
