#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"

namespace {

constexpr int CONSOLE_FONT_SIZE = 12;

// Stretched behind the console: a quiet blue panel with fine scan lines.
BITMAP* draw_console_back()
{
  BITMAP* bmp = make_rgba_bitmap(256, 256);
  vertical_gradient(bmp, palette::night_blue, palette::void_black);
  for (int y = 0; y < bmp->h; y += 2)
    for (int x = 0; x < bmp->w; x++)
      blend_pixel(bmp, x, y, palette::steel, 0.08);
  soft_disc(bmp, 200, 40, 10, 140, with_alpha(palette::glow_cyan, 30));
  for (int x = 0; x < bmp->w; x++)
    blend_pixel(bmp, x, bmp->h - 1, palette::glow_cyan, 0.7);
  return bmp;
}

// Tiled over the background: faint stars that wrap at the edges, so the
// tiles meet without seams.
BITMAP* draw_console_overlay()
{
  BITMAP* bmp = make_rgba_bitmap(128, 128);
  starfield(bmp, 0xc0de5u, 40, true);
  for (int y = 0; y < bmp->h; y += 4)
    for (int x = 0; x < bmp->w; x++)
      blend_pixel(bmp, x, y, with_alpha(palette::ice, 24), 1);
  return bmp;
}

}  // namespace

bool gen_console_datafile(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  FONT* font = render_texture_font(FONT_MONO, CONSOLE_FONT_SIZE);
  if (!font)
    return false;
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "CONSOLE_FONT", DAT_FONT, font, 0);
  dat = dfedit_insert_object(dat, nullptr, "CONSOLE_BACK", DAT_BITMAP, draw_console_back(), 0);
  dat = dfedit_insert_object(dat, nullptr, "CONSOLE_BACK2", DAT_BITMAP, draw_console_overlay(), 0);
  return out.write_datafile("gfx/console.vrn", dat);
}
