#pragma once
#include <cstdint>

class GAME_OBJECT;

// The arrow around the local player's ship that points at the nearest other
// ship; owned by the ship's behaviour on client copies. Draws nothing yet:
// the head-up display fills it in.
class HUD_POINTER {
 public:
  // tint 0: drawn in red.
  HUD_POINTER(GAME_OBJECT* ship, int32_t tint);
  HUD_POINTER(const HUD_POINTER&) = delete;
  HUD_POINTER& operator=(const HUD_POINTER&) = delete;

  // One tick of its ship.
  void update();
  // At the screen position of the ship's centre.
  void draw(int32_t x, int32_t y);

 private:
  GAME_OBJECT* ship;
  int32_t tint;
};
