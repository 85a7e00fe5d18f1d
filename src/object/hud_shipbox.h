#pragma once
#include <cstdint>

class GAME_OBJECT;
class TEXTURE;

// The box and health bar around a ship whose value changed; owned by the
// ship's behaviour. It shows for 200 ticks after each change, the bar easing
// to the new value, and grows and fades over its last few ticks.
class HUD_SHIPBOX {
 public:
  static constexpr int32_t SHOW_TICKS = 200;

  HUD_SHIPBOX(GAME_OBJECT* object, int32_t value, int32_t maximum);
  HUD_SHIPBOX(const HUD_SHIPBOX&) = delete;
  HUD_SHIPBOX& operator=(const HUD_SHIPBOX&) = delete;

  // Shows the box again with the new value.
  void set_value(int32_t value);
  // One tick.
  void update();
  // At the screen position of the ship's centre, while the box shows.
  void draw(int32_t x, int32_t y);

  float get_displayed() const { return displayed; }
  float get_zoom() const { return zoom; }
  int32_t get_timer() const { return timer; }

  // The box's texture for every ship box (the HUD's textures are made per
  // session); without one only the bar is drawn.
  static void set_texture(TEXTURE* t) { texture = t; }

 private:
  static TEXTURE* texture;
  int32_t value;
  float displayed;
  int32_t maximum;
  GAME_OBJECT* object;
  float zoom = 1.0f;
  int32_t timer = 0;
};
