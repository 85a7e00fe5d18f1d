#pragma once
#include <string>
#include <vector>

#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

// A layer drawn as text, one string per row: '#' a field of index 0, a
// digit a field of that index, 'o' a field whose tile is gone (index -1),
// anything else empty. The fields carry an index and no tile, which is all
// walls and autotile shapes look at.
inline void build_layer(BRS_MAP& layer, const std::vector<std::string>& rows, int field_size = 32)
{
  const int h = int(rows.size()), w = int(rows[0].size());
  layer.create(w, h, field_size);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      if (c == '#')
        layer.get_fieldm(x, y, true)->set_index(0);
      else if (c >= '0' && c <= '9')
        layer.get_fieldm(x, y, true)->set_index(c - '0');
      else if (c == 'o')
        layer.get_fieldm(x, y, true);
    }
}
