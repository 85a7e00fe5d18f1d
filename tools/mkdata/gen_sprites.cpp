#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/mkdata.h"

// The sprites of the game objects: ships, shots, explosions, exhaust and map
// markers. Every sprite points its nose along +x (angle 0 flies right); the
// frames of a file are named F00, F01, ... so the writer's sort keeps their
// order. Random details come from fixed seeds, so every build draws the same.

namespace {

constexpr double PI = 3.14159265358979323846;

struct P2 {
  double x, y;
};

struct V3 {
  double x, y, z;
};

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 unit(V3 a)
{
  const double l = std::sqrt(dot(a, a));
  return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 1};
}

COLOUR scaled(COLOUR c, double k)
{
  auto ch = [k](int v) { return std::clamp(int(std::lround(v * k)), 0, 255); };
  return COLOUR{ch(c.r), ch(c.g), ch(c.b), c.a};
}

bool inside(const std::vector<P2>& poly, double x, double y)
{
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// A filled polygon, anti-aliased by 4 x 4 samples per pixel.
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

// A line of the given width with round ends, anti-aliased.
void thick_line(BITMAP* bmp, P2 a, P2 b, double width, COLOUR c)
{
  const double r = width / 2;
  const int x0 = int(std::floor(std::min(a.x, b.x) - r - 1)), x1 = int(std::ceil(std::max(a.x, b.x) + r + 1));
  const int y0 = int(std::floor(std::min(a.y, b.y) - r - 1)), y1 = int(std::ceil(std::max(a.y, b.y) + r + 1));
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(px - t * dx, py - t * dy);
      blend_pixel(bmp, x, y, c, std::clamp(r + 0.5 - d, 0.0, 1.0));
    }
}

// A glow that adds light: brightens what is there and raises the alpha.
void glow(BITMAP* bmp, double cx, double cy, double radius, COLOUR c, double strength)
{
  for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
    for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d < 1.0)
        blend_pixel(bmp, x, y, c, strength * (1.0 - d) * (1.0 - d));
    }
}

// A dark rim one pixel wide around everything opaque, so a sprite reads
// against bright backgrounds too.
void outline(BITMAP* bmp, COLOUR c)
{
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

DATAFILE* frames_file(const std::vector<BITMAP*>& frames)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (size_t i = 0; i < frames.size(); ++i) {
    clean_transparent(frames[i]);
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", int(i));
    dat = dfedit_insert_object(dat, nullptr, name, DAT_BITMAP, frames[i], 0);
  }
  return dat;
}

// ---------------------------------------------------------------- ships

// One flat face of a ship model. hint points roughly outward, which fixes
// the side its normal faces.
struct FACET {
  std::vector<V3> pts;
  COLOUR base;
  V3 hint;
  double gloss;
};

struct SHIP_MODEL {
  std::vector<FACET> facets;
  std::vector<V3> nozzles;
  COLOUR nozzle_glow;
};

// A body of revolution-like hull: stations along x, each a diamond of half
// width w and height h (the keel at -h * 0.6), centred on (y, z).
void add_hull(SHIP_MODEL& m, const std::vector<V3>& stations, double y, double z, COLOUR top, COLOUR side)
{
  // stations: x, half width, height.
  for (size_t k = 0; k + 1 < stations.size(); ++k) {
    const V3 a = stations[k], b = stations[k + 1];
    const V3 ta{a.x, y, z + a.z}, tb{b.x, y, z + b.z};
    const V3 la{a.x, y - a.y, z}, lb{b.x, y - b.y, z};
    const V3 ra{a.x, y + a.y, z}, rb{b.x, y + b.y, z};
    const V3 ka{a.x, y, z - a.z * 0.6}, kb{b.x, y, z - b.z * 0.6};
    m.facets.push_back({{ta, tb, lb, la}, top, {0, -0.6, 1}, 0.3});
    m.facets.push_back({{ta, ra, rb, tb}, top, {0, 0.6, 1}, 0.3});
    m.facets.push_back({{ka, la, lb, kb}, side, {0, -0.6, -1}, 0.1});
    m.facets.push_back({{ka, kb, rb, ra}, side, {0, 0.6, -1}, 0.1});
  }
}

// A flat wing plate at height z and its mirror image.
void add_wing(SHIP_MODEL& m, const std::vector<P2>& outline_left, double z, COLOUR c)
{
  std::vector<V3> left, right;
  for (const P2& p : outline_left) {
    left.push_back({p.x, p.y, z});
    right.push_back({p.x, -p.y, z});
  }
  m.facets.push_back({left, c, {0, 0, 1}, 0.2});
  m.facets.push_back({right, c, {0, 0, 1}, 0.2});
}

