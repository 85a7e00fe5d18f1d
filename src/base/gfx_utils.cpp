/*
 * Whole-degree sine and cosine lookups, a vector length, texture side rounding and mask_tile,
 * which builds a 32-bit bitmap from a tile whose alpha comes from an 8-bit mask.
 */
#include "base/gfx_utils.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "base/system.h"
#include "base/system_control.h"

float sine_table[360];
float cosine_table[360];

void init_trig_tables()
{
  for (int d = 0; d < 360; ++d) {
    // Degrees to radians: 90 becomes pi / 2.
    double r = d * 3.141592653589793 / 180.0;
    sine_table[d] = float(std::sin(r));
    cosine_table[d] = float(std::cos(r));
  }
}

namespace {
// In 64 bits so that INT_MIN's modulus can't overflow when made positive.
int wrap_degrees(int32_t a) { return int((int64_t(a) % 360 + 360) % 360); }
}  // namespace

// Example: -30 wraps as (-30 % 360 + 360) % 360 = 330.
float sin_deg(int32_t degrees) { return sine_table[wrap_degrees(degrees)]; }
float cos_deg(int32_t degrees) { return cosine_table[wrap_degrees(degrees)]; }

float vec_length(float x, float y)
{
  float xx = x * x;
  float yy = y * y;
  return std::sqrt(xx + yy);
}

int32_t pow2_texture_size(int32_t n)
{
  // The absolute value is taken in 64 bits, so INT_MIN does not overflow.
  int64_t a = std::llabs(int64_t(n));
  if (a == 0)
    return 1;
  if (a == 1)
    return 2;
  int32_t size = 4;
  // Doubles from 4 and stops at 256. For example, 100 goes 4, 8, 16, 32, 64, 128 and gives 128,
  // while 300 stops at 256.
  while (size < 256 && size < a)
    size *= 2;
  return size;
}

BITMAP* mask_tile(BITMAP* tile, BITMAP* mask)
{
  if (!tile || !mask || tile->w != mask->w || tile->h != mask->h) {
    system_log_level(2, "mask_tile(): the tile must have the same size as the mask");
    return nullptr;
  }
  // A mask loaded with colour conversion on comes out at the screen's depth;
  // its raw pixels would then be colours, not the 0..255 alpha steps.
  if (bitmap_color_depth(mask) != 8) {
    system_log_level(2, "mask_tile(): the mask must be an 8-bit bitmap");
    return nullptr;
  }
  BITMAP* result = create_bitmap_ex(32, tile->w, tile->h);
  if (!result) {
    system_log_level(2, "mask_tile(): unable to create result bitmap");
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
        // Darkened by 255 - m, with a floor of 0. For m 200 and r 100, r becomes 45 and a becomes
        // 200; r 30 would give 0.
        r = r + m - 255 < 0 ? 0 : r + m - 255;
        g = g + m - 255 < 0 ? 0 : g + m - 255;
        b = b + m - 255 < 0 ? 0 : b + m - 255;
      }
      putpixel(result, x, y, makeacol_depth(32, r, g, b, a));
    }
  }
  return result;
}
