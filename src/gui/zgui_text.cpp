/*
 * Holds its own heap copy of a string and draws it as one line, vertically centred in its
 * rectangle. The style bits pick the highlight or the normal colour and whether the line is
 * left-aligned at x or centred on it.
 */
#include "gui/zgui_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "gui/zgui_common.h"

namespace {

char* copy_of(const char* text)
{
  // Null input or a failed allocation gives null, which draw skips.
  if (!text)
    return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[n];
  if (!copy)
    return nullptr;
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

ZEPHGUI_TEXT::ZEPHGUI_TEXT(int32_t x_, int32_t y_, int32_t w_, int32_t h_, const char* text_, int32_t style_)
    : text(copy_of(text_)), style(style_)
{
  type = ZEPHGUI_TYPE_TEXT;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
}

ZEPHGUI_TEXT::~ZEPHGUI_TEXT() { delete[] text; }

void ZEPHGUI_TEXT::set_text(const char* format, ...)
{
  char formatted[1024] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    // Output longer than 1023 characters is cut off; if the new copy fails, the text becomes null.
    std::vsnprintf(formatted, sizeof formatted, format, args);
    va_end(args);
  }
  delete[] text;
  text = copy_of(formatted);
}

void ZEPHGUI_TEXT::draw()
{
  if (!is_visible())
    return;
  zgui_set_color((style & ZEPHGUI_TEXT_HIGHLIGHT) ? zgui_color_highlight : zgui_color_normal, alpha);
  // With y = 50, h = 20 and a font height of 8, the text's top is at 50+10-4 = 56.
  const int32_t ty = y + h / 2 - zgui_font_height() / 2;
  if (text) {
    if (style & ZEPHGUI_TEXT_CENTRED)
      zgui_text_centre(text, x, ty);
    else
      zgui_text(text, x, ty);
  }
  draw_children();
}
