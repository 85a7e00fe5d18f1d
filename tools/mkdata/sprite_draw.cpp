/*
 * Draws anti-aliased shapes into 32-bit bitmaps: each routine computes a coverage fraction for
 * every pixel of a padded bounding box and hands it to blend_pixel as the blend amount. fill_poly
 * counts the samples that pass an even-odd test, thick_line and glow work from distances, and
 * outline works from a snapshot of alpha. frames_file recolours transparent pixels before it
 * inserts each frame.
 */
#include "mkdata/sprite_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dfedit/dfedit.h"

COLOUR scaled(COLOUR c, double k)
{
  // With r 200 and k 1.5 the product rounds to 300, which is clamped to 255; alpha passes through
  // unchanged.
  auto ch = [k](int v) { return std::clamp(int(std::lround(v * k)), 0, 255); };
  return COLOUR{ch(c.r), ch(c.g), ch(c.b), c.a};
}

namespace {

bool inside(const std::vector<P2>& poly, double x, double y)
{
  bool in = false;
  // j starts at the last vertex, so the closing edge is counted too. A horizontal edge never
  // straddles y, so the division never meets a zero denominator.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

}  // namespace

void fill_poly(BITMAP* bmp, const std::vector<P2>& poly, COLOUR c)
{
  if (poly.size() < 3)
    return;
  double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
  for (const P2& p : poly) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y)
    for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside(poly, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      blend_pixel(bmp, x, y, c, hits / 16.0);
    }
}

void thick_line(BITMAP* bmp, P2 a, P2 b, double width, COLOUR c)
{
  const double r = width / 2;
  const int x0 = int(std::floor(std::min(a.x, b.x) - r - 1)), x1 = int(std::ceil(std::max(a.x, b.x) + r + 1));
  const int y0 = int(std::floor(std::min(a.y, b.y) - r - 1)), y1 = int(std::ceil(std::max(a.y, b.y) + r + 1));
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      // Clamping t picks the nearest point on the segment, which gives round caps; a zero-length
      // line draws a disc around a.
      const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(px - t * dx, py - t * dy);
      // With width 3, r is 1.5: d up to 1 gives full coverage, d 1.5 gives 0.5 and d 2 gives 0.
      blend_pixel(bmp, x, y, c, std::clamp(r + 0.5 - d, 0.0, 1.0));
    }
}

void glow(BITMAP* bmp, double cx, double cy, double radius, COLOUR c, double strength)
{
  for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
    for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d < 1.0)
        blend_pixel(bmp, x, y, c, strength * (1.0 - d) * (1.0 - d));
    }
}

void outline(BITMAP* bmp, COLOUR c)
{
  // Alpha is read first, so rim pixels blended in this pass never count as opaque neighbours;
  // positions off the bitmap read as 0.
  std::vector<int> alpha(size_t(bmp->w) * bmp->h);
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x)
      alpha[size_t(y) * bmp->w + x] = geta32(getpixel(bmp, x, y));
  auto a = [&](int x, int y) { return x < 0 || y < 0 || x >= bmp->w || y >= bmp->h ? 0 : alpha[size_t(y) * bmp->w + x]; };
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x) {
      if (a(x, y) >= 128)
        continue;
      const int near = std::max({a(x - 1, y), a(x + 1, y), a(x, y - 1), a(x, y + 1)});
      if (near >= 128)
        blend_pixel(bmp, x, y, c, 0.8);
    }
}

namespace {

// Faint edges can round to alpha 0 with some colour left: those pixels
// become the transparent magenta like the rest.
void clean_transparent(BITMAP* bmp)
{
  const int clear = to_pixel(COLOUR{255, 0, 255, 0});
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x)
      if (geta32(getpixel(bmp, x, y)) == 0)
        putpixel(bmp, x, y, clear);
}

}  // namespace

DATAFILE* frames_file(const std::vector<BITMAP*>& frames)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (size_t i = 0; i < frames.size(); ++i) {
    clean_transparent(frames[i]);
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", int(i));
    // Each insert returns the datafile to use next, so dat is reassigned; frame 7 is named F07.
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, frames[i], 0);
  }
  return dat;
}
