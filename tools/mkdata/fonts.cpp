/*
 * Renders TrueType characters through FreeType into Allegro monochrome fonts whose memory comes
 * from dfedit_alloc. render_mono_font fills a single FONT_MONO_DATA range with one glyph per
 * character, each as tall as the font's line and as wide as its advance. render_texture_font then
 * rejects fonts that the game's tfont_layout cannot place. render_font_of_height tries sizes
 * downward until one matches a target height, padding a shorter font with blank rows.
 */
#include "mkdata/fonts.h"

#include <allegro/internal/aintern.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>

#include "base/tfont.h"
#include "dfedit/dfedit.h"

const char* const FONT_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const FONT_SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const FONT_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

namespace {

FONT_GLYPH* make_glyph(int w, int h)
{
  // Rows are padded to whole bytes, so w = 10 and h = 14 take 2 × 14 = 28 bytes; zeroing leaves
  // the glyph blank.
  const size_t bytes = size_t((w + 7) / 8) * h;
  FONT_GLYPH* g = static_cast<FONT_GLYPH*>(dfedit_alloc(sizeof(FONT_GLYPH) + bytes));
  g->w = short(w);
  g->h = short(h);
  std::memset(g->dat, 0, bytes);
  return g;
}

void set_glyph_pixel(FONT_GLYPH* g, int x, int y)
{
  if (x < 0 || y < 0 || x >= g->w || y >= g->h)
    return;
  // Bits run most significant first: x = 9 sets mask 0x40 in byte 1 of its row.
  g->dat[y * ((g->w + 7) / 8) + x / 8] |= 0x80 >> (x & 7);
}

// Every glyph of a font from render_mono_font gets blank rows at the bottom up
// to the height. False when the font is taller already.
bool pad_font_height(FONT* font, int height)
{
  // Only the first range is walked, matching the single range render_mono_font builds.
  FONT_MONO_DATA* range = static_cast<FONT_MONO_DATA*>(font->data);
  if (font->height > height)
    return false;
  for (int c = range->begin; c < range->end; c++) {
    FONT_GLYPH*& g = range->glyphs[c - range->begin];
    FONT_GLYPH* taller = make_glyph(g->w, height);
    // The width is unchanged, so the row stride matches and the old rows copy straight across; the
    // rows below stay zero from make_glyph.
    std::memcpy(taller->dat, g->dat, size_t((g->w + 7) / 8) * g->h);
    _al_free(g);
    g = taller;
  }
  font->height = height;
  return true;
}

}  // namespace

FONT* render_mono_font(const char* ttf_file, int pixel_size, int first, int last)
{
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: FreeType won't start\n");
    return nullptr;
  }
  FT_Face face;
  if (FT_New_Face(library, ttf_file, 0, &face) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: can't open font %s (package fonts-dejavu-core)\n", ttf_file);
    FT_Done_FreeType(library);
    return nullptr;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size));
  const int ascender = int(face->size->metrics.ascender >> 6);
  // The descender is negative, so ascender 11 and descender −3 give a height of 14.
  const int height = ascender - int(face->size->metrics.descender >> 6);

  FONT_MONO_DATA* range = static_cast<FONT_MONO_DATA*>(dfedit_alloc(sizeof(FONT_MONO_DATA)));
  range->begin = first;
  range->end = last + 1;
  range->next = nullptr;
  // The range's end is one past the last character, as set just above.
  range->glyphs = static_cast<FONT_GLYPH**>(dfedit_alloc(sizeof(FONT_GLYPH*) * (last - first + 1)));

  for (int c = first; c <= last; c++) {
    int width = 1;
    FONT_GLYPH* g = nullptr;
    // A character that fails to load still gets a blank glyph of width 1, so every slot in the
    // range is filled.
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      width = int(slot->advance.x >> 6);
      if (width < 1)
        width = 1;
      g = make_glyph(width, height);
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned row = 0; row < bm.rows; row++) {
          const unsigned char* src = bm.buffer + int(row) * bm.pitch;
          for (unsigned col = 0; col < bm.width; col++)
            if (src[col / 8] & (0x80 >> (col & 7)))
              set_glyph_pixel(g, slot->bitmap_left + int(col), ascender - slot->bitmap_top + int(row));
        }
      }
    } else {
      g = make_glyph(width, height);
    }
    range->glyphs[c - first] = g;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  FONT* font = static_cast<FONT*>(dfedit_alloc(sizeof(FONT)));
  font->data = range;
  font->height = height;
  font->vtable = font_vtable_mono;
  return font;
}

bool font_fits_texture(FONT* font)
{
  // The game's own layout decides, so the two can never disagree.
  return font && tfont_layout(font).error == nullptr;
}

FONT* render_texture_font(const char* ttf_file, int pixel_size)
{
  FONT* font = render_mono_font(ttf_file, pixel_size);
  if (font && !font_fits_texture(font)) {
    std::fprintf(stderr, "vrn2-mkdata: %s at %d pixels doesn't fit the font texture\n", ttf_file, pixel_size);
    destroy_font(font);
    return nullptr;
  }
  return font;
}

FONT* render_font_of_height(const char* ttf_file, int height)
{
  // Hinted line heights jump (DejaVu goes from 15 to 17 pixels between two
  // sizes), so the largest size below the height gets blank rows under it.
  for (int size = height; size >= height / 2; size--) {
    // A null here means the font failed to open or its size overflowed the texture, so the search
    // stops rather than trying smaller sizes.
    FONT* font = render_texture_font(ttf_file, size);
    if (!font)
      return nullptr;
    if (text_height(font) == height)
      return font;
    // Padding makes the glyphs taller, so the texture fit is checked again. For example, a target
    // of 16 where size 16 renders 17 high: that font is destroyed, and size 15 rendering 15 high
    // is padded up to 16.
    if (text_height(font) < height && pad_font_height(font, height) && font_fits_texture(font))
      return font;
    destroy_font(font);
  }
  std::fprintf(stderr, "vrn2-mkdata: no size of %s is %d pixels high\n", ttf_file, height);
  return nullptr;
}
