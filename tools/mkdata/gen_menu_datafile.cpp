#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"

// The front-end menu's art: a star field, a glowing core inside a wire globe
// over a grid disk, the title, and glass buttons. Everything but the button
// captions is cool (blues, cyans, white), so the toolkit's amber text is the
// one warm thing on screen.

namespace {

constexpr double PI = 3.14159265358979323846;

constexpr COLOUR transparent{255, 0, 255, 0};
constexpr COLOUR glass_top{52, 64, 86, 225};
constexpr COLOUR glass_bottom{14, 20, 34, 235};
constexpr COLOUR rim_light{190, 220, 250, 255};
constexpr COLOUR rim_shade{80, 110, 150, 255};

// Inside a rounded rectangle of w by h with corner radius r: 1 deep inside,
// 0 outside, and the distance to the edge (in pixels) as a fraction between.
double rounded_coverage(double x, double y, double w, double h, double r, double* edge_distance)
{
  const double cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
  const double d = r - std::hypot(x - cx, y - cy);  // distance inside the edge
  *edge_distance = d;
  return std::clamp(d + 0.5, 0.0, 1.0);
}

// A glass plate: a dark blue-grey face with a soft gloss across its upper
// half and a light rim, transparent outside its round corners.
BITMAP* draw_menu_button()
{
  const int w = 256, h = 32;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const double px = x + 0.5, py = y + 0.5;
      double inside = 0;
      const double cover = rounded_coverage(px, py, w, h, 7.0, &inside);
      if (cover <= 0)
        continue;
      COLOUR c = mix(glass_top, glass_bottom, py / h);
      // The gloss fades out toward the middle of the plate.
      if (py < h * 0.5)
        c = mix(c, COLOUR{120, 150, 190, c.a}, 0.22 * (1.0 - py / (h * 0.5)));
      if (inside < 1.6)
        c = mix(rim_light, rim_shade, std::clamp(py / h, 0.0, 1.0) * 0.6);
      else if (inside < 3.0)
        c = mix(c, rim_shade, 0.5);
      c.a = int(std::lround(c.a * cover));
      putpixel(bmp, x, y, to_pixel(c.a > 0 ? c : transparent));
    }
  return bmp;
}

// The core: deep blue swirls lit in cyan and white, wrapped around the sphere
// (it repeats across its width).
BITMAP* draw_inner_sphere()
{
  const int w = 256, h = 128;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  const COLOUR deep{8, 22, 70, 255}, mid{30, 110, 200, 255}, glow{150, 235, 255, 255};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const double n = periodic_noise(x, y * 1.5, w, 4, 4, 0x5f1e11u);
      const double streak = periodic_noise(x * 2.0, y * 0.5, w, 8, 2, 0xc0e3u);
      COLOUR c = mix(deep, mid, std::clamp(n * 1.6 - 0.3, 0.0, 1.0));
      c = mix(c, glow, std::pow(std::clamp(streak * 1.4 - 0.45, 0.0, 1.0), 2.0));
      putpixel(bmp, x, y, to_pixel(c));
    }
  return bmp;
}

// Adds a soft line's share to a pixel: full on the line, gone at `width`
// pixels from it.
void line_glow(BITMAP* bmp, int x, int y, double distance, double width, COLOUR c)
{
  blend_pixel(bmp, x, y, c, std::clamp(1.0 - distance / width, 0.0, 1.0));
}

// The wire globe: meridians and parallels with nothing between them.
BITMAP* draw_outer_sphere()
{
  const int w = 256, h = 128, cell = 16;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  const COLOUR wire{120, 220, 255, 230}, node{240, 250, 255, 255};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const double px = x + 0.5, py = y + 0.5;
      const double dx = std::fabs(std::remainder(px, cell)), dy = std::fabs(std::remainder(py, cell));
      line_glow(bmp, x, y, std::min(dx, dy), 1.6, wire);
      line_glow(bmp, x, y, std::hypot(dx, dy), 3.0, node);
    }
  return bmp;
}

