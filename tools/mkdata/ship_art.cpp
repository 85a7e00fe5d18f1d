#include "mkdata/ship_art.h"

#include <algorithm>
#include <cmath>

#include "mkdata/sprite_draw.h"

namespace {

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
    const double a0 = 2 * SPRITE_PI * i / n, a1 = 2 * SPRITE_PI * (i + 1) / n;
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
  const double roll = roll_degrees * SPRITE_PI / 180;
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
    const double shine = std::pow(std::max(0.0, dot(n, half)), 24) * f.gloss;
    c = mix(c, palette::white, std::clamp(shine, 0.0, 0.8));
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

std::vector<BITMAP*> rolls(const SHIP_MODEL& m)
{
  std::vector<BITMAP*> frames;
  for (int i = 0; i < 7; ++i)
    frames.push_back(draw_ship(m, -45 + 15 * i));
  return frames;
}

}  // namespace

std::vector<BITMAP*> draw_fighter_frames() { return rolls(fighter_model()); }

std::vector<BITMAP*> draw_gunship_frames() { return rolls(gunship_model()); }
