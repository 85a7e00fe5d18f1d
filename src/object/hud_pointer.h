#pragma once
#include <cstdint>

class GAME_OBJECT;
class TEXTURE;

// The arrow around the local player's ship that points at the nearest other
// ship; owned by the ship's behaviour on client copies. It picks its target
// at most every 20 ticks and turns a quarter of the way toward it each tick,
// the short way round.
class HUD_POINTER {
 public:
  static constexpr int32_t RETARGET_TICKS = 20;
  // Pixels from the ship's centre to the arrow's.
  static constexpr int32_t RADIUS = 40;

  // tint 0: drawn in red.
  HUD_POINTER(GAME_OBJECT* ship, int32_t tint);
  HUD_POINTER(const HUD_POINTER&) = delete;
  HUD_POINTER& operator=(const HUD_POINTER&) = delete;

  // One tick of its ship. Must run every tick the ship lives, so a target on
  // its way out is let go before it is deleted.
  void update();
  // At the screen position of the ship's centre; nothing without a target.
  void draw(int32_t x, int32_t y);

  GAME_OBJECT* get_target() const { return target; }
  // Degrees, 0 .. 360.
  int32_t get_angle() const { return angle; }

  // The arrow's texture for every pointer (the HUD's textures are made per
  // session); null draws nothing.
  static void set_texture(TEXTURE* t) { texture = t; }

 private:
  void choose_target();

  static TEXTURE* texture;
  GAME_OBJECT* ship;
  GAME_OBJECT* target = nullptr;
  int32_t countdown = 0;
  int32_t angle = 0;
  int32_t target_angle = 0;
  int32_t tint;
};
