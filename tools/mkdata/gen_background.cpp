#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/mkdata.h"
#include "mkdata/tile_data.h"

namespace {

struct PLANET_LOOK {
  int side;
  COLOUR lit, dark;
  uint32_t seed;  // surface bands
};

const PLANET_LOOK planet_looks[] = {
    {48, COLOUR{200, 190, 170, 255}, COLOUR{20, 18, 16, 255}, 1},   // moon
    {64, COLOUR{210, 120, 70, 255}, COLOUR{26, 10, 6, 255}, 2},     // rust
    {96, COLOUR{90, 170, 230, 255}, COLOUR{6, 12, 30, 255}, 3},     // ocean
    {128, COLOUR{230, 200, 140, 255}, COLOUR{30, 20, 10, 255}, 4},  // gas giant
    {128, COLOUR{120, 200, 120, 255}, COLOUR{8, 20, 10, 255}, 5},   // green
    {160, COLOUR{180, 120, 220, 255}, COLOUR{16, 8, 26, 255}, 6},   // violet
    {192, COLOUR{240, 230, 250, 255}, COLOUR{20, 24, 40, 255}, 7},  // ice
    {256, COLOUR{250, 160, 90, 255}, COLOUR{36, 12, 6, 255}, 8},    // giant
};

// A lit sphere filling its square with a soft edge of a pixel or two and
// nothing outside, with faint bands across it.
BITMAP* draw_planet(const PLANET_LOOK& look)
{
  BITMAP* bmp = make_rgba_bitmap(look.side, look.side);
  const double c = look.side / 2.0, radius = look.side / 2.0 - 0.5;
  shaded_planet(bmp, c, c, radius, look.lit, look.dark, COLOUR{0, 0, 0, 0}, -1.0, -0.6);
  for (int y = 0; y < look.side; ++y)
    for (int x = 0; x < look.side; ++x) {
      const COLOUR p = from_pixel(getpixel(bmp, x, y));
      const double edge = std::clamp((radius - std::hypot(x + 0.5 - c, y + 0.5 - c)) / 2.0, 0.0, 1.0);
      if (p.a == 0 || edge <= 0) {
        putpixel(bmp, x, y, to_pixel(COLOUR{255, 0, 255, 0}));
        continue;
      }
      const double band = periodic_noise(x * 0.3, y * 2.5, look.side, 4, 3, look.seed);
      COLOUR shaded = mix(p, look.dark, 0.25 * band);
      shaded.a = int(std::lround(255 * edge));
      putpixel(bmp, x, y, to_pixel(shaded));
    }
  return bmp;
}

// A small star of side x side pixels, soft round, tinted.
BITMAP* draw_star(int side, COLOUR tint)
{
  BITMAP* bmp = make_rgba_bitmap(side, side);
  soft_disc(bmp, side / 2.0, side / 2.0, side / 4.0, side / 4.0, tint);
  return bmp;
}

}  // namespace

DATAFILE* make_planet_set()
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (int i = 0; i < 8; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "P%02d", i);
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, draw_planet(planet_looks[i]), 0);
  }
  return dat;
}

DATAFILE* make_small_star_set()
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  // Star 0 is also every distant star: a plain white dot.
  dat = dfedit_insert_object(dat, nullptr, "S00", DAT_BITMAP, draw_star(3, palette::white), 0);
  const COLOUR tints[] = {palette::white, COLOUR{170, 200, 255, 255}, COLOUR{255, 230, 160, 255}};
  for (int i = 1; i < 32; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "S%02d", i);
    const int side = 2 + (i * 7) % 6;  // 2 .. 7
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, draw_star(side, tints[i % 3]), 0);
  }
  return dat;
}

DATAFILE* make_spacefog()
{
  const int side = 256;
  BITMAP* bmp = make_rgba_bitmap(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Wisps: noise folded so it forms ridges, periodic in 256 so the tiles
      // meet without seams.
      const double n = periodic_noise(x, y, side, 4, 5, 0xf06u);
      const double wisp = std::clamp(1.0 - std::abs(n - 0.5) * 2.6, 0.0, 1.0);
      const double body = periodic_noise(x, y, side, 2, 3, 0xf07u);
      const double k = std::clamp(0.55 * wisp + 0.45 * body, 0.0, 1.0);
      const COLOUR c{60 + int(80 * k), 10 + int(20 * k), 10 + int(30 * body), 16 + int(94 * k * k)};
      putpixel(bmp, x, y, to_pixel(c));
    }
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  return dfedit_insert_object(dat, nullptr, "RED", DAT_BITMAP, bmp, 0);
}

// The space background: planet types, small stars and the fog.
bool gen_background(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  return out.write_datafile("gfx/b_stars.vrn", make_planet_set()) &&
         out.write_datafile("gfx/s_stars.vrn", make_small_star_set()) &&
         out.write_datafile("gfx/spacefog.vrn", make_spacefog());
}
