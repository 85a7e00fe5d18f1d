#pragma once
#include <cstdint>

class GAME_OBJECT;

// The box and health bar around a ship whose value changed; owned by the
// ship's behaviour. Draws nothing yet: the head-up display fills it in.
class HUD_SHIPBOX {
 public:
  HUD_SHIPBOX(GAME_OBJECT* object, int32_t value, int32_t maximum);
  HUD_SHIPBOX(const HUD_SHIPBOX&) = delete;
  HUD_SHIPBOX& operator=(const HUD_SHIPBOX&) = delete;

  // Shows the box again with the new value.
  void set_value(int32_t value);
  // One tick.
  void update();
  // At the screen position of the ship's centre.
  void draw(int32_t x, int32_t y);

 private:
  GAME_OBJECT* object;
  int32_t value;
  int32_t maximum;
};
