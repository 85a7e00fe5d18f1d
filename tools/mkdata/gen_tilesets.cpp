/*
 * Builds two tile sets, metal and rock, from 32×32 RGBA tiles that are painted in code and saved
 * under gfx/tileset. Each painter starts from paint, which fills every pixel from a colour
 * function at full alpha, and then draws seams, rivets, discs or stripes over it. add_plain stores
 * a tile as one bitmap named "T" plus its index. add_frames stores it as a nested datafile of "F"
 * frames, each with an optional weight. set_props attaches whichever TILE_PROPS texts are
 * non-empty to the object. The mask property names "std.vrn", the same file name that the mask
 * generator writes under gfx/tilemask.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/mkdata.h"
#include "mkdata/tile_data.h"
#include "tiles/tile_codes.h"

namespace {

// The hard-coded coordinates in the painters (4 and 27, 15 and 16, 24, 31 - i) assume this size,
// so changing it means revisiting each painter.
constexpr int TILE = 32;
constexpr double PI = 3.14159265358979323846;

// Properties of one tile object, empty texts left out.
struct TILE_PROPS {
  // An empty text means "leave this property out": set_props tests the first character, so a field
  // can't be set to an empty value.
  const char* anim = "";
  const char* sped = "";
  const char* tspd = "";
  const char* opac = "";
  const char* mask = "";
  const char* blok = "";
};

void set_props(DATAFILE* object, const TILE_PROPS& p)
{
  // Pairs each field with its property type so that one loop can handle all six.
  const std::pair<uint32_t, const char*> list[] = {
      {TILE_PROP_ANIM, p.anim}, {TILE_PROP_SPED, p.sped}, {TILE_PROP_TSPD, p.tspd},
      {TILE_PROP_OPAC, p.opac}, {TILE_PROP_MASK, p.mask}, {TILE_PROP_BLOK, p.blok},
  };
  for (const auto& [type, text] : list)
    if (*text)
      dfedit_set_property(object, int(type), text);
}

// A tile of one bitmap.
DATAFILE* add_plain(DATAFILE* dat, int index, BITMAP* bmp, const TILE_PROPS& props = {})
{
  // Indices 0..99 give "T00".."T99", which fits with the terminator; snprintf cuts any longer name
  // instead of overflowing.
  char name[8];
  std::snprintf(name, sizeof name, "T%02d", index);
  DATAFILE* object = nullptr;
  // The insert can return a different datafile pointer, so dat is reassigned, and object receives
  // the inserted entry so its properties can be set afterwards.
  dat = dfedit_insert_object(dat, &object, name, DAT_BITMAP, bmp, 0);
  set_props(object, props);
  return dat;
}

// A tile of several frames ("F00".."), each with its weight when given.
DATAFILE* add_frames(DATAFILE* dat, int index, const std::vector<BITMAP*>& frames, const TILE_PROPS& props,
                     const std::vector<const char*>& weights = {})
{
  // An empty datafile that the frames are appended to before it is stored as a single DAT_FILE
  // object.
  DATAFILE* nested = dfedit_load_datafile(nullptr, 0, nullptr);
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", int(i));
    DATAFILE* frame = nullptr;
    nested = dfedit_insert_object(nested, &frame, name, DAT_BITMAP, frames[i], 0);
    // Frames past the end of weights get no weight property; hull tile 8 gives "6", "2" and "1" to
    // its three frames.
    if (i < weights.size())
      dfedit_set_property(frame, int(TILE_PROP_PRI), weights[i]);
  }
  char name[8];
  std::snprintf(name, sizeof name, "T%02d", index);
  DATAFILE* object = nullptr;
  // The whole frame list becomes one object of the outer set, and the props go on that object, not
  // on the frames.
  dat = dfedit_insert_object(dat, &object, name, DAT_FILE, nested, 0);
  set_props(object, props);
  return dat;
}

// An opaque tile filled by a function of the pixel.
template <class F>
BITMAP* paint(F colour_at)
{
  // Any alpha the colour function returns is replaced by 255, so only the bitmaps drawn without
  // paint (cables, rubble) have see-through parts.
  BITMAP* bmp = make_rgba_bitmap(TILE, TILE);
  for (int y = 0; y < TILE; ++y)
    for (int x = 0; x < TILE; ++x)
      putpixel(bmp, x, y, to_pixel(with_alpha(colour_at(x, y), 255)));
  return bmp;
}

COLOUR scaled(COLOUR c, double k)
{
  // Rounds and clamps each channel, so brightening past white saturates, for example 200 × 1.35 =
  // 270 becomes 255. Alpha is left unscaled.
  auto s = [k](int v) { return std::clamp(int(std::lround(v * k)), 0, 255); };
  return COLOUR{s(c.r), s(c.g), s(c.b), c.a};
}

// Brushed steel: faint horizontal grain over noise.
COLOUR steel_at(int x, int y, COLOUR base, uint32_t seed)
{
  const double n = periodic_noise(x, y, TILE, 4, 3, seed);
  // Sampling x at a quarter speed and y four times faster stretches this noise horizontally, which
  // gives the grain.
  const double grain = periodic_noise(x * 0.25, y * 4.0, TILE, 8, 1, seed + 7);
  return scaled(base, 0.8 + 0.25 * n + 0.1 * grain);
}

void rivet(BITMAP* bmp, int x, int y)
{
  // A soft highlight with its centre on the half pixel, with a dark pixel below and to the right
  // as its shadow.
  soft_disc(bmp, x + 0.5, y + 0.5, 1.2, 0.6, palette::ice);
  blend_pixel(bmp, x + 1, y + 1, palette::void_black, 0.6);
}

BITMAP* metal_plate(COLOUR base, uint32_t seed, bool rivets)
{
  BITMAP* bmp = paint([&](int x, int y) { return steel_at(x, y, base, seed); });
  // The bevel uses a darker (0.45) and a lighter (1.35) tone of the plate's own colour, so it
  // matches any base.
  bevel_frame(bmp, 0, 0, TILE, TILE, scaled(base, 0.45), scaled(base, 1.35));
  // Rivets at 4 and 27 sit 4 pixels in from each edge (31 − 4 = 27).
  if (rivets)
    for (int cy : {4, 27})
      for (int cx : {4, 27})
        rivet(bmp, cx, cy);
  return bmp;
}

BITMAP* metal_grate()
{
  BITMAP* bmp = paint([](int x, int y) { return steel_at(x, y, COLOUR{30, 38, 52, 255}, 11); });
  // Bars start on rows 3, 9, 15, 21 and 27, and each covers three rows (light, brighter, shadow),
  // so the last bar ends on row 29, inside the frame.
  for (int y = 3; y < TILE; y += 6)
    for (int x = 2; x < TILE - 2; ++x) {
      blend_pixel(bmp, x, y, palette::steel, 1);
      blend_pixel(bmp, x, y + 1, scaled(palette::steel, 1.4), 0.8);
      blend_pixel(bmp, x, y + 2, palette::void_black, 0.7);
    }
  bevel_frame(bmp, 0, 0, TILE, TILE, palette::void_black, palette::steel);
  return bmp;
}

BITMAP* hazard_stripes()
{
  return paint([](int x, int y) {
    // The bands run diagonally and are 8 pixels wide along x + y. Moving 32 pixels in x or y adds
    // 4 to the band index, which keeps its parity, so the stripes continue across the tile edges.
    const bool band = ((x + y) / 8) % 2 == 0;
    const COLOUR c = band ? palette::amber : COLOUR{28, 26, 24, 255};
    return scaled(c, 0.85 + 0.2 * periodic_noise(x, y, TILE, 4, 2, 21));
  });
}

BITMAP* seamed_panel()
{
  BITMAP* bmp = metal_plate(palette::steel, 31, false);
  for (int i = 2; i < TILE - 2; ++i) {
    // The dark and light lines on rows and columns 15 and 16 cut the plate into four quadrants
    // with a lit lower edge.
    blend_pixel(bmp, i, 15, palette::void_black, 0.8);
    blend_pixel(bmp, i, 16, palette::ice, 0.3);
    blend_pixel(bmp, 15, i, palette::void_black, 0.8);
    blend_pixel(bmp, 16, i, palette::ice, 0.3);
  }
  return bmp;
}

BITMAP* diamond_plate()
{
  BITMAP* bmp = paint([](int x, int y) { return steel_at(x, y, COLOUR{88, 98, 112, 255}, 41); });
  for (int cy = 4; cy < TILE; cy += 8)
    for (int cx = ((cy / 8) % 2) * 4 + 2; cx < TILE; cx += 8) {
      blend_pixel(bmp, cx, cy, palette::white, 0.6);
      blend_pixel(bmp, cx + 1, cy + 1, palette::void_black, 0.5);
    }
  return bmp;
}

BITMAP* pipe_tile()
{
  BITMAP* bmp = paint([](int x, int y) { return steel_at(x, y, palette::deep_blue, 51); });
  for (int y = 8; y < 24; ++y) {
    // t runs from 0 on row 8 to 1 on row 23.
    const double t = (y - 8) / 15.0;
    // The brightness is 0.4 at both ends of the pipe. The (1.2 − t) factor moves the highlight
    // toward the top; at t = 0.5 it is 0.4 + 0.9 × 0.7 = 1.03.
    const double light = 0.4 + 0.9 * std::sin(t * PI) * (1.2 - t);
    for (int x = 0; x < TILE; ++x)
      putpixel(bmp, x, y, to_pixel(scaled(COLOUR{120, 130, 140, 255}, light)));
  }
  // A dark column across the pipe at x = 24, drawn after the shading so it stays on top.
  for (int y = 8; y < 24; ++y)
    blend_pixel(bmp, 24, y, palette::void_black, 0.6);
  return bmp;
}

BITMAP* vent(double glow)
{
  BITMAP* bmp = metal_plate(COLOUR{60, 70, 88, 255}, 61, false);
  // Four slots, each 3 rows high (6–8, 12–14, 18–20, 24–26). The middle row of each (y % 3 == 1)
  // gets the full glow and the outer rows half of it.
  for (int slot = 0; slot < 4; ++slot)
    for (int x = 6; x < 26; ++x)
      for (int y = 6 + slot * 6; y < 9 + slot * 6; ++y)
        putpixel(bmp, x, y, to_pixel(mix(palette::void_black, palette::amber, glow * (y % 3 == 1 ? 1.0 : 0.5))));
  return bmp;
}

BITMAP* light_panel()
{
  BITMAP* bmp = metal_plate(palette::night_blue, 71, true);
  for (int x = 6; x < 26; ++x)
    for (int y = 13; y < 19; ++y)
      blend_pixel(bmp, x, y, palette::glow_cyan, 1.0 - std::abs(y - 15.5) / 4.0);
  return bmp;
}

BITMAP* hull_source(uint32_t seed, int scratches)
{
  BITMAP* bmp = paint([seed](int x, int y) { return steel_at(x, y, COLOUR{96, 110, 132, 255}, seed); });
  // Panel seams every 16 pixels, so neighbouring fields line up.
  for (int i = 0; i < TILE; ++i) {
    blend_pixel(bmp, i, 0, palette::void_black, 0.35);
    blend_pixel(bmp, 0, i, palette::void_black, 0.35);
    blend_pixel(bmp, i, 16, palette::void_black, 0.25);
  }
  // Each scratch is 9 pixels, going up one row per pixel and right every second pixel. Scratch 0
  // covers x 6–10, y 20–28, and scratch 1 covers x 13–17, y 11–19.
  for (int s = 0; s < scratches; ++s)
    for (int i = 0; i < 9; ++i)
      blend_pixel(bmp, 6 + s * 7 + i / 2, 20 + i - s * 9, palette::ice, 0.35);
  // Only the unscratched variant gets rivets, at (8, 8) and (24, 8).
  if (scratches == 0)
    for (int cx : {8, 24})
      rivet(bmp, cx, 8);
  return bmp;
}

BITMAP* armour_source()
{
  return paint([](int x, int y) {
    const double n = periodic_noise(x, y, TILE, 2, 4, 81);
    return scaled(COLOUR{44, 52, 68, 255}, 0.75 + 0.5 * n);
  });
}

BITMAP* beacon(double on)
{
  BITMAP* bmp = metal_plate(COLOUR{50, 58, 74, 255}, 91, false);
  soft_disc(bmp, 16, 16, 5, 1, COLOUR{60, 20, 20, 255});
  // on scales both the radius and the alpha of the glow: 0.1 gives radius 3.3 and alpha 25, and
  // 1.0 gives radius 6 and alpha 255.
  soft_disc(bmp, 16, 16, 3 + 3 * on, 3, with_alpha(COLOUR{255, 60, 40, 255}, int(255 * on)));
  return bmp;
}

BITMAP* fan(int step)
{
  BITMAP* bmp = metal_plate(COLOUR{54, 62, 80, 255}, 101, true);
  soft_disc(bmp, 16, 16, 11, 1, palette::void_black);
  for (int blade = 0; blade < 3; ++blade) {
    // Blades are 120° apart and each step turns them 30°, so a fifth step would equal step 0 and
    // the four frames loop without a jump.
    const double a = (blade * 120 + step * 30) * PI / 180;
    // Each blade is a row of small overlapping discs from radius 2 to 9.5.
    for (double r = 2; r < 10; r += 0.5)
      soft_disc(bmp, 16 + r * std::cos(a), 16 + r * std::sin(a), 1.2, 0.6, palette::steel);
  }
  soft_disc(bmp, 16, 16, 2, 0.5, palette::ice);
  return bmp;
}

BITMAP* energy_field()
{
  return paint([](int x, int y) {
    const double n = periodic_noise(x, y, TILE, 4, 3, 111);
    return mix(COLOUR{20, 60, 120, 255}, palette::glow_cyan, n);
  });
}

BITMAP* heavy_block()
{
  BITMAP* bmp = paint([](int x, int y) { return steel_at(x, y, COLOUR{70, 64, 60, 255}, 121); });
  bevel_frame(bmp, 0, 0, TILE, TILE, palette::void_black, COLOUR{150, 140, 130, 255});
  // The inner bevel reverses the light and dark tones, which makes the centre look sunk into the
  // frame; the two diagonals then draw an X from (6, 6) to (25, 25).
  bevel_frame(bmp, 4, 4, TILE - 8, TILE - 8, COLOUR{150, 140, 130, 255}, palette::void_black);
  for (int i = 6; i < 26; ++i) {
    blend_pixel(bmp, i, i, palette::void_black, 0.5);
    blend_pixel(bmp, i, 31 - i, palette::void_black, 0.5);
  }
  return bmp;
}

// Cables across a transparent field, for the layer over the objects.
BITMAP* cables()
{
  BITMAP* bmp = make_rgba_bitmap(TILE, TILE);
  const COLOUR colours[] = {COLOUR{40, 40, 46, 255}, COLOUR{150, 40, 30, 255}};
  for (int c = 0; c < 2; ++c)
    for (double x = 0; x < TILE; x += 0.25) {
      // The sine has a period of exactly TILE, so each cable meets the same height at x = 0 and x
      // = 32. Cable 0 centres on row 10, cable 1 on row 20, and the + c term shifts the phase of
      // the second cable.
      const double y = 10 + c * 10 + 4 * std::sin((x / TILE) * 2 * PI + c);
      soft_disc(bmp, x, y, 1.5, 0.6, colours[c]);
    }
  return bmp;
}

COLOUR rock_at(int x, int y, COLOUR base, uint32_t seed)
{
  const double n = periodic_noise(x, y, TILE, 4, 4, seed);
  const double cracks = periodic_noise(x, y, TILE, 8, 1, seed + 3);
  // Where the second noise lies within 0.03 of 0.5, the factor drops by 0.25, which draws thin
  // dark crack lines.
  return scaled(base, 0.6 + 0.6 * n - (std::abs(cracks - 0.5) < 0.03 ? 0.25 : 0.0));
}

BITMAP* rock(COLOUR base, uint32_t seed)
{
  return paint([base, seed](int x, int y) { return rock_at(x, y, base, seed); });
}

BITMAP* crater()
{
  BITMAP* bmp = rock(COLOUR{110, 96, 84, 255}, 201);
  // A dark pit, then a lighter floor offset up and to the left, then a pale rim ring, each partly
  // transparent over the rock.
  soft_disc(bmp, 17, 17, 9, 2, with_alpha(COLOUR{40, 34, 30, 255}, 200));
  soft_disc(bmp, 15, 15, 6, 3, with_alpha(COLOUR{70, 60, 52, 255}, 160));
  ring(bmp, 16, 16, 10, 1.5, with_alpha(COLOUR{170, 150, 130, 255}, 140));
  return bmp;
}

BITMAP* ore()
{
  BITMAP* bmp = rock(COLOUR{96, 90, 86, 255}, 211);
  const int specks[][2] = {{8, 10}, {20, 7}, {14, 20}, {25, 22}, {6, 25}};
  for (const auto& s : specks) {
    soft_disc(bmp, s[0], s[1], 1.6, 1, palette::amber);
    // A white pixel above each amber speck as its glint.
    blend_pixel(bmp, s[0], s[1] - 1, palette::white, 0.8);
  }
  return bmp;
}

// Loose stones on a transparent field.
BITMAP* rubble()
{
  BITMAP* bmp = make_rgba_bitmap(TILE, TILE);
  // Each stone is {x, y, radius}. Its highlight is half the radius and offset r/3 up and to the
  // left.
  const double stones[][3] = {{8, 9, 3.5}, {21, 12, 2.5}, {13, 22, 4}, {25, 25, 2}, {5, 27, 1.5}};
  for (const auto& s : stones) {
    soft_disc(bmp, s[0], s[1], s[2], 0.8, COLOUR{100, 88, 78, 255});
    soft_disc(bmp, s[0] - s[2] / 3, s[1] - s[2] / 3, s[2] / 2, 0.8, COLOUR{150, 136, 120, 255});
  }
  return bmp;
}

BITMAP* glowing_crystal(int phase)
{
  BITMAP* bmp = rock(COLOUR{70, 64, 70, 255}, 221);
  // The phases step by 90°: the glow is about 0.78, 0.96, 0.62 and 0.44 for phases 0–3, so 200 ×
  // glow and 255 × glow stay inside the byte range.
  const double glow = 0.45 + 0.55 * std::sin(phase * PI / 2 + 0.3) * 0.5 + 0.25;
  soft_disc(bmp, 16, 16, 5, 6, with_alpha(COLOUR{140, 80, 255, 255}, int(200 * glow)));
  soft_disc(bmp, 16, 16, 2, 2, with_alpha(palette::white, int(255 * glow)));
  return bmp;
}

}  // namespace

DATAFILE* make_metal_tileset()
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = add_plain(dat, 0, metal_plate(palette::steel, 1, true));
  dat = add_plain(dat, 1, metal_grate());
  dat = add_plain(dat, 2, hazard_stripes());
  dat = add_plain(dat, 3, seamed_panel());
  dat = add_plain(dat, 4, diamond_plate());
  dat = add_plain(dat, 5, pipe_tile());
  dat = add_plain(dat, 6, vent(0.3));
  dat = add_plain(dat, 7, light_panel());
  // Tiles 8 and 9 share these props, so both carry the mask property; the weights then favour the
  // plain hull frame 6:2:1.
  TILE_PROPS hull;
  hull.mask = "std.vrn";
  dat = add_frames(dat, 8, {hull_source(131, 0), hull_source(132, 1), hull_source(133, 2)}, hull, {"6", "2", "1"});
  dat = add_frames(dat, 9, {armour_source()}, hull);
  TILE_PROPS blink;
  blink.anim = "1";
  blink.sped = "5";
  // The brightness goes up and back down (0.1, 0.5, 1.0, 0.5), so looping the four frames pulses
  // without a jump.
  dat = add_frames(dat, 10, {beacon(0.1), beacon(0.5), beacon(1.0), beacon(0.5)}, blink);
  TILE_PROPS breathe;
  breathe.anim = "3";
  breathe.sped = "8";
  dat = add_frames(dat, 11, {vent(0.2), vent(0.6), vent(1.0)}, breathe);
  TILE_PROPS spin;
  spin.anim = "2";
  spin.sped = "6";
  dat = add_frames(dat, 12, {fan(0), fan(1), fan(2), fan(3)}, spin);
  TILE_PROPS pulse;
  pulse.tspd = "3";
  pulse.opac = "30";
  // Tile 13 has no frames; it gets tspd and opac as its only properties.
  dat = add_plain(dat, 13, energy_field(), pulse);
  TILE_PROPS solid;
  solid.blok = "1";
  dat = add_plain(dat, 14, heavy_block(), solid);
  dat = add_plain(dat, 15, cables());
  return dat;
}

DATAFILE* make_rock_tileset()
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  TILE_PROPS masked;
  masked.mask = "std.vrn";
  dat = add_frames(dat, 0, {rock(COLOUR{120, 104, 90, 255}, 301), rock(COLOUR{126, 108, 92, 255}, 302)}, masked,
                   {"3", "1"});
  dat = add_frames(dat, 1, {rock(COLOUR{70, 68, 74, 255}, 311)}, masked);
  dat = add_plain(dat, 2, crater());
  dat = add_plain(dat, 3, ore());
  dat = add_plain(dat, 4, rubble());
  TILE_PROPS glow;
  glow.anim = "1";
  glow.sped = "10";
  dat = add_frames(dat, 5, {glowing_crystal(0), glowing_crystal(1), glowing_crystal(2), glowing_crystal(3)}, glow);
  return dat;
}

// The builder's tile sets, in the folder the editor lists.
bool gen_tilesets(const MKDATA& out)
{
  if (!out.make_dir("gfx/tileset"))
    return false;
  // Because && short-circuits, the rock set is never built when the metal write fails.
  // write_datafile unloads what it was given either way.
  return out.write_datafile("gfx/tileset/metal.vrn", make_metal_tileset()) &&
         out.write_datafile("gfx/tileset/rock.vrn", make_rock_tileset());
}
