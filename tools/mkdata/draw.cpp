/*
 * Drawing helpers for the builder's art. They convert between COLOUR and packed 32-bit pixels, and
 * blend antialiased coverage into RGBA bitmaps. Discs, rings, frames, text, stars, planets and
 * tileable noise are built on top. Most shapes compute a coverage for each pixel and pass it to
 * blend_pixel, which clips and handles clear destinations. make_rgba_bitmap creates bitmaps fully
 * clear. Text goes through FreeType, which is opened and closed again on each call.
 */
#include "mkdata/draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "base/system.h"
#include "mkdata/fonts.h"

int to_pixel(COLOUR c) { return makeacol32(c.r, c.g, c.b, c.a); }

COLOUR from_pixel(int pixel) { return COLOUR{getr32(pixel), getg32(pixel), getb32(pixel), geta32(pixel)}; }

COLOUR with_alpha(COLOUR c, int a) { return COLOUR{c.r, c.g, c.b, a}; }

COLOUR mix(COLOUR a, COLOUR b, double t)
{
  // Rounds each channel. Mixing 0 and 255 at t = 0.5 gives 128, because lround takes 127.5 away
  // from zero.
  auto lerp = [t](int p, int q) { return int(std::lround(p + (q - p) * t)); };
  return COLOUR{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

BITMAP* make_rgba_bitmap(int w, int h)
{
  BITMAP* bmp = create_bitmap_ex(32, w, h);
  if (!bmp)
    fatal_error("vrn2-mkdata: out of memory for a %dx%d bitmap", w, h);
  // Starts as magenta at alpha 0, the key colour that the sprite tests expect under clear pixels.
  fill(bmp, COLOUR{255, 0, 255, 0});
  return bmp;
}

void fill(BITMAP* bmp, COLOUR c) { clear_to_color(bmp, to_pixel(c)); }

void blend_pixel(BITMAP* bmp, int x, int y, COLOUR c, double coverage)
{
  // Pixels off the bitmap and zero coverage are ignored, so shapes may overhang the edges.
  if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h || coverage <= 0)
    return;
  // Coverage is capped at 1 and scaled by the colour's own alpha.
  const double a = std::min(1.0, coverage) * c.a / 255.0;
  const COLOUR under = from_pixel(getpixel(bmp, x, y));
  // On a clear pixel, the colour is written as it is with the new alpha, so the magenta underneath
  // never tints an edge.
  if (under.a == 0) {
    putpixel(bmp, x, y, to_pixel(with_alpha(c, int(std::lround(a * 255)))));
    return;
  }
  COLOUR out = mix(under, c, a);
  // Alpha never drops. Painting at a = 0.5 over alpha 255 keeps 255 while the colour moves
  // halfway.
  out.a = std::max(under.a, int(std::lround(a * 255)));
  putpixel(bmp, x, y, to_pixel(out));
}

void vertical_gradient(BITMAP* bmp, COLOUR top, COLOUR bottom)
{
  for (int y = 0; y < bmp->h; y++) {
    // Each row gets one colour and overwrites the pixels without blending. A single-row bitmap
    // takes the top colour.
    const int pixel = to_pixel(mix(top, bottom, bmp->h > 1 ? double(y) / (bmp->h - 1) : 0.0));
    for (int x = 0; x < bmp->w; x++)
      putpixel(bmp, x, y, pixel);
  }
}

// Distances are measured from pixel centres. Coverage is 1 inside radius and falls linearly to 0
// across soft. With soft at 0, it gives a one-pixel antialiased edge: for radius 3, a centre at
// 3.2 is covered 0.3.
void soft_disc(BITMAP* bmp, double cx, double cy, double radius, double soft, COLOUR c)
{
  const double outer = radius + soft;
  const int x0 = int(std::floor(cx - outer)), x1 = int(std::ceil(cx + outer));
  const int y0 = int(std::floor(cy - outer)), y1 = int(std::ceil(cy + outer));
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double cover;
      if (d <= radius)
        cover = 1.0;
      else if (soft > 0 && d < outer)
        cover = 1.0 - (d - radius) / soft;
      else
        cover = radius + 0.5 - d;
      blend_pixel(bmp, x, y, c, std::clamp(cover, 0.0, 1.0));
    }
  }
}

