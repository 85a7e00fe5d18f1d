/*
 * Builds a new 32-bit bitmap from a tile, taking each pixel's alpha from an 8-bit mask of the same
 * size. It returns null with an error line when the sizes or the mask depth don't match, or when
 * the bitmap can't be made.
 */
#include "base/mask_tile.h"

#include <allegro.h>

#include "base/system_control.h"

BITMAP* mask_tile(BITMAP* tile, BITMAP* mask)
{
  if (!tile || !mask || tile->w != mask->w || tile->h != mask->h) {
    system_log_level(LOG_LEVEL_ERROR, "mask_tile(): the tile must have the same size as the mask");
    return nullptr;
  }
  // A mask loaded with colour conversion on comes out at the screen's depth;
  // its raw pixels would then be colours, not the 0..255 alpha steps.
  if (bitmap_color_depth(mask) != 8) {
    system_log_level(LOG_LEVEL_ERROR, "mask_tile(): the mask must be an 8-bit bitmap");
    return nullptr;
  }
  BITMAP* result = create_bitmap_ex(32, tile->w, tile->h);
  if (!result) {
    system_log_level(LOG_LEVEL_ERROR, "mask_tile(): unable to create result bitmap");
    return nullptr;
  }
  const int depth = bitmap_color_depth(tile);
  for (int y = 0; y < tile->h; ++y) {
    for (int x = 0; x < tile->w; ++x) {
      int m = getpixel(mask, x, y);
      int c = getpixel(tile, x, y);
      int r = getr_depth(depth, c);
      int g = getg_depth(depth, c);
      int b = getb_depth(depth, c);
      int a;
      if (m >= 255) {
        a = 255;
      } else if (m < 100) {
        a = 0;
      } else {
        a = m;
        // Between 100 and 254, each channel is darkened by 255 - m and floored at 0. For m = 180,
        // r = 200 gives 125 with alpha 180, and r = 50 gives 0.
        r = r + m - 255 < 0 ? 0 : r + m - 255;
        g = g + m - 255 < 0 ? 0 : g + m - 255;
        b = b + m - 255 < 0 ? 0 : b + m - 255;
      }
      putpixel(result, x, y, makeacol_depth(32, r, g, b, a));
    }
  }
  return result;
}