// A glass dome: a ring of points on an ellipse at height z, an apex above.
void add_canopy(SHIP_MODEL& m, double cx, double rx, double ry, double z, double apex, COLOUR c)
{
  const int n = 10;
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * PI * i / n, a1 = 2 * PI * (i + 1) / n;
    const V3 p0{cx + rx * std::cos(a0), ry * std::sin(a0), z}, p1{cx + rx * std::cos(a1), ry * std::sin(a1), z};
    const V3 top{cx + rx * 0.15, 0, z + apex};
    const double mid = (a0 + a1) / 2;
    m.facets.push_back({{p0, p1, top}, c, {std::cos(mid), std::sin(mid), 1.2}, 0.9});
  }
}

// A thin vertical fin in the x-z plane at y, both faces.
void add_fin(SHIP_MODEL& m, const std::vector<P2>& xz, double y, COLOUR c)
{
  std::vector<V3> pts;
  for (const P2& p : xz)
    pts.push_back({p.x, y, p.y});
  m.facets.push_back({pts, c, {0, -1, 0.01}, 0.2});
  m.facets.push_back({pts, c, {0, 1, 0.01}, 0.2});
}

V3 rolled(V3 p, double roll)
{
  // Positive roll lowers the +y side: the frames run from hard left (the
  // -y wing down) to hard right.
  const double c = std::cos(roll), s = std::sin(roll);
  return {p.x, p.y * c + p.z * s, -p.y * s + p.z * c};
}

BITMAP* draw_ship(const SHIP_MODEL& m, double roll_degrees)
{
  const int side = 64;
  BITMAP* bmp = make_rgba_bitmap(side, side);
  const double roll = roll_degrees * PI / 180;
  const V3 light = unit({-0.35, -0.45, 1.0});

  struct PLACED {
    std::vector<P2> poly;
    double depth;
    COLOUR c;
  };
  std::vector<PLACED> placed;
  for (const FACET& f : m.facets) {
    std::vector<V3> pts;
    for (const V3& p : f.pts)
      pts.push_back(rolled(p, roll));
    V3 n = unit(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])));
    const V3 hint = rolled(f.hint, roll);
    if (dot(n, hint) < 0)
      n = {-n.x, -n.y, -n.z};
    if (n.z <= 0.02)
      continue;  // faces away from the camera above
    double depth = 0;
    std::vector<P2> poly;
    for (const V3& p : pts) {
      depth += p.z;
      poly.push_back({side / 2.0 + p.x, side / 2.0 + p.y});
    }
    depth /= double(pts.size());
    const double lambert = std::max(0.0, dot(n, light));
    // Parts that dip away are darker, so the lowered wing reads as lower.
    const double fall = std::clamp(1.0 + depth / 30.0, 0.45, 1.15);
    COLOUR c = scaled(f.base, (0.35 + 0.8 * lambert) * fall);
    const V3 half = unit({light.x, light.y, light.z + 1});
    const double spec = std::pow(std::max(0.0, dot(n, half)), 24) * f.gloss;
    c = mix(c, palette::white, std::clamp(spec, 0.0, 0.8));
    placed.push_back({poly, depth, c});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PLACED& a, const PLACED& b) { return a.depth < b.depth; });
  for (const PLACED& p : placed)
    fill_poly(bmp, p.poly, p.c);
  for (const V3& nz : m.nozzles) {
    const V3 p = rolled(nz, roll);
    glow(bmp, side / 2.0 + p.x, side / 2.0 + p.y, 4.5, m.nozzle_glow, 1.0);
    soft_disc(bmp, side / 2.0 + p.x + 0.5, side / 2.0 + p.y, 0.9, 0.8, palette::white);
  }
  outline(bmp, COLOUR{8, 10, 18, 255});
  return bmp;
}

