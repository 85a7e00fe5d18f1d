#pragma once
#include <cstdint>

#include "gui/zgui.h"

// Where captions of buttons built from now on sit, in pixels from the centre;
// copied by each button's constructor, 0 unless an owner sets them.
extern int32_t zgui_button_text_dx;
extern int32_t zgui_button_text_dy;

class ANIMATION;

// A push button in the nine-piece look, or drawn by three animations, one per
// state: 0 normal, 1 hovered, 2 pressed (a left press on it, coming back over
// it while still pressed, or its shortcut's key going down).
//
// A click is a left press and release on the button; a REPORT button then
// sends its id to its parent, and CHANGED is set. Its shortcut (an Allegro
// scancode, 0 for none) acts at once when the key goes down; its release only
// restores the look. The callback sees only events that arrive while the
// button is hovered.
class ZEPHGUI_BUTTON : public ZEPHGUI {
 public:
  static constexpr int32_t CAPTION_SIZE = 255;

  // anims: null for the nine-piece look, else the animations of the three
  // states, stretched to the button and stepped by its update; not owned, and
  // they must outlive the button.
  ZEPHGUI_BUTTON(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shortcut, ANIMATION* const* anims = nullptr);

  void update() override;
  void draw() override;
  void handle_events() override;

  // At most 254 characters are kept; null empties it.
  void set_text(const char* caption);
  const char* get_text() const { return caption; }
  int32_t get_shortcut() const { return shortcut; }
  bool is_animated() const { return nine_piece == 0; }

 private:
  void report();

  ANIMATION* anims[3];
  char caption[CAPTION_SIZE];
  int32_t caption_dx, caption_dy;
  uint8_t nine_piece;
  int32_t shortcut;
};