void ring(BITMAP* bmp, double cx, double cy, double radius, double thickness, COLOUR c)
{
  // Coverage falls to 0 half a pixel past each side of the band. With thickness 2, a pixel 1.2
  // from the centre line is covered 0.3.
  const double outer = radius + thickness / 2 + 1;
  const int x0 = int(std::floor(cx - outer)), x1 = int(std::ceil(cx + outer));
  const int y0 = int(std::floor(cy - outer)), y1 = int(std::ceil(cy + outer));
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      const double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius);
      blend_pixel(bmp, x, y, c, std::clamp(thickness / 2 + 0.5 - d, 0.0, 1.0));
    }
  }
}

void starfield(BITMAP* bmp, uint32_t seed, int count, bool wrap)
{
  // A fixed seed gives the same field. The order of the rng calls decides every star, so
  // reordering them changes the picture.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(0, bmp->w), uy(0, bmp->h), unit(0, 1);
  for (int i = 0; i < count; i++) {
    const double x = ux(rng), y = uy(rng), k = unit(rng);
    // Most stars are faint specks; a few are bright with a halo.
    const COLOUR tint = mix(palette::ice, k > 0.8 ? palette::amber : palette::white, unit(rng) * 0.5);
    const double brightness = 0.25 + 0.75 * k * k;
    const double radius = k > 0.96 ? 1.2 : 0.45;
    const double soft = k > 0.96 ? 2.5 : 0.8;
    // With wrap, each star is also drawn one bitmap away in all eight directions, so stars near an
    // edge carry on across it and the bitmap tiles.
    const int reach = wrap ? 1 : 0;
    for (int dy = -reach; dy <= reach; dy++)
      for (int dx = -reach; dx <= reach; dx++)
        soft_disc(bmp, x + dx * bmp->w, y + dy * bmp->h, radius, soft,
                  with_alpha(tint, int(255 * brightness)));
  }
}

// Draws a one-pixel outer border with an inner line inside it. The top and left inner lines are
// full and the bottom and right ones half strength, which gives the bevel. The inner lines stop
// short of the corners.
void bevel_frame(BITMAP* bmp, int x, int y, int w, int h, COLOUR outer, COLOUR inner)
{
  for (int i = 0; i < w; i++) {
    blend_pixel(bmp, x + i, y, outer, 1);
    blend_pixel(bmp, x + i, y + h - 1, outer, 1);
    if (i > 0 && i < w - 1) {
      blend_pixel(bmp, x + i, y + 1, inner, 1);
      blend_pixel(bmp, x + i, y + h - 2, inner, 0.5);
    }
  }
  for (int j = 1; j < h - 1; j++) {
    blend_pixel(bmp, x, y + j, outer, 1);
    blend_pixel(bmp, x + w - 1, y + j, outer, 1);
    if (j > 1 && j < h - 2) {
      blend_pixel(bmp, x + 1, y + j, inner, 1);
      blend_pixel(bmp, x + w - 2, y + j, inner, 0.5);
    }
  }
}

// Returns false only when FreeType or the font can't be opened; characters that fail to load are
// skipped. y is the top of the line, and the face's ascender puts the baseline below it.
bool draw_smooth_text(BITMAP* bmp, const char* ttf_file, int pixel_size, const char* text, int x,
                      int y, COLOUR c, bool centred)
{
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0)
    return false;
  FT_Face face;
  if (FT_New_Face(library, ttf_file, 0, &face) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: can't open font %s (package fonts-dejavu-core)\n", ttf_file);
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size));
  if (centred) {
    long width = 0;
    for (const char* p = text; *p; p++)
      if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(*p)), FT_LOAD_DEFAULT) == 0)
        width += face->glyph->advance.x;
    // FreeType advances are 26.6 fixed point, so >> 6 gives pixels. x moves left by half the
    // text's width.
    x -= int(width >> 6) / 2;
  }
  const int ascender = int(face->size->metrics.ascender >> 6);
  long pen = long(x) << 6;
  for (const char* p = text; *p; p++) {
    if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(*p)), FT_LOAD_RENDER) != 0)
      continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int gx = int(pen >> 6) + slot->bitmap_left;
    const int gy = y + ascender - slot->bitmap_top;
    for (unsigned row = 0; row < bm.rows; row++)
      for (unsigned col = 0; col < bm.width; col++)
        blend_pixel(bmp, gx + int(col), gy + int(row), c, bm.buffer[int(row) * bm.pitch + int(col)] / 255.0);
    pen += slot->advance.x;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

