#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct DATAFILE;
class TEXTURE;

// Flags of a tile; each field showing the tile keeps a copy.
constexpr uint32_t TILE_BLOCK = 0x1;          // "BLOK"
constexpr uint32_t TILE_GENERATED = 0x2;      // 47 masked images per source frame
constexpr uint32_t TILE_ANIM_FORWARD = 0x4;   // "ANIM" 1
constexpr uint32_t TILE_ANIM_BACKWARD = 0x8;  // "ANIM" 2
constexpr uint32_t TILE_ANIM_PINGPONG = 0x10; // "ANIM" 3
constexpr uint32_t TILE_IN_USE = 0x20;        // some field shows it
constexpr uint32_t TILE_PULSE = 0x40;         // "TSPD" above 0: the opacity pulses
constexpr uint32_t TILE_ANIMATED = TILE_ANIM_FORWARD | TILE_ANIM_BACKWARD | TILE_ANIM_PINGPONG | TILE_PULSE;

// The images one field can show: frames (animation, or for an autotile the
// 47 shapes) times variations (for an autotile, one per source frame, picked
// at random by the "PRI " weights). Made from one object of a tile-set
// datafile, whose bitmaps a plain tile's textures point into, so the set keeps
// that datafile loaded; a generated tile owns its bitmaps.
class BRS_TILE {
 public:
  BRS_TILE();
  ~BRS_TILE();
  BRS_TILE(const BRS_TILE&) = delete;
  BRS_TILE& operator=(const BRS_TILE&) = delete;

  // Images and properties from a "BMP " or "FILE" object; any other type
  // logs "invalid data" and leaves no images. Null is logged and ignored.
  void set_gfx(DATAFILE* object);
  // Replaces the frames with 47 masked images per frame, the masks coming
  // from the named file in the tile-mask folder (47 8-bit bitmaps). A missing
  // or broken mask file leaves the tile plain, with a log line.
  void generate_tileset(const char* mask_name);

  // Null for a frame or variation outside the tile (logged when too big).
  TEXTURE* get_image(int32_t frame) const;
  TEXTURE* get_image(int32_t frame, int32_t variation) const;
  // Draws that image in white at the given opacity (clamped to 0..1), if it
  // exists.
  void draw(int32_t x, int32_t y, float alpha, int32_t frame, int32_t variation) const;

  // The usage count follows the fields showing the tile; TILE_IN_USE says it
  // is above 0.
  void add_used(int32_t delta);
  // Uploads every image again; true when every upload worked (always under
  // the dedicated server, which uploads nothing).
  bool recreate_textures();
  void clear();

  uint32_t get_flags() const { return flags; }
  bool has_flag(uint32_t mask) const { return (flags & mask) != 0; }
  int32_t get_frames() const { return frames; }
  int32_t get_variations() const { return variations; }
  int32_t get_sped() const { return speed; }
  int32_t get_tspd() const { return pulse_speed; }
  float get_opacity() const { return opacity; }
  // The weight of variation i; 0 without weights or outside the variations.
  int32_t get_pri(int32_t i) const;
  int32_t get_used() const { return usage; }
  int32_t get_index() const { return global_index; }
  void set_index(int32_t index) { global_index = index; }

 private:
  void free_images(std::unique_ptr<TEXTURE*[]>& list, int32_t count, bool own_bitmaps);

  std::unique_ptr<TEXTURE*[]> images;  // image (frame, variation) at variation * frames + frame
  int32_t frames;
  int32_t variations;
  std::unique_ptr<int32_t[]> weights;  // per variation of a generated tile
  int32_t weight_count;
  uint32_t flags;
  int32_t speed;
  int32_t pulse_speed;
  float opacity;
  int32_t global_index;
  int32_t usage;
  // Textures keep their name pointer; the mask file is unloaded once the
  // images are made, so the names of generated images are kept here.
  std::unique_ptr<std::string[]> mask_names;
};
