#pragma once
#include <cstdint>
#include <vector>

class BRISKEL;
class OBJ_HANDLER;

// Where a ship died, shown on the minimap for 25 ticks.
struct MINIMAP_MARKER {
  int32_t x, y;  // world pixels
  int32_t timer;
};

// The minimap in the top right corner: walls of tile layer 0 as dots, ships,
// items and shots as small squares, and a marker where a ship died that turns
// from red to grey. World distances shrink by 8; the map's centre shows the
// world point the view looks at.
class HUD_MINIMAP {
 public:
  static constexpr int32_t MARKER_TICKS = 25;
  // World pixels per minimap pixel.
  static constexpr int32_t SCALE = 8;

  void set_world(BRISKEL* tile_engine, OBJ_HANDLER* object_handler);
  // One tick: every ship in its last tick before deletion leaves a marker,
  // then every marker ages and the expired ones go.
  void update();
  // The minimap of the map around the world point (cx, cy), in the MINIMAP
  // texture's frame; nothing without that texture.
  void draw(int32_t cx, int32_t cy, int32_t map);

  const std::vector<MINIMAP_MARKER>& get_markers() const { return markers; }
  // A marker's colour at its timer, 0..1 each: reddish when new, grey at 0.
  static void marker_colour(int32_t timer, float* r, float* g, float* b);

 private:
  BRISKEL* tiles = nullptr;
  OBJ_HANDLER* handler = nullptr;
  std::vector<MINIMAP_MARKER> markers;
};
