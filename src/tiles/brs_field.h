#pragma once
#include <cstdint>

class BRS_TILE;
class BRS_TILEMAN;

// A field's record in a level file: u16 global index (0xFFFF: no field),
// i16 frame, animation counter, animation step, pulse counter, pulse
// direction (one byte each), i16 opacity x 1000; little-endian.
constexpr int32_t FIELD_RECORD_SIZE = 10;

// One grid position of a layer showing one tile. The tile's variation,
// delays, frame count and flags are copied when the tile is set; the frame,
// counters and opacity are the field's own state, which the level file keeps.
class BRS_FIELD {
 public:
  BRS_FIELD();
  ~BRS_FIELD();
  BRS_FIELD(const BRS_FIELD&) = delete;
  BRS_FIELD& operator=(const BRS_FIELD&) = delete;

  void set_position(int32_t x, int32_t y, int32_t field_size);
  // Shows the tile at that global index (releasing the old one); an index
  // the tile manager lacks leaves the field cleared. An autotile's variation
  // is drawn at random by its weights.
  void set_tile(BRS_TILEMAN* tileman, int32_t index);
  // Releases the tile; every number back to empty (index -1).
  void clear();
  // After a renumbering of the tiles: the new global index, the tile staying.
  void set_index(int32_t index) { global_index = index; }
  // After a renumbering that left the field without a tile: its set may be
  // gone already, so the tile is dropped without being touched.
  void forget_tile();
  // The editor's preview: an index and nothing else, drawn through the index.
  void set_preview_index(int32_t index);

  void save_record(uint8_t* record) const;
  // set_tile with the stored index, then the stored state, made consistent:
  // a frame outside the tile becomes 0, a step or direction becomes +1 or -1.
  void load_record(const uint8_t* record, BRS_TILEMAN* tileman);
  // One logic tick of the animation and the opacity pulse.
  void animate();

  int32_t get_x() const { return grid_x; }
  int32_t get_y() const { return grid_y; }
  int32_t get_px() const { return pixel_x; }
  int32_t get_py() const { return pixel_y; }
  BRS_TILE* get_tile() const { return tile; }
  int32_t get_index() const { return global_index; }
  int32_t get_frame() const { return frame; }
  void set_frame(int32_t f);
  int32_t get_variation() const { return variation; }
  float get_opacity() const { return opacity; }
  uint32_t get_flags() const { return flags; }
  bool is_animated() const;
  int32_t get_anim_counter() const { return anim_counter; }
  int32_t get_anim_step() const { return anim_step; }
  int32_t get_pulse_counter() const { return pulse_counter; }
  int32_t get_pulse_direction() const { return pulse_direction; }

 private:
  BRS_TILE* tile;
  int16_t grid_x, grid_y;
  int32_t pixel_x, pixel_y;
  int32_t global_index;  // -1: no tile
  int16_t frame;
  int32_t variation;
  uint8_t anim_delay;
  int8_t anim_counter;
  int8_t anim_step;
  uint8_t frame_count;
  uint8_t pulse_delay;
  int8_t pulse_counter;
  int8_t pulse_direction;
  float opacity;
  uint32_t flags;
};
