#pragma once
#include <cstdint>

#include "gui/zgui.h"

// ZEPHGUI_TEXT styles, bits of one word.
enum ZEPHGUI_TEXT_STYLE : int32_t {
  ZEPHGUI_TEXT_LEFT = 0,       // left-aligned at x
  ZEPHGUI_TEXT_CENTRED = 1,    // centred on x
  ZEPHGUI_TEXT_HIGHLIGHT = 4,  // in the highlight colour, else the normal one
};

// A static line of text, vertically centred in its rectangle (a height of 0
// centres it on y).
class ZEPHGUI_TEXT : public ZEPHGUI {
 public:
  // The text is kept as given, "%" signs included; null shows nothing.
  ZEPHGUI_TEXT(int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t style);
  ~ZEPHGUI_TEXT() override;

  void draw() override;

  // Keeps the formatted text, at most 1023 characters; a null format gives an
  // empty text. Text from outside goes in as the argument of "%s".
  void set_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Null when there is none.
  const char* get_text() const { return text; }
  int32_t get_style() const { return style; }

 private:
  char* text;
  int32_t style;
};
