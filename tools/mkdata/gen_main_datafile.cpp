/*
 * Builds gfx/main.vrn, holding the text font rendered at size 13 and an 800 by 600 load screen.
 * gen_main_datafile makes the font first and then the picture, frees the font if the picture
 * fails, and only inserts both into a fresh datafile once both exist.
 */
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
  // Centred 40 pixels below the bottom edge with radius 300, so only its top shows, rising to y =
  // 340.
  shaded_planet(bmp, 690, 640, 300, COLOUR{90, 140, 210, 255}, COLOUR{6, 10, 24, 255}, palette::glow_cyan,
                -1.0, -0.8);
  // A lit disc with a black disc 6 pixels right and 5 up over it leaves a thin crescent.
  soft_disc(bmp, 95, 470, 18, 1, COLOUR{200, 170, 140, 255});
  soft_disc(bmp, 101, 465, 14, 1, palette::void_black);

  // On failure the bitmap is freed and null returned, which makes the caller give up.
  if (!draw_game_title(bmp, 78, w / 2, 170, 276, 150)) {
    destroy_bitmap(bmp);
    return nullptr;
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
