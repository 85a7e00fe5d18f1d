#pragma once
#include <cstdint>
#include <memory>

class TEXTURE;

struct PARTICLE {
  uint8_t alive;
  // 1.0 at birth; the particle dies once it falls below 0.
  float life;
  // Life lost per update.
  float decay;
  // Position, from the emitter on.
  float x, y;
  // Per update the position moves by v / (1000 x the divisor).
  float vx, vy;
};

// A fixed array of particles that move, fade and draw as additive textured
// quads (ship exhaust, particle explosions). The array is made once; dead
// particles are revived by their owner instead of making new ones.
class PARTICLE_SYSTEM {
 public:
  PARTICLE_SYSTEM() = default;
  PARTICLE_SYSTEM(const PARTICLE_SYSTEM&) = delete;
  PARTICLE_SYSTEM& operator=(const PARTICLE_SYSTEM&) = delete;

  // A new array of count particles, all dead; no memory is fatal.
  void init(int32_t count);
  void set_color(float red, float green, float blue)
  {
    r = red;
    g = green;
    b = blue;
  }
  void set_divisor(float d) { divisor = d; }
  // The emitter: where new particles start.
  void set_position(int32_t x, int32_t y)
  {
    emitter_x = x;
    emitter_y = y;
  }
  // Not owned; null draws untextured quads.
  void set_texture(TEXTURE* t) { texture = t; }

  // Brings particle index to life at the emitter with life 1.0, that
  // velocity, and a decay of 0.003 to 0.102 (one rand() draw) plus extra.
  // An index outside the array does nothing.
  void spawn(int32_t index, float vx, float vy, float extra_decay);
  // Moves and fades every live particle; one whose life falls below 0 dies
  // (at exactly 0 it lives one more update, drawn fully transparent).
  void update();
  // Every live particle as a quad of half size hw x hh, centred on
  // (x + its x, y + its y), in the system's colour at its life as alpha,
  // blended additively.
  void draw(int32_t x, int32_t y, int32_t hw, int32_t hh) const;

  // Whether some particle was alive at the last update.
  bool is_active() const { return active != 0; }
  int32_t get_count() const { return count; }
  // Null outside the array.
  const PARTICLE* get(int32_t index) const
  {
    return index >= 0 && index < count ? &particles[size_t(index)] : nullptr;
  }
  PARTICLE* get(int32_t index)
  {
    return index >= 0 && index < count ? &particles[size_t(index)] : nullptr;
  }
  int32_t get_emitter_x() const { return emitter_x; }
  int32_t get_emitter_y() const { return emitter_y; }

 private:
  std::unique_ptr<PARTICLE[]> particles;
  int32_t count = 0;
  float divisor = 2.0f;
  float r = 1.0f, g = 1.0f, b = 1.0f;
  int32_t emitter_x = 100, emitter_y = 100;
  TEXTURE* texture = nullptr;
  uint8_t active = 0;
};