SHIP_MODEL fighter_model()
{
  SHIP_MODEL m;
  const COLOUR hull{90, 130, 190, 255}, belly{50, 70, 110, 255}, wing{70, 105, 160, 255};
  // x, half width, height per station, nose to tail.
  add_hull(m, {{29, 0, 0}, {14, 4.5, 3.5}, {-6, 6, 4.5}, {-20, 5, 3.5}, {-26, 3, 2}}, 0, 0, hull, belly);
  add_wing(m, {{8, -4.5}, {-13, -26}, {-19, -26}, {-17, -5}}, 0.3, wing);
  // Pale stripes near the tips and a dark leading edge make the sweep read.
  add_wing(m, {{-10.5, -21.5}, {-12.5, -24}, {-18.5, -24}, {-18.3, -21.5}}, 0.5, COLOUR{200, 220, 245, 255});
  add_wing(m, {{8, -4.5}, {-13, -26}, {-14, -26}, {6.5, -4.5}}, 0.5, COLOUR{40, 60, 95, 255});
  // Small tailplanes.
  add_wing(m, {{-18, -4.5}, {-24, -11}, {-27, -11}, {-25, -3}}, 0.4, wing);
  add_fin(m, {{-14, 3.5}, {-25, 2}, {-27, 10}, {-23, 10}}, 0, COLOUR{80, 115, 170, 255});
  add_canopy(m, 8, 7, 2.6, 3.2, 3.0, COLOUR{80, 210, 255, 255});
  m.nozzles = {{-26.5, 0, 0}};
  m.nozzle_glow = COLOUR{120, 210, 255, 255};
  return m;
}

SHIP_MODEL gunship_model()
{
  SHIP_MODEL m;
  const COLOUR hull{215, 95, 45, 255}, belly{120, 45, 25, 255}, wing{190, 80, 40, 255};
  const COLOUR pod{160, 100, 75, 255}, dark{60, 45, 40, 255};
  add_hull(m, {{27, 1.5, 1.5}, {16, 6.5, 4.5}, {-8, 9, 5.5}, {-20, 6.5, 4}}, 0, 0, hull, belly);
  // Broad, nearly straight wings with a dark band along the root.
  add_wing(m, {{8, -7}, {-1, -28}, {-12, -28}, {-16, -8}}, 0.4, wing);
  add_wing(m, {{-0.3, -24.5}, {-0.9, -27}, {-11.8, -27}, {-11.6, -24.5}}, 0.6, COLOUR{255, 200, 90, 255});
  add_wing(m, {{8, -7}, {7, -10}, {-15.6, -10}, {-16, -8}}, 0.6, dark);
  // Two engine pods on the wings, their nozzles at the back.
  for (double y : {-15.5, 15.5})
    add_hull(m, {{9, 0, 0}, {3, 2.8, 2.6}, {-18, 3.2, 3}, {-24, 2.6, 2.3}}, y, 1.0, pod, dark);
  // Twin guns at the wing roots.
  for (double y : {-9.0, 9.0})
    m.facets.push_back({{{22, y - 0.9, 1.2}, {22, y + 0.9, 1.2}, {4, y + 1.1, 1.2}, {4, y - 1.1, 1.2}},
                        COLOUR{70, 70, 80, 255},
                        {0, 0, 1},
                        0.5});
  add_canopy(m, 9, 6, 3.5, 4.2, 2.6, COLOUR{255, 205, 110, 255});
  m.nozzles = {{-24.5, -15.5, 1}, {-24.5, 15.5, 1}};
  m.nozzle_glow = COLOUR{255, 150, 60, 255};
  return m;
}

DATAFILE* make_ship(const SHIP_MODEL& m)
{
  std::vector<BITMAP*> frames;
  for (int i = 0; i < 7; ++i)
    frames.push_back(draw_ship(m, -45 + 15 * i));
  return frames_file(frames);
}

// ---------------------------------------------------------------- small sprites

// A white dot whose alpha falls off as (1 - r / 8)^2; the code tints it.
DATAFILE* make_soft_dot()
{
  BITMAP* bmp = make_rgba_bitmap(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double r = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
      const double k = std::max(0.0, 1.0 - r / 8);
      if (k > 0)
        putpixel(bmp, x, y, to_pixel(COLOUR{255, 255, 255, int(std::lround(255 * k * k))}));
    }
  return frames_file({bmp});
}

