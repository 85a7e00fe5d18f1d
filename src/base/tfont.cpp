/*
 * Turns the first character range of a monochrome Allegro font into one alpha texture 256 texels
 * wide and draws text from it as textured quads. tfont_layout does the work without GL: one pass
 * sizes the texture, then each glyph is rendered into an 8-bit bitmap whose non-zero pixels become
 * 255 in the alpha bytes, and its rectangle is recorded. create uploads those bytes and keeps the
 * glyph table. textout maps each byte of a string to a glyph and advances by its width, or records
 * the call instead when a recorder is active.
 */
#include "base/tfont.h"

#include <allegro.h>
#include <alleggl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"

namespace {

const char* const NO_SPACE = "TFONT: no texture space left for font";

// Measures one character as a one-character string; character 0 ends the string at once, so it
// measures 0 wide.
int glyph_width(FONT* font, int c)
{
  char text[2] = {char(c), 0};
  return text_length(font, text);
}

}  // namespace

TFONT_LAYOUT tfont_layout(FONT* font)
{
  TFONT_LAYOUT layout;
  if (!font)
    return layout;
  if (is_color_font(font)) {
    layout.error = "TFONT: color fonts not supported";
    return layout;
  }
  // Only the first range is laid out; its end is inclusive.
  const int first = get_font_range_begin(font, 0);
  const int end = get_font_range_end(font, 0);
  // An inverted or negative range lays out no glyphs; the range 32 to 126, for example, gives 95.
  const int count = (first < 0 || end < first) ? 0 : end - first + 1;
  const int fh = text_height(font);

  std::unique_ptr<TFONT_GLYPH[]> glyphs(new (std::nothrow) TFONT_GLYPH[size_t(count) + 1]());
  if (!glyphs) {
    layout.error = "TFONT: out of memory";
    return layout;
  }

  // The sizing pass counts a glyph that crosses 256 on the row it crosses;
  // the placing pass below moves it to the next row. The texture can thus come
  // out too small, which the placing pass reports.
  int x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    x += glyph_width(font, first + i) + 1;
    if (x > TFONT::TEXTURE_WIDTH) {
      x = 0;
      y += fh + 1;
    }
  }
  // The last row needs only the glyph height, without the one-texel gap: three rows of a 10-pixel
  // font give y = 22 + 10 = 32, a texture 32 high. pow2_texture_size stops at 256, so taller
  // layouts are caught by the placing pass.
  y += fh;
  const int th = pow2_texture_size(y);

  std::unique_ptr<uint8_t[]> alpha(new (std::nothrow) uint8_t[size_t(TFONT::TEXTURE_WIDTH) * th]());
  if (!alpha) {
    layout.error = "TFONT: unable to create texture";
    return layout;
  }

  x = 0;
  y = 0;
  for (int i = 0; i < count; ++i) {
    const int w = glyph_width(font, first + i);
    // A glyph that would cross the right edge starts a new row one texel below the last; each
    // glyph leaves a one-texel gap after it in x.
    if (x + w > TFONT::TEXTURE_WIDTH) {
      x = 0;
      y += fh + 1;
    }
    // A glyph wider than the texture or below its bottom would be copied past
    // its row or past the buffer.
    if (w < 0 || fh < 0 || w > TFONT::TEXTURE_WIDTH || y + fh > th) {
      layout.error = NO_SPACE;
      return layout;
    }
    if (w > 0 && fh > 0) {
      BITMAP* glyph = create_bitmap_ex(8, w, fh);
      if (!glyph) {
        layout.error = "TFONT: out of memory";
        return layout;
      }
      clear_to_color(glyph, 0);
      // Drawn in colour 255 over 0 with a transparent background, so every pixel the glyph sets
      // reads non-zero.
      textprintf_ex(glyph, font, 0, 0, 255, -1, "%c", first + i);
      for (int row = 0; row < fh; ++row)
        for (int col = 0; col < w; ++col)
          alpha[size_t(y + row) * TFONT::TEXTURE_WIDTH + x + col] = getpixel(glyph, col, row) ? 255 : 0;
      destroy_bitmap(glyph);
    }
    glyphs[i] = TFONT_GLYPH{x, y, w, fh};
    x += w + 1;
  }

  layout.first = first;
  layout.count = count;
  layout.height = th;
  layout.glyphs = std::move(glyphs);
  layout.alpha = std::move(alpha);
  return layout;
}

