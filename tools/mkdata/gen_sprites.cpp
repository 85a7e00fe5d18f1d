/*
 * Draws the sprite datafiles under gfx/sprites. Each make_ function draws one or more RGBA bitmaps
 * and passes them, in order, to frames_file; gen_sprites pairs each file name with a maker in a
 * table and writes them all. Animated sprites are loops built from the same shapes with one
 * parameter varied per frame: a pulse value, a rotation angle or a time t from early to late. The
 * soft dot serves two files, shipdrv.vrn and p_explo.vrn.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mkdata/draw.h"
#include "mkdata/mkdata.h"
#include "mkdata/ship_art.h"
#include "mkdata/sprite_draw.h"

// The sprites of the game objects: ships, shots, explosions, exhaust and map
// markers. Every sprite points its nose along +x (angle 0 flies right); the
// frames of a file are named F00, F01, ... so the writer's sort keeps their
// order. Random details come from fixed seeds, so every build draws the same.

namespace {

// ---------------------------------------------------------------- small sprites

// A white dot whose alpha falls off as (1 - r / 8)^2; the code tints it.
DATAFILE* make_soft_dot()
{
  BITMAP* bmp = make_rgba_bitmap(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double r = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
      // Measured from each pixel's centre: at r = 4, k = 0.5 and alpha is 64.
      const double k = std::max(0.0, 1.0 - r / 8);
      if (k > 0)
        putpixel(bmp, x, y, to_pixel(COLOUR{255, 255, 255, int(std::lround(255 * k * k))}));
    }
  return frames_file({bmp});
}

DATAFILE* make_laser()
{
  std::vector<BITMAP*> frames;
  // The pulse rises and falls back (1, 0.8, 0.6, 0.8), so the last frame leads smoothly into the
  // first.
  const double pulse[4] = {1.0, 0.8, 0.6, 0.8};
  for (double p : pulse) {
    BITMAP* bmp = make_rgba_bitmap(16, 8);
    // Three layers, outer glow, pink body and white core; the glow is 4 + p wide with alpha 150 +
    // 80p, so 5 and 230 at p = 1, 4.6 and 198 at p = 0.6.
    thick_line(bmp, {2.5, 4}, {13.5, 4}, 4.0 + p, COLOUR{255, 50, 110, int(150 + 80 * p)});
    thick_line(bmp, {3.5, 4}, {12.5, 4}, 2.2, COLOUR{255, 140, 180, 255});
    thick_line(bmp, {4.5, 4}, {11.5, 4}, 0.6 + 0.8 * p, with_alpha(palette::white, int(200 + 55 * p)));
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

DATAFILE* make_bullet()
{
  std::vector<BITMAP*> frames;
  const double pulse[4] = {1.0, 0.75, 0.5, 0.75};
  for (double p : pulse) {
    BITMAP* bmp = make_rgba_bitmap(8, 8);
    soft_disc(bmp, 4, 4, 1.6, 1.8, COLOUR{255, 200, 60, 230});
    soft_disc(bmp, 4.3, 4, 1.0, 0.6, COLOUR{255, 240, 160, 255});
    soft_disc(bmp, 4.5, 4, 0.3 + 0.6 * p, 0.5, with_alpha(palette::white, int(160 + 95 * p)));
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

DATAFILE* make_parasite()
{
  std::vector<BITMAP*> frames;
  for (int f = 0; f < 4; ++f) {
    BITMAP* bmp = make_rgba_bitmap(16, 16);
    for (int k = 0; k < 6; ++k) {
      // Six spikes 60 degrees apart turn 15 degrees a frame, so a fifth frame would match the
      // first and the four loop seamlessly.
      const double a = (15.0 * f + 60.0 * k) * SPRITE_PI / 180;
      const double ca = std::cos(a), sa = std::sin(a);
      // A triangle with its base 1.6 either side of the ray at radius 3.5 and its tip at radius
      // 7.6.
      fill_poly(bmp, {{8 + 3.5 * ca - 1.6 * sa, 8 + 3.5 * sa + 1.6 * ca}, {8 + 7.6 * ca, 8 + 7.6 * sa},
                      {8 + 3.5 * ca + 1.6 * sa, 8 + 3.5 * sa - 1.6 * ca}},
                COLOUR{120, 220, 70, 255});
    }
    shaded_planet(bmp, 8, 8, 4.6, COLOUR{150, 240, 90, 255}, COLOUR{20, 70, 20, 255}, COLOUR{200, 255, 140, 0},
                  -1, -1);
    // Darker pores that turn with the spikes.
    for (int k = 0; k < 3; ++k) {
      // The 30 degree offset puts the three pores between spikes.
      const double a = (15.0 * f + 120.0 * k + 30) * SPRITE_PI / 180;
      soft_disc(bmp, 8 + 2.2 * std::cos(a), 8 + 2.2 * std::sin(a), 0.6, 0.6, COLOUR{30, 90, 30, 220});
    }
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

DATAFILE* make_mine()
{
  std::vector<BITMAP*> frames;
  for (int f = 0; f < 2; ++f) {
    BITMAP* bmp = make_rgba_bitmap(16, 16);
    for (int k = 0; k < 8; ++k) {
      const double a = k * SPRITE_PI / 4;
      soft_disc(bmp, 8 + 6.2 * std::cos(a), 8 + 6.2 * std::sin(a), 1.0, 0.6, COLOUR{150, 155, 165, 255});
    }
    shaded_planet(bmp, 8, 8, 5.4, COLOUR{125, 128, 138, 255}, COLOUR{22, 22, 28, 255}, COLOUR{170, 175, 190, 0},
                  -1, -1);
    // Frame 0 is an unlit dark red centre and frame 1 a glowing one, so the two frames blink.
    if (f == 0) {
      soft_disc(bmp, 8, 8, 1.4, 0.6, COLOUR{90, 15, 15, 255});
    } else {
      glow(bmp, 8, 8, 5.0, COLOUR{255, 40, 30, 255}, 0.9);
      soft_disc(bmp, 8, 8, 1.5, 0.7, COLOUR{255, 70, 50, 255});
      soft_disc(bmp, 8, 8, 0.5, 0.5, COLOUR{255, 220, 200, 255});
    }
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

DATAFILE* make_missile()
{
  std::vector<BITMAP*> frames;
  for (int f = 0; f < 2; ++f) {
    BITMAP* bmp = make_rgba_bitmap(16, 8);
    // The flame first, behind the tail.
    const double len = f == 0 ? 4.0 : 2.6;
    fill_poly(bmp, {{4, 2.6}, {4 - len, 4}, {4, 5.4}}, COLOUR{255, 140, 40, 230});
    fill_poly(bmp, {{4, 3.3}, {4 - len * 0.6, 4}, {4, 4.7}}, COLOUR{255, 240, 150, 255});
    // Tail fins, body, red nose.
    fill_poly(bmp, {{4, 1}, {7, 2.8}, {7, 5.2}, {4, 7}}, COLOUR{110, 110, 120, 255});
    fill_poly(bmp, {{4, 2.6}, {12.5, 2.6}, {12.5, 5.4}, {4, 5.4}}, COLOUR{170, 175, 185, 255});
    fill_poly(bmp, {{4, 2.6}, {12.5, 2.6}, {12.5, 3.4}, {4, 3.4}}, COLOUR{220, 225, 235, 255});
    fill_poly(bmp, {{12.5, 2.6}, {15.6, 4}, {12.5, 5.4}}, COLOUR{220, 40, 30, 255});
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

// ---------------------------------------------------------------- explosions

DATAFILE* make_laser_explosion()
{
  // The rays are chosen once from a fixed seed, so every frame shares them and they only grow
  // outward.
  std::mt19937 rng(0x1a5e);
  std::uniform_real_distribution<double> jitter(-0.22, 0.22), reach(0.55, 1.0);
  struct RAY {
    double a, r;
  };
  std::vector<RAY> rays;
  for (int i = 0; i < 12; ++i)
    rays.push_back({2 * SPRITE_PI * i / 12 + jitter(rng), reach(rng)});
  std::vector<BITMAP*> frames;
  for (int f = 0; f < 8; ++f) {
    // t runs from 1/8 to 1, never 0, so the first frame already shows some burst.
    const double t = (f + 1) / 8.0;
    BITMAP* bmp = make_rgba_bitmap(32, 32);
    // min(1, (1.2 - t)^0.7): 1 in the first frame, about 0.32 in the last.
    const double fade = std::min(1.0, std::pow(1.0 - t + 0.2, 0.7));
    glow(bmp, 16, 16, 6 + 8 * t, COLOUR{255, 90, 40, 255}, fade);
    for (const RAY& r : rays) {
      // Reaches 2 + 13 * t * r.r, at most 15 pixels at t = 1, inside the 16-pixel half-width; the
      // ray begins at 45% of that.
      const double outer = 2 + 13 * t * r.r, inner = outer * 0.45;
      const P2 a{16 + inner * std::cos(r.a), 16 + inner * std::sin(r.a)};
      const P2 b{16 + outer * std::cos(r.a), 16 + outer * std::sin(r.a)};
      thick_line(bmp, a, b, 1.5, COLOUR{255, 120, 50, int(255 * fade)});
      // The hot inner half of each ray.
      thick_line(bmp, a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, 0.8, COLOUR{255, 235, 170, int(255 * fade)});
    }
    soft_disc(bmp, 16, 16, 2.5 * (1 - t) + 0.5, 1.5, COLOUR{255, 240, 200, int(255 * fade)});
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

// The fireball: a hot core swelling through yellow, orange and red, then
// turning to dark smoke; its edge is broken up by noise.
DATAFILE* make_fireball()
{
  std::vector<BITMAP*> frames;
  const int count = 12;
  for (int f = 0; f < count; ++f) {
    // Here t runs from 0 to 1 over the twelve frames, and the radius grows from 9 to 29 pixels,
    // fast at first.
    const double t = f / double(count - 1);
    BITMAP* bmp = make_rgba_bitmap(64, 64);
    const double radius = 9 + 20 * std::sqrt(t);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
        // The edge wobbles with the noise; the seed moves a little each
        // frame so the flames churn.
        const double n = periodic_noise(x, y, 64, 4, 4, 0xb1a5u + uint32_t(f / 3));
        // Distance as a share of a radius the noise scales by 0.72 + 0.55n, so 1 is the ragged
        // edge.
        const double d = std::hypot(dx, dy) / (radius * (0.72 + 0.55 * n));
        if (d >= 1.0)
          continue;
        // Hot at the centre early: at t = 0 the centre is 1.25 before clamping, white; at t = 1 it
        // is only 0.25 give or take noise, dark red.
        const double heat = std::clamp((1.0 - d) * (1.25 - t) + 0.25 * (n - 0.5), 0.0, 1.0);
        COLOUR c;
        if (heat > 0.75)
          c = mix(COLOUR{255, 220, 90, 255}, COLOUR{255, 252, 235, 255}, (heat - 0.75) / 0.25);
        else if (heat > 0.45)
          c = mix(COLOUR{250, 130, 30, 255}, COLOUR{255, 220, 90, 255}, (heat - 0.45) / 0.3);
        else if (heat > 0.2)
          c = mix(COLOUR{170, 40, 20, 255}, COLOUR{250, 130, 30, 255}, (heat - 0.2) / 0.25);
        else
          c = mix(COLOUR{45, 38, 36, 255}, COLOUR{170, 40, 20, 255}, heat / 0.2);
        // Late frames are mostly smoke that thins out.
        const double smoke = std::clamp((t - 0.55) / 0.45, 0.0, 1.0);
        c = mix(c, COLOUR{50, 46, 44, 255}, smoke * (1.0 - heat));
        // Alpha ramps in over the outer sixth of the radius: at d = 0.9 it is 0.6.
        const double edge = std::clamp((1.0 - d) * 6, 0.0, 1.0);
        // Smoke cuts alpha by up to 65%, and the noise shades it by up to a quarter.
        const double a = edge * (1.0 - 0.65 * smoke) * (0.75 + 0.25 * n);
        blend_pixel(bmp, x, y, c, a);
      }
    frames.push_back(bmp);
  }
  return frames_file(frames);
}

// ---------------------------------------------------------------- map markers

DATAFILE* make_positions()
{
  BITMAP* exit = make_rgba_bitmap(32, 32);
  const COLOUR cyan{90, 220, 255, 255};
  // The exit marker: four arrows on the diagonals, tips at radius 4 and bases at radius 8, point
  // inward from the ring.
  glow(exit, 16, 16, 15, COLOUR{40, 160, 255, 255}, 0.4);
  ring(exit, 16, 16, 12, 2.2, cyan);
  for (int k = 0; k < 4; ++k) {
    const double a = k * SPRITE_PI / 2 + SPRITE_PI / 4;
    const double ca = std::cos(a), sa = std::sin(a);
    // An arrow from the ring toward the centre.
    fill_poly(exit, {{16 + 4 * ca, 16 + 4 * sa}, {16 + 8 * ca - 3 * sa, 16 + 8 * sa + 3 * ca},
                     {16 + 8 * ca + 3 * sa, 16 + 8 * sa - 3 * ca}},
              cyan);
  }
  soft_disc(exit, 16, 16, 1.2, 1.0, palette::white);

  // The spawn marker: the same ring in green with a cross through it.
  BITMAP* spawn = make_rgba_bitmap(32, 32);
  const COLOUR green{90, 240, 110, 255};
  glow(spawn, 16, 16, 15, COLOUR{40, 200, 80, 255}, 0.35);
  ring(spawn, 16, 16, 12, 2.2, green);
  thick_line(spawn, {16, 6}, {16, 26}, 2.2, green);
  thick_line(spawn, {6, 16}, {26, 16}, 2.2, green);
  // The exit is frame 0 and the spawn frame 1.
  return frames_file({exit, spawn});
}

}  // namespace

bool gen_sprites(const MKDATA& out)
{
  if (!out.make_dir("gfx/sprites"))
    return false;
  // Captureless lambdas convert to this function pointer, so ships and plain makers fit one table.
  struct FILE_MAKER {
    const char* name;
    DATAFILE* (*make)();
  };
  const FILE_MAKER files[] = {
      {"ship1.vrn", [] { return frames_file(draw_fighter_frames()); }},
      {"ship2.vrn", [] { return frames_file(draw_gunship_frames()); }},
      {"shipdrv.vrn", make_soft_dot},
      {"laser1.vrn", make_laser},
      {"bullet.vrn", make_bullet},
      {"parasite.vrn", make_parasite},
      {"mine.vrn", make_mine},
      {"missile.vrn", make_missile},
      {"lsexplo1.vrn", make_laser_explosion},
      {"b_explo1.vrn", make_fireball},
      {"p_explo.vrn", make_soft_dot},
      {"position.vrn", make_positions},
  };
  bool ok = true;
  for (const FILE_MAKER& f : files)
    ok = out.write_datafile(std::string("gfx/sprites/") + f.name, f.make()) && ok;
  return ok;
}
