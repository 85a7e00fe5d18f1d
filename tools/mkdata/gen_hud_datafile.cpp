#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"

// The in-game head-up display: the box around a ship, the arrow to the
// nearest enemy, the bottom bar, the minimap frame and the no-network icon.
// The game tints some of them at run time, so those are drawn white.

namespace {

constexpr COLOUR box_green{150, 255, 150, 255};
constexpr COLOUR bar_top{64, 96, 138, 255};
constexpr COLOUR bar_bottom{34, 52, 84, 255};
constexpr COLOUR bar_edge{176, 208, 240, 255};
constexpr COLOUR plate{14, 20, 32, 255};
constexpr COLOUR frame_steel{78, 100, 136, 255};
constexpr COLOUR link_red{235, 44, 36, 255};

constexpr int BAR_PANEL_W = 200;
constexpr int BAR_H = 40;
constexpr int PLATE_W = 72, PLATE_H = 26;

// Covers each pixel by the share of 4x4 sample points inside the shape.
void fill_shape(BITMAP* bmp, COLOUR c, const std::function<bool(double, double)>& inside)
{
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      int hits = 0;
      for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++)
          hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
      blend_pixel(bmp, x, y, c, hits / 16.0);
    }
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by)
{
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// Four corner brackets; the middle stays see-through.
BITMAP* draw_ship_box()
{
  constexpr int SIZE = 64, ARM = 16, THICK = 2;
  BITMAP* bmp = make_rgba_bitmap(SIZE, SIZE);
  for (int y = 0; y < SIZE; y++)
    for (int x = 0; x < SIZE; x++) {
      const int ex = std::min(x, SIZE - 1 - x), ey = std::min(y, SIZE - 1 - y);
      if ((ex < ARM && ey < THICK) || (ex < THICK && ey < ARM))
        putpixel(bmp, x, y, to_pixel(box_green));
    }
  return bmp;
}

// An arrowhead along +x with a notch at the back, white so the game can tint it.
BITMAP* draw_pointer()
{
  BITMAP* bmp = make_rgba_bitmap(16, 16);
  fill_shape(bmp, palette::white, [](double x, double y) {
    // Tip (15.5, 8), back corners (1, 1.5) and (1, 14.5), notch at (5.5, 8).
    const double dy = std::fabs(y - 8);
    const double front = 15.5 - dy * (14.5 / 6.5);
    const double back = 1 + (6.5 - dy) * (4.5 / 6.5);
    return dy <= 6.5 && x <= front && x >= back;
  });
  return bmp;
}

// One quarter of the bottom bar. The pattern is laid out in bar coordinates,
// so the four quarters side by side read as one 800-pixel bar.
BITMAP* draw_bottom_panel(int index, bool& fonts_ok)
{
  BITMAP* bmp = make_rgba_bitmap(BAR_PANEL_W, BAR_H);
  vertical_gradient(bmp, bar_top, bar_bottom);
  const int x0 = index * BAR_PANEL_W;
  for (int x = 0; x < BAR_PANEL_W; x++) {
    const int bx = x0 + x;
    putpixel(bmp, x, 0, to_pixel(bar_edge));
    putpixel(bmp, x, 1, to_pixel(mix(bar_edge, bar_top, 0.35)));
    // Two grooves along the bar.
    blend_pixel(bmp, x, 6, palette::void_black, 0.35);
    blend_pixel(bmp, x, 7, bar_edge, 0.15);
    blend_pixel(bmp, x, 33, palette::void_black, 0.35);
    blend_pixel(bmp, x, 34, bar_edge, 0.15);
    // Brushed metal: faint vertical streaks.
    const double streak = periodic_noise(bx, 0, 800, 100, 2, 0x5ba4u) - 0.5;
    for (int y = 8; y < 33; y++)
      blend_pixel(bmp, x, y, streak > 0 ? bar_edge : palette::void_black, std::fabs(streak) * 0.18);
  }
  // Rivets between the grooves, every 50 pixels of the bar, clear of the label
  // and the plate.
  for (int bx = 25; bx < 800; bx += 50) {
    const int x = bx - x0;
    if (x < -4 || x > BAR_PANEL_W + 4 || (index == 0 && x < BAR_PANEL_W / 2 + PLATE_W / 2 + 12))
      continue;
    for (int y : {13, 27}) {
      soft_disc(bmp, x + 0.5, y + 0.5, 1.2, 0.8, palette::void_black);
      soft_disc(bmp, x, y, 0.9, 0.6, mix(bar_edge, bar_top, 0.3));
    }
  }
  if (index != 0)
    return bmp;
  // The dark plate under the ammunition count, sunk into the bar.
  const int px = (BAR_PANEL_W - PLATE_W) / 2, py = (BAR_H - PLATE_H) / 2;
  rectfill(bmp, px, py, px + PLATE_W - 1, py + PLATE_H - 1, to_pixel(plate));
  bevel_frame(bmp, px - 1, py - 1, PLATE_W + 2, PLATE_H + 2, COLOUR{10, 14, 24, 255}, COLOUR{24, 34, 52, 255});
  for (int x = px - 1; x <= px + PLATE_W; x++)
    putpixel(bmp, x, py + PLATE_H + 1, to_pixel(COLOUR{110, 140, 176, 255}));
  fonts_ok &= draw_smooth_text(bmp, FONT_SANS_BOLD, 10, "AMMO", px - 22, py + 7, palette::ice, true);
  return bmp;
}

// The minimap's frame: a solid border (14 px on the left, 2 on top, 3 on the
// right, 16 at the bottom) around a half-transparent dark blue window.
BITMAP* draw_minimap(bool& fonts_ok)
{
  constexpr int W = 160, H = 128, LEFT = 14, TOP = 2, RIGHT = 3, BOTTOM = 16;
  BITMAP* bmp = make_rgba_bitmap(W, H);
  vertical_gradient(bmp, frame_steel, mix(frame_steel, palette::void_black, 0.4));
  rectfill(bmp, LEFT, TOP, W - RIGHT - 1, H - BOTTOM - 1, to_pixel(COLOUR{8, 16, 56, 128}));
  // A faint grid in the window, every 16 pixels from its centre.
  const COLOUR grid{34, 62, 128, 140};
  for (int x = LEFT; x < W - RIGHT; x++)
    for (int y = TOP; y < H - BOTTOM; y++)
      if ((x - (W / 2)) % 16 == 0 || (y - (H / 2)) % 16 == 0)
        putpixel(bmp, x, y, to_pixel(grid));
  bevel_frame(bmp, 0, 0, W, H, palette::void_black, bar_edge);
  bevel_frame(bmp, LEFT - 1, TOP - 1, W - LEFT - RIGHT + 2, H - TOP - BOTTOM + 2, palette::void_black,
              palette::void_black);
  // Status lights down the left strip.
  for (int i = 0; i < 4; i++)
    soft_disc(bmp, 7, 14 + i * 12, 2, 1.5, i == 0 ? palette::glow_cyan : mix(palette::glow_cyan, frame_steel, 0.7));
  fonts_ok &= draw_smooth_text(bmp, FONT_SANS_BOLD, 10, "SCANNER", LEFT + (W - LEFT - RIGHT) / 2, H - BOTTOM + 2,
                               palette::ice, true);
  return bmp;
}

// Two chain links pulled apart, with sparks at the break; a dark halo keeps
// it readable over any background.
BITMAP* draw_no_net()
{
  BITMAP* bmp = make_rgba_bitmap(32, 32);
  struct STROKE {
    double ax, ay, bx, by, radius;
  };
  const STROKE links[] = {{6, 26, 10.5, 21.5, 4.2}, {21.5, 10.5, 26, 6, 4.2}};
  const STROKE sparks[] = {{14.5, 14.5, 10.5, 10.5, 0}, {17.5, 17.5, 21.5, 21.5, 0}, {15.5, 13, 14.5, 8.5, 0},
                           {16.5, 19, 17.5, 23.5, 0}};
  auto link_outline = [&](double x, double y, double half_thick) {
    for (const STROKE& s : links)
      if (std::fabs(segment_distance(x, y, s.ax, s.ay, s.bx, s.by) - s.radius) <= half_thick)
        return true;
    return false;
  };
  auto spark = [&](double x, double y, double half_thick) {
    for (const STROKE& s : sparks)
      if (segment_distance(x, y, s.ax, s.ay, s.bx, s.by) <= half_thick)
        return true;
    return false;
  };
  fill_shape(bmp, COLOUR{0, 0, 0, 150}, [&](double x, double y) { return link_outline(x, y, 2.6) || spark(x, y, 1.6); });
  fill_shape(bmp, link_red, [&](double x, double y) { return link_outline(x, y, 1.3); });
  fill_shape(bmp, COLOUR{255, 170, 60, 255}, [&](double x, double y) { return spark(x, y, 0.6); });
  return bmp;
}

}  // namespace

bool gen_hud_datafile(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  bool fonts_ok = true;
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "SHIP_BOX", DAT_BITMAP, draw_ship_box(), 0);
  dat = dfedit_insert_object(dat, nullptr, "POINTER", DAT_BITMAP, draw_pointer(), 0);
  for (int i = 0; i < 4; i++) {
    const std::string name = std::to_string(i + 1) + "_BOT";
    dat = dfedit_insert_object(dat, nullptr, name.c_str(), DAT_BITMAP, draw_bottom_panel(i, fonts_ok), 0);
  }
  dat = dfedit_insert_object(dat, nullptr, "MINIMAP", DAT_BITMAP, draw_minimap(fonts_ok), 0);
  dat = dfedit_insert_object(dat, nullptr, "NO_NET", DAT_BITMAP, draw_no_net(), 0);
  if (!fonts_ok) {
    unload_datafile(dat);
    return false;
  }
  return out.write_datafile("gfx/hud_data.vrn", dat);
}
