#pragma once
#include <cstdint>

#include "gui/zgui.h"

// A one-line text field with a blinking caret. It takes typed keys only while
// it has the control's focus, which a left press on it gives it, wherever the
// pointer is afterwards. Typing accepts the characters 32..122 but the
// apostrophe; editing keys: Backspace, Delete, Insert (opens a space), Home,
// End, Left, Right, and Page Down (clears the text). Every typed key sets
// CHANGED, whether or not the text changed. The window of characters shown
// follows the caret and keeps one character left of it.
class ZEPHGUI_INPUT : public ZEPHGUI {
 public:
  static constexpr int32_t TEXT_SIZE = 255;
  // Typing and Insert stop at this many characters whatever the field's
  // maximum: typing at the end can't go further.
  static constexpr int32_t TYPING_LIMIT = 253;
  // Ticks per blink phase, less one.
  static constexpr int32_t BLINK_TICKS = 16;

  // The height follows the font: 1.5 lines. Typing stops at max_length
  // characters (and at TYPING_LIMIT).
  ZEPHGUI_INPUT(int32_t x, int32_t y, int32_t w, int32_t max_length);

  void update() override;
  void draw() override;
  void handle_events() override;

  // At most 254 characters are kept; null empties it. The caret goes to the
  // end.
  void set_text(const char* text);
  const char* get_text() const { return text; }
  int32_t get_cursor() const { return cursor; }
  int32_t get_first_visible() const { return first_visible; }
  bool is_caret_visible() const { return caret_visible != 0; }

 private:
  int32_t length() const;
  void caret_reset();
  void insert_char(int32_t c);
  void edit_key(int32_t scancode);
  void place_caret(int32_t px);
  void compute_window();

  char text[TEXT_SIZE];
  int32_t max_length;
  int32_t blink_timer;
  int32_t cursor;
  int32_t first_visible;
  int32_t last_visible;
  uint8_t caret_visible;
};
