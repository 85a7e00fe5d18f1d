#pragma once
#include <cstdint>

// One collision circle of an object, already scaled: the centre as an offset
// from the object's integer position (its top-left corner) and the radius, in
// pixels.
struct BRS_CIRCLE {
  int32_t x, y, r;
};

// What the wall test of a tile layer needs from a moving object. The game
// object implements it; tests use a stub. The layer only reads: it calls
// these during one check_collision and keeps nothing.
class BRS_COLLIDER {
 public:
  virtual ~BRS_COLLIDER() = default;

  // The circles at the object's present scale; *count receives how many.
  // An object without circles answers 0 (the pointer is then not read).
  virtual const BRS_CIRCLE* get_collision_circles(int32_t* count) = 0;
  // The integer position in map pixels, after this tick's move.
  virtual int32_t get_collider_x() const = 0;
  virtual int32_t get_collider_y() const = 0;
  // The velocity of this tick's move in pixels per tick. The position before
  // the move is taken as the position minus the velocity truncated toward
  // zero, so a wall crossed between two ticks is still found.
  virtual float get_collider_vx() const = 0;
  virtual float get_collider_vy() const = 0;
};
