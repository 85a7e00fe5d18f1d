#pragma once
#include <cstdint>
#include <memory>

#include "base/texture.h"

struct FONT;

// A glyph's rectangle on the font texture, in texels.
struct TFONT_GLYPH {
  int32_t x, y, w, h;
};

// How a font lies on its 256-texel-wide alpha texture: the glyphs of its first
// character range, the texture's height and its bytes (256 * height). Kept apart
// from the upload so it can be checked without a GL context. On failure error
// holds the line to log and the tables are empty.
struct TFONT_LAYOUT {
  int32_t first = 0;
  int32_t count = 0;
  int32_t height = 0;
  std::unique_ptr<TFONT_GLYPH[]> glyphs;
  std::unique_ptr<uint8_t[]> alpha;
  const char* error = nullptr;
};
TFONT_LAYOUT tfont_layout(FONT* font);

// A monochrome Allegro font drawn from one alpha texture in the current colour.
// Created and deleted only through GFX_CONTROL; the font is not owned. A font
// that failed to lay out forgets its source and draws nothing from then on.
class TFONT : public TEXTURE {
 public:
  static constexpr int32_t TEXTURE_WIDTH = 256;

  explicit TFONT(FONT* font);
  ~TFONT() override;

  void create() override;
  void destroy() override;

  void textout(const char* text, int32_t x, int32_t y);
  void textout_centre(const char* text, int32_t x, int32_t y);
  // Formats into 1024 bytes; a longer text is cut.
  void textprintf(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void textprintf_centre(int32_t x, int32_t y, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

  int32_t get_height() const;
  int32_t get_length(const char* text) const;

  FONT* get_font() const { return font; }
  int32_t get_glyph_count() const { return count; }
  const TFONT_GLYPH* get_glyphs() const { return glyphs.get(); }
  float get_texture_height() const { return texture_height; }

 private:
  FONT* font;
  std::unique_ptr<TFONT_GLYPH[]> glyphs;
  int32_t count;
  int32_t first;
  float texture_height;
};