// The disk under the spheres: rings and spokes around the centre, brighter
// inward; the gaps are clear.
BITMAP* draw_grid_disk()
{
  const int side = 256;
  const double c = side / 2.0;
  BITMAP* bmp = make_rgba_bitmap(side, side);
  const COLOUR ring_colour{90, 200, 255, 220}, spoke_colour{160, 220, 255, 170};
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      const double dx = x + 0.5 - c, dy = y + 0.5 - c;
      const double r = std::hypot(dx, dy);
      if (r > c - 1)
        continue;
      const double fade = 1.0 - 0.6 * r / c;
      const double ring_d = std::fabs(std::remainder(r, 16.0));
      const double spoke_d = r * std::fabs(std::sin(std::remainder(std::atan2(dy, dx), 2 * PI / 24)));
      line_glow(bmp, x, y, ring_d, 1.5, with_alpha(ring_colour, int(ring_colour.a * fade)));
      if (r > 10)
        line_glow(bmp, x, y, spoke_d, 1.2, with_alpha(spoke_colour, int(spoke_colour.a * fade)));
      // The outermost ring is the disk's edge.
      line_glow(bmp, x, y, std::fabs(r - (c - 3)), 2.0, with_alpha(ring_colour, 255));
    }
  return bmp;
}

// The load screen's title with its glow, on a clear background.
BITMAP* draw_title()
{
  const int w = 512, h = 128;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  if (!draw_game_title(bmp, 64, w / 2, 22, 112, w / 2 - 96)) {
    destroy_bitmap(bmp);
    return nullptr;
  }
  return bmp;
}

// Deep space behind everything: a dark gradient, faint cool clouds and stars.
BITMAP* draw_space()
{
  const int w = 800, h = 600;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  vertical_gradient(bmp, palette::void_black, palette::deep_blue);
  soft_disc(bmp, 140, 460, 40, 300, with_alpha(COLOUR{50, 40, 130, 255}, 50));
  soft_disc(bmp, 660, 120, 30, 280, with_alpha(palette::glow_cyan, 22));
  soft_disc(bmp, 420, 330, 60, 260, with_alpha(palette::night_blue, 70));
  starfield(bmp, 0x3e7105u, 900, false);
  return bmp;
}

// A one-byte object that carries a colour in its "R   ", "G   ", "B   "
// properties.
DATAFILE* add_colour(DATAFILE* dat, const char* name, COLOUR c)
{
  DATAFILE* object = nullptr;
  dat = dfedit_insert_object(dat, &object, name, DAT_DATA, dfedit_alloc(1), 1);
  const struct {
    int id;
    int value;
  } parts[] = {{DAT_ID('R', ' ', ' ', ' '), c.r}, {DAT_ID('G', ' ', ' ', ' '), c.g}, {DAT_ID('B', ' ', ' ', ' '), c.b}};
  for (const auto& p : parts) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", p.value);
    dfedit_set_property(object, p.id, text);
  }
  return dat;
}

DATAFILE* add_bitmap(DATAFILE* dat, const char* name, BITMAP* bmp, const char* opacity)
{
  DATAFILE* object = nullptr;
  dat = dfedit_insert_object(dat, &object, name, DAT_BITMAP, bmp, 0);
  if (opacity)
    dfedit_set_property(object, DAT_ID('O', 'P', 'A', 'C'), opacity);
  return dat;
}

}  // namespace

bool gen_menu_datafile(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  FONT* big = render_font_of_height(FONT_SANS_BOLD, 16);
  if (!big)
    return false;
  BITMAP* title = draw_title();
  if (!title) {
    destroy_font(big);
    return false;
  }
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = add_bitmap(dat, "MENUBUT", draw_menu_button(), nullptr);
  dat = add_bitmap(dat, "SPHERE_IN", draw_inner_sphere(), "0.8");
  dat = add_bitmap(dat, "SPHERE_OUT", draw_outer_sphere(), "0.5");
  dat = add_colour(dat, "LINE_START_COLOR", COLOUR{255, 255, 255, 255});
  dat = add_colour(dat, "LINE_END_COLOR", COLOUR{60, 200, 255, 255});
  dat = add_bitmap(dat, "TITLE", title, nullptr);
  dat = add_bitmap(dat, "GBACK", draw_grid_disk(), nullptr);
  dat = add_bitmap(dat, "SPACE", draw_space(), nullptr);
  dat = dfedit_insert_object(dat, nullptr, "CPBIGFONT", DAT_FONT, big, 0);
  return out.write_datafile("gfx/menugfx.vrn", dat);
}
