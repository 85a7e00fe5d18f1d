#pragma once
#include <string>

class LEVEL;

// The level as text, holding what a save and a reopen must keep: the active
// tile sets in order; per map its ID, size and endless flag, every field's
// global index on both layers (with the frame for plain tiles, since an
// autotile's variation is drawn anew), its planets by type and truncated
// position; and the objects as a sorted multiset of (class, map, integer x,
// y, angle, scale in thousandths, hit points), since a load reverses the
// lists. Equal dumps mean equal levels.
std::string dump_level(const LEVEL& level);
