/*
 * Reads and writes numbers held as text in datafile properties, and walks a datafile's objects
 * while skipping the grabber's info entry.
 */
#include "tiles/tile_props.h"

#include <allegro.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dfedit/dfedit.h"

const char* prop_text(DATAFILE* object, uint32_t type)
{
  return object ? get_datafile_property(object, int(type)) : "";
}

int32_t prop_int(DATAFILE* object, uint32_t type)
{
  // Text beyond 32 bits is clamped, so "99999999999" gives INT32_MAX; text without digits gives 0.
  const long long v = std::strtoll(prop_text(object, type), nullptr, 10);
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return int32_t(v);
}

double prop_double(DATAFILE* object, uint32_t type)
{
  const double v = std::strtod(prop_text(object, type), nullptr);
  // Text such as "inf" or "nan" parses to a non-finite value, which becomes 0.
  return std::isfinite(v) ? v : 0.0;
}

void prop_set_int(DATAFILE* object, uint32_t type, int64_t value)
{
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  dfedit_set_property(object, int(type), text);
}

DATAFILE* datafile_object(DATAFILE* dat, int32_t n)
{
  if (!dat || n < 0)
    return nullptr;
  for (DATAFILE* d = dat; d->type != DAT_END; ++d) {
    if (std::strcmp(get_datafile_property(d, DAT_NAME), "GrabberInfo") == 0)
      continue;
    // n counts down only on objects not named "GrabberInfo": with A, GrabberInfo, B, n = 1 returns
    // B.
    if (n-- == 0)
      return d;
  }
  return nullptr;
}