// The glow passes draw at nine offsets, steps of 3 from -3 to 3, at alpha 40. Only the main pass's
// result is returned. The underline fades linearly from full at cx to 0 at half_width on either
// side.
bool draw_game_title(BITMAP* bmp, int size, int cx, int y, int line_y, int half_width)
{
  // A wide faint pass under the title makes it glow against the sky.
  for (int dy = -3; dy <= 3; dy += 3)
    for (int dx = -3; dx <= 3; dx += 3)
      draw_smooth_text(bmp, FONT_SANS_BOLD, size, game_title, cx + dx, y + dy, with_alpha(palette::glow_cyan, 40),
                       true);
  if (!draw_smooth_text(bmp, FONT_SANS_BOLD, size, game_title, cx, y, palette::white, true))
    return false;
  for (int x = cx - half_width; x < cx + half_width; x++)
    blend_pixel(bmp, x, line_y, palette::glow_cyan, 1.0 - std::abs(x - cx) / double(half_width));
  return true;
}

void shaded_planet(BITMAP* bmp, double cx, double cy, double radius, COLOUR lit, COLOUR dark,
                   COLOUR rim, double lx, double ly)
{
  // The light direction is normalised. A zero vector lights from straight above (uy = -1).
  const double len = std::hypot(lx, ly);
  const double ux = len > 0 ? lx / len : 0, uy = len > 0 ? ly / len : -1;
  // The pixel range is clipped to the bitmap and extends 8 pixels past the disc for the
  // atmosphere.
  const int x0 = std::max(0, int(cx - radius - 8)), x1 = std::min(bmp->w - 1, int(cx + radius + 8));
  const int y0 = std::max(0, int(cy - radius - 8)), y1 = std::min(bmp->h - 1, int(cy + radius + 8));
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
      const double d = std::hypot(dx, dy);
      if (d <= 1.0) {
        // nz is the sphere's depth at this point, so the centre faces the viewer and still gets
        // some light.
        const double nz = std::sqrt(1.0 - d * d);
        // Light from the side and a little from the front.
        const double light = std::clamp(dx * ux + dy * uy + 0.35 * nz, 0.0, 1.0);
        blend_pixel(bmp, x, y, mix(dark, lit, light * light), std::clamp((1.0 - d) * radius + 0.5, 0.0, 1.0));
        // pow(d, 8) keeps the rim to a thin band at the edge, on the lit side only.
        const double edge = std::pow(d, 8.0) * std::clamp(dx * ux + dy * uy + 0.5, 0.0, 1.0);
        blend_pixel(bmp, x, y, rim, edge * 0.8);
      } else {
        // Atmosphere glow just outside the lit edge.
        const double out = (d - 1.0) * radius;
        const double side = std::clamp(dx * ux + dy * uy + 0.3, 0.0, 1.0);
        // The glow fades to nothing 8 pixels out.
        blend_pixel(bmp, x, y, rim, std::clamp(1.0 - out / 8.0, 0.0, 1.0) * 0.6 * side);
      }
    }
  }
}

namespace {

// Wraps coordinates modulo cells, negatives included, so the lattice repeats and the noise tiles.
// Returns a value in [0, 1) from the hash's low 24 bits.
double lattice(int x, int y, int cells, uint32_t seed)
{
  x = ((x % cells) + cells) % cells;
  y = ((y % cells) + cells) % cells;
  uint32_t h = seed ^ uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / double(0x1000000);
}

// Smoothstep: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends so cells blend
// without creases.
double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

// Value noise in [0, 1), summed over octaves. Each octave doubles the cells, halves the amplitude
// and steps the seed, and dividing by the total weight keeps the range. One period spans cells
// lattice steps, which lattice wraps, so x and x + period give the same value. With period 256 and
// cells 4, the first octave's cells are 64 pixels and the second's 32.
double periodic_noise(double x, double y, int period, int cells, int octaves, uint32_t seed)
{
  double sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; o++) {
    const double fx = x * cells / period, fy = y * cells / period;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    const double top = lattice(ix, iy, cells, seed) * (1 - tx) + lattice(ix + 1, iy, cells, seed) * tx;
    const double bottom = lattice(ix, iy + 1, cells, seed) * (1 - tx) + lattice(ix + 1, iy + 1, cells, seed) * tx;
    sum += amplitude * (top * (1 - ty) + bottom * ty);
    weight += amplitude;
    amplitude /= 2;
    cells *= 2;
    seed = seed * 747796405u + 2891336453u;
  }
  return sum / weight;
}
