#pragma once
#include <cmath>
#include <cstdint>

// A float truncated toward zero into an int, saturating at the int's range;
// NaN gives 0. Positions and speeds come from files and peers, where a plain
// conversion of an out-of-range value is undefined.
inline int32_t truncate_to_int(float v)
{
  if (std::isnan(v))
    return 0;
  if (v >= 2147483648.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return int32_t(v);
}