TFONT::TFONT(FONT* font_) : TEXTURE(), font(font_), count(0), first(0), texture_height(0) {}

TFONT::~TFONT() { TFONT::destroy(); }

void TFONT::create()
{
  if (!gfx_uses_gl() || !font)
    return;
  if (is_color_font(font)) {
    system_log_level(LOG_LEVEL_ERROR, "TFONT: color fonts not supported");
    return;
  }
  destroy();
  TFONT_LAYOUT layout = tfont_layout(font);
  if (layout.error) {
    system_log_level(LOG_LEVEL_ERROR, "%s", layout.error);
    // Forgetting the font keeps later uploads from trying again: it draws
    // nothing from now on.
    font = nullptr;
    return;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) {
    system_log_level(LOG_LEVEL_ERROR, "TFONT: unable to create OpenGL texture");
    return;
  }
  gl_id = id;
  glBindTexture(GL_TEXTURE_2D, id);
  bind_cache = id;
  // The alpha rows are tightly packed bytes; alignment goes back to GL's default of 4 afterwards
  // for other uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, TEXTURE_WIDTH, layout.height, 0, GL_ALPHA,
               GL_UNSIGNED_BYTE, layout.alpha.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const GLint filter = gfx_filter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glyphs = std::move(layout.glyphs);
  count = layout.count;
  first = layout.first;
  texture_height = float(layout.height);
}

void TFONT::destroy()
{
  TEXTURE::destroy();
  glyphs.reset();
  // first and texture_height stay; with count 0 and no table, textout draws nothing until the next
  // create.
  count = 0;
}

void TFONT::textout(const char* text, int32_t x, int32_t y)
{
  if (font && text && gfx_recorder()) {
    GFX_RECORD r;
    r.op = GFX_OP_TEXT;
    r.name = text;
    r.x = x;
    r.y = y;
    r.w = get_length(text);
    r.h = get_height();
    gfx_record(r);
    return;
  }
  if (!font || gl_id == 0 || !text || !glyphs)
    return;
  // Without translucency, the current colour keeps its red, green and blue but its alpha is forced
  // to 1.
  if (!gfx_trans) {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor4f(colour[0], colour[1], colour[2], 1.0f);
  }
  bind();
  const float tw = float(TEXTURE_WIDTH);
  const float th = texture_height;
  glBegin(GL_QUADS);
  for (const char* p = text; *p; ++p) {
    // Indexing by byte keeps every character inside the table.
    const uint8_t index = uint8_t(int(uint8_t(*p)) - first);
    if (index >= count)
      continue;
    const TFONT_GLYPH& g = glyphs[index];
    glTexCoord2f(g.x / tw, g.y / th);
    glVertex2i(x, y);
    glTexCoord2f(g.x / tw, (g.y + g.h) / th);
    glVertex2i(x, y + g.h);
    glTexCoord2f((g.x + g.w) / tw, (g.y + g.h) / th);
    glVertex2i(x + g.w, y + g.h);
    glTexCoord2f((g.x + g.w) / tw, g.y / th);
    glVertex2i(x + g.w, y);
    x += g.w;
  }
  glEnd();
}

void TFONT::textout_centre(const char* text, int32_t x, int32_t y)
{
  // Moves left by half the Allegro-measured length: 100 pixels of text centred at x 300 starts at
  // 250.
  textout(text, x - get_length(text) / 2, y);
}

void TFONT::textprintf(int32_t x, int32_t y, const char* format, ...)
{
  if (!format)
    return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  textout(text, x, y);
}

void TFONT::textprintf_centre(int32_t x, int32_t y, const char* format, ...)
{
  if (!format)
    return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  textout_centre(text, x, y);
}

int32_t TFONT::get_height() const { return font ? text_height(font) : 0; }

int32_t TFONT::get_length(const char* text) const
{
  return font && text ? text_length(font, text) : 0;
}
