#pragma once
#include <cstdint>
#include <vector>

#include "base/list.h"

struct BITMAP;
class TEXTURE;

// One tile of a sliced bitmap, in source pixels.
struct SLICE_RECT {
  int32_t x, y, w, h;
};
// The tiles of a w by h bitmap, at most 256 by 256 each, column by column.
std::vector<SLICE_RECT> slice_rects(int32_t w, int32_t h);

// A bitmap of any size shown at full resolution as a grid of textures. Made
// and deleted by its user; the tiles are made at the first draw and live in
// GFX_CONTROL's texture list, so they follow mode changes. The source bitmap
// is not owned; the tile bitmaps are.
class TEXTURE_SLICED {
 public:
  TEXTURE_SLICED(BITMAP* bitmap, const char* name);
  ~TEXTURE_SLICED();
  TEXTURE_SLICED(const TEXTURE_SLICED&) = delete;
  TEXTURE_SLICED& operator=(const TEXTURE_SLICED&) = delete;

  void create();
  void destroy();
  void draw(int32_t x, int32_t y);

  int32_t get_width() const;
  int32_t get_columns() const { return columns; }
  int32_t get_rows() const { return rows; }
  bool is_created() const { return created != 0; }
  // Column by column, top to bottom within a column.
  LIST<TEXTURE>& get_tiles() { return tiles; }

 private:
  LIST<TEXTURE> tiles;
  LIST<BITMAP> tile_bitmaps;
  BITMAP* bitmap;
  int32_t columns;
  int32_t rows;
  uint8_t created;
  const char* name;
};
