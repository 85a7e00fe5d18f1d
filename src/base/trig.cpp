/*
 * Fills per-degree sine and cosine tables once, then answers sin_deg and cos_deg by wrapping any
 * integer angle into a table index: -90 gives (-90 + 360) % 360 = 270. vec_length is the plain
 * Euclidean length.
 */
#include "base/trig.h"

#include <cmath>

float sine_table[360];
float cosine_table[360];

void init_trig_tables()
{
  for (int d = 0; d < 360; ++d) {
    double r = d * 3.141592653589793 / 180.0;
    sine_table[d] = float(std::sin(r));
    cosine_table[d] = float(std::cos(r));
  }
}

namespace {
// In 64 bits so that INT_MIN's modulus can't overflow when made positive.
int wrap_degrees(int32_t a) { return int((int64_t(a) % 360 + 360) % 360); }
}  // namespace

float sin_deg(int32_t degrees) { return sine_table[wrap_degrees(degrees)]; }
float cos_deg(int32_t degrees) { return cosine_table[wrap_degrees(degrees)]; }

float vec_length(float x, float y)
{
  float xx = x * x;
  float yy = y * y;
  return std::sqrt(xx + yy);
}
