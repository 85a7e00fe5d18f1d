#include "gui/zgui_draw.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "gui/zgui_gfx.h"

namespace {

void draw_at(TEXTURE* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
  if (t)
    t->draw_scaled(x, y, w, h);
}

int32_t width_of(const TEXTURE* t) { return t ? t->get_width() : 0; }
int32_t height_of(const TEXTURE* t) { return t ? t->get_height() : 0; }

void draw_pieces(const ZEPHGUI_PIECES& set, int32_t x, int32_t y, int32_t w, int32_t h, float alpha, bool fill)
{
  if (!gfx_control)
    return;
  TEXTURE* const* p = set.piece;
  TEXTURE* f = p[ZEPHGUI_PIECE_FILL];
  TEXTURE* lu = p[ZEPHGUI_PIECE_LEFTUP];
  TEXTURE* ld = p[ZEPHGUI_PIECE_LEFTDOWN];
  TEXTURE* ru = p[ZEPHGUI_PIECE_RIGHTUP];
  TEXTURE* rd = p[ZEPHGUI_PIECE_RIGHTDOWN];
  TEXTURE* l = p[ZEPHGUI_PIECE_LEFT];
  TEXTURE* r = p[ZEPHGUI_PIECE_RIGHT];
  TEXTURE* u = p[ZEPHGUI_PIECE_UP];
  TEXTURE* d = p[ZEPHGUI_PIECE_DOWN];
  const int32_t x2 = x + w;
  const int32_t y2 = y + h;

  gfx_control->set_color(1, 1, 1, alpha);
  gfx_control->set_clip(x, y, x2 - 1, y2 - 1);

  if (fill && f) {
    const int32_t fw = f->get_width();
    const int32_t fh = f->get_height();
    // The loader takes only fills of at least one pixel; a tile row ends once
    // it passes the right edge and the fill once a tile lay below the bottom,
    // the clip cutting what hangs over.
    if (set.tiled && fw > 0 && fh > 0) {
      int32_t cx = x, cy = y;
      for (;;) {
        f->draw(cx, cy);
        if (cy > y2)
          break;
        cx += fw;
        if (cx > x2) {
          cx = x;
          cy += fh;
        }
      }
    } else {
      f->draw_scaled(x, y, w, h);
    }
  }

  // Each edge runs on under the far corner, which is drawn after it on top.
  draw_at(lu, x, y, width_of(lu), height_of(lu));
  draw_at(u, x + width_of(lu), y, w - width_of(ru), height_of(u));
  draw_at(ru, x2 - width_of(ru), y, width_of(ru), height_of(ru));
  draw_at(l, x, y + height_of(lu), width_of(l), h - height_of(ld));
  draw_at(r, x2 - width_of(r), y + height_of(ru), width_of(r), h - height_of(rd));
  draw_at(d, x + width_of(ld), y2 - height_of(d), w - width_of(rd), height_of(d));
  draw_at(ld, x, y2 - height_of(ld), width_of(ld), height_of(ld));
  draw_at(rd, x2 - width_of(rd), y2 - height_of(rd), width_of(rd), height_of(rd));

  gfx_control->set_clip(0, 0, screen_width, screen_height);
}

}  // namespace

void zgui_draw_box(int32_t x, int32_t y, int32_t w, int32_t h, bool highlighted, float alpha, bool fill)
{
  draw_pieces(zgui_piece_sets[highlighted ? ZEPHGUI_SET_BOXH : ZEPHGUI_SET_BOX], x, y, w, h, alpha, fill);
}

void zgui_draw_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t state, float alpha)
{
  ZEPHGUI_SET set = ZEPHGUI_SET_BUT;
  if (state == 1)
    set = ZEPHGUI_SET_BUTH;
  else if (state == 2)
    set = ZEPHGUI_SET_BUTP;
  draw_pieces(zgui_piece_sets[set], x, y, w, h, alpha, true);
}
