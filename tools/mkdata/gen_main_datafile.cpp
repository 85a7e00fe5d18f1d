#include <cmath>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"

namespace {

constexpr int MAINFONT_SIZE = 13;

// The load screen: deep space, a lit planet and the title.
BITMAP* draw_loading_screen()
{
  const int w = 800, h = 600;
  BITMAP* bmp = make_rgba_bitmap(w, h);
  vertical_gradient(bmp, palette::void_black, palette::deep_blue);
  soft_disc(bmp, 170, 140, 60, 260, with_alpha(COLOUR{60, 40, 120, 255}, 60));
  soft_disc(bmp, 620, 420, 40, 300, with_alpha(palette::glow_cyan, 28));
  starfield(bmp, 0x5a17u, 700, false);
  shaded_planet(bmp, 690, 640, 300, COLOUR{90, 140, 210, 255}, COLOUR{6, 10, 24, 255}, palette::glow_cyan,
                -1.0, -0.8);
  soft_disc(bmp, 95, 470, 18, 1, COLOUR{200, 170, 140, 255});
  soft_disc(bmp, 101, 465, 14, 1, palette::void_black);

  const char* title = game_title;
  // A wide faint pass under the title makes it glow against the sky.
  for (int dy = -3; dy <= 3; dy += 3)
    for (int dx = -3; dx <= 3; dx += 3)
      draw_smooth_text(bmp, FONT_SANS_BOLD, 78, title, w / 2 + dx, 170 + dy, with_alpha(palette::glow_cyan, 40), true);
  if (!draw_smooth_text(bmp, FONT_SANS_BOLD, 78, title, w / 2, 170, palette::white, true)) {
    destroy_bitmap(bmp);
    return nullptr;
  }
  for (int x = 250; x < 550; x++) {
    const double fade = 1.0 - std::abs(x - 400) / 150.0;
    blend_pixel(bmp, x, 276, palette::glow_cyan, fade);
  }
  draw_smooth_text(bmp, FONT_SANS, 22, "loading...", w / 2, 296, palette::ice, true);
  return bmp;
}

}  // namespace

bool gen_main_datafile(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  FONT* font = render_texture_font(FONT_SANS, MAINFONT_SIZE);
  if (!font)
    return false;
  BITMAP* loading = draw_loading_screen();
  if (!loading) {
    destroy_font(font);
    return false;
  }
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "MAINFONT", DAT_FONT, font, 0);
  dat = dfedit_insert_object(dat, nullptr, "LOADING", DAT_BITMAP, loading, 0);
  return out.write_datafile("gfx/main.vrn", dat);
}
