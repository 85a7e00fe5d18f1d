#pragma once
#include <allegro.h>

#include <vector>

// The two ships, drawn from flat-shaded 3D models: seven frames each, rolled
// from -45 to +45 degrees in steps of 15 (frame 0 hard left with the -y wing
// down, 3 level, 6 hard right), nose along +x, 64 x 64.
std::vector<BITMAP*> draw_fighter_frames();
std::vector<BITMAP*> draw_gunship_frames();
