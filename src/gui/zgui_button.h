#pragma once
#include <cstdint>

#include "gui/zgui.h"

// Where captions of buttons built from now on sit, in pixels from the centre;
// copied by each button's constructor, 0 unless an owner sets them.
extern int32_t zgui_button_text_dx;
extern int32_t zgui_button_text_dy;

// A push button in the nine-piece look. States: 0 normal, 1 hovered, 2 pressed
// (a left press on it, coming back over it while still pressed, or its
// shortcut's key going down).
//
// A click is a left press and release on the button; a REPORT button then
// sends its id to its parent, and CHANGED is set. Its shortcut (an Allegro
// scancode, 0 for none) acts at once when the key goes down; its release only
// restores the look. The callback sees only events that arrive while the
// button is hovered.
class ZEPHGUI_BUTTON : public ZEPHGUI {
 public:
  static constexpr int32_t CAPTION_SIZE = 255;

  ZEPHGUI_BUTTON(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shortcut);

  void draw() override;
  void handle_events() override;

  // At most 254 characters are kept; null empties it.
  void set_text(const char* caption);
  const char* get_text() const { return caption; }
  int32_t get_shortcut() const { return shortcut; }

 private:
  void report();

  char caption[CAPTION_SIZE];
  int32_t caption_dx, caption_dy;
  int32_t shortcut;
};