DATAFILE* make_laser()
{
  std::vector<BITMAP*> frames;
  const double pulse[4] = {1.0, 0.8, 0.6, 0.8};
  for (double p : pulse) {
    BITMAP* bmp = make_rgba_bitmap(16, 8);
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
      const double a = (15.0 * f + 60.0 * k) * PI / 180;
      const double ca = std::cos(a), sa = std::sin(a);
      fill_poly(bmp, {{8 + 3.5 * ca - 1.6 * sa, 8 + 3.5 * sa + 1.6 * ca}, {8 + 7.6 * ca, 8 + 7.6 * sa},
                      {8 + 3.5 * ca + 1.6 * sa, 8 + 3.5 * sa - 1.6 * ca}},
                COLOUR{120, 220, 70, 255});
    }
    shaded_planet(bmp, 8, 8, 4.6, COLOUR{150, 240, 90, 255}, COLOUR{20, 70, 20, 255}, COLOUR{200, 255, 140, 0},
                  -1, -1);
    // Darker pores that turn with the spikes.
    for (int k = 0; k < 3; ++k) {
      const double a = (15.0 * f + 120.0 * k + 30) * PI / 180;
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
      const double a = k * PI / 4;
      soft_disc(bmp, 8 + 6.2 * std::cos(a), 8 + 6.2 * std::sin(a), 1.0, 0.6, COLOUR{150, 155, 165, 255});
    }
    shaded_planet(bmp, 8, 8, 5.4, COLOUR{125, 128, 138, 255}, COLOUR{22, 22, 28, 255}, COLOUR{170, 175, 190, 0},
                  -1, -1);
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
  std::mt19937 rng(0x1a5e);
  std::uniform_real_distribution<double> jitter(-0.22, 0.22), reach(0.55, 1.0);
  struct RAY {
    double a, r;
  };
  std::vector<RAY> rays;
  for (int i = 0; i < 12; ++i)
    rays.push_back({2 * PI * i / 12 + jitter(rng), reach(rng)});
  std::vector<BITMAP*> frames;
  for (int f = 0; f < 8; ++f) {
    const double t = (f + 1) / 8.0;
    BITMAP* bmp = make_rgba_bitmap(32, 32);
    const double fade = std::min(1.0, std::pow(1.0 - t + 0.2, 0.7));
    glow(bmp, 16, 16, 6 + 8 * t, COLOUR{255, 90, 40, 255}, fade);
    for (const RAY& r : rays) {
      const double outer = 2 + 13 * t * r.r, inner = outer * 0.45;
      const P2 a{16 + inner * std::cos(r.a), 16 + inner * std::sin(r.a)};
      const P2 b{16 + outer * std::cos(r.a), 16 + outer * std::sin(r.a)};
      thick_line(bmp, a, b, 1.5, COLOUR{255, 120, 50, int(255 * fade)});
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
    const double t = f / double(count - 1);
    BITMAP* bmp = make_rgba_bitmap(64, 64);
    const double radius = 9 + 20 * std::sqrt(t);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
        // The edge wobbles with the noise; the seed moves a little each
        // frame so the flames churn.
        const double n = periodic_noise(x, y, 64, 4, 4, 0xb1a5u + uint32_t(f / 3));
        const double d = std::hypot(dx, dy) / (radius * (0.72 + 0.55 * n));
        if (d >= 1.0)
          continue;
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
        const double edge = std::clamp((1.0 - d) * 6, 0.0, 1.0);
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
  glow(exit, 16, 16, 15, COLOUR{40, 160, 255, 255}, 0.4);
  ring(exit, 16, 16, 12, 2.2, cyan);
  for (int k = 0; k < 4; ++k) {
    const double a = k * PI / 2 + PI / 4;
    const double ca = std::cos(a), sa = std::sin(a);
    // An arrow from the ring toward the centre.
    fill_poly(exit, {{16 + 4 * ca, 16 + 4 * sa}, {16 + 8 * ca - 3 * sa, 16 + 8 * sa + 3 * ca},
                     {16 + 8 * ca + 3 * sa, 16 + 8 * sa - 3 * ca}},
              cyan);
  }
  soft_disc(exit, 16, 16, 1.2, 1.0, palette::white);

  BITMAP* spawn = make_rgba_bitmap(32, 32);
  const COLOUR green{90, 240, 110, 255};
  glow(spawn, 16, 16, 15, COLOUR{40, 200, 80, 255}, 0.35);
  ring(spawn, 16, 16, 12, 2.2, green);
  thick_line(spawn, {16, 6}, {16, 26}, 2.2, green);
  thick_line(spawn, {6, 16}, {26, 16}, 2.2, green);
  return frames_file({exit, spawn});
}

}  // namespace

bool gen_sprites(const MKDATA& out)
{
  if (!out.make_dir("gfx/sprites"))
    return false;
  struct FILE_MAKER {
    const char* name;
    DATAFILE* (*make)();
  };
  const FILE_MAKER files[] = {
      {"ship1.vrn", [] { return make_ship(fighter_model()); }},
      {"ship2.vrn", [] { return make_ship(gunship_model()); }},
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
