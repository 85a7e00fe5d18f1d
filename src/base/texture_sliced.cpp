/*
 * Cuts a bitmap into tiles of at most 256 by 256 pixels, copies each tile into a bitmap of its
 * own, makes a texture of it through the graphics control, and draws the tiles as a grid.
 * slice_rects fixes the tile order, column by column. create appends tiles in that order and draw
 * walks the list the same way, so the two must agree. destroy deletes the textures before the tile
 * bitmaps they were made from.
 */
#include "base/texture_sliced.h"

#include <allegro.h>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"

namespace {
constexpr int32_t TILE = 256;
}

std::vector<SLICE_RECT> slice_rects(int32_t w, int32_t h)
{
  std::vector<SLICE_RECT> rects;
  if (w <= 0 || h <= 0)
    return rects;
  for (int32_t px = 0; px < w; px += TILE) {
    const int32_t tw = w - px < TILE ? w - px : TILE;
    for (int32_t py = 0; py < h; py += TILE) {
      const int32_t th = h - py < TILE ? h - py : TILE;
      rects.push_back(SLICE_RECT{px, py, tw, th});
    }
  }
  return rects;
}

TEXTURE_SLICED::TEXTURE_SLICED(BITMAP* bitmap_, const char* name_)
    : bitmap(bitmap_), columns(0), rows(0), created(0), name(name_)
{
}

TEXTURE_SLICED::~TEXTURE_SLICED() { destroy(); }

void TEXTURE_SLICED::create()
{
  if (!bitmap)
    return;
  // Columns and rows round up: a bitmap 600 pixels wide gives two full columns and one of 88, so
  // 3.
  columns = bitmap->w / TILE + (bitmap->w % TILE ? 1 : 0);
  rows = bitmap->h / TILE + (bitmap->h % TILE ? 1 : 0);
  const int depth = bitmap_color_depth(bitmap);
  for (const SLICE_RECT& r : slice_rects(bitmap->w, bitmap->h)) {
    BITMAP* tile = create_bitmap_ex(depth, r.w, r.h);
    if (!tile || !tile_bitmaps.append(tile))
      fatal_error("TEXTURE_SLICED::create(): out of memory");
    blit(bitmap, tile, r.x, r.y, 0, 0, r.w, r.h);
    TEXTURE* texture = gfx_control ? gfx_control->create_texture(tile, name) : nullptr;
    if (!texture || !tiles.append(texture))
      fatal_error("TEXTURE_SLICED::create(): unable to add texture");
  }
  created = 1;
}

void TEXTURE_SLICED::destroy()
{
  if (!created)
    return;
  for (LIST_NODE<TEXTURE>* n = tiles.first(); n; n = n->next)
    if (gfx_control)
      gfx_control->delete_texture(n->get_data());
  tiles.clear();
  for (LIST_NODE<BITMAP>* n = tile_bitmaps.first(); n; n = n->next)
    destroy_bitmap(n->get_data());
  tile_bitmaps.clear();
  columns = rows = 0;
  created = 0;
}

void TEXTURE_SLICED::draw(int32_t x, int32_t y)
{
  if (!bitmap)
    return;
  if (!created)
    create();
  LIST_NODE<TEXTURE>* n = tiles.first();
  int32_t cx = x;
  for (int32_t c = 0; c < columns && n; ++c) {
    int32_t cy = y;
    // Every tile in a column has the same width, since slice_rects gives one width per column, so
    // the last tile's width moves cx to the next column.
    int32_t column_width = 0;
    for (int32_t r = 0; r < rows && n; ++r, n = n->next) {
      TEXTURE* t = n->get_data();
      t->draw(cx, cy);
      cy += t->get_height();
      column_width = t->get_width();
    }
    cx += column_width;
  }
}

int32_t TEXTURE_SLICED::get_width() const { return bitmap ? bitmap->w : 0; }
