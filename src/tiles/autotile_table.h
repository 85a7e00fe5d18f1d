#pragma once
#include <cstdint>

// Which of an autotile's 47 images a field shows, by which of its eight
// neighbours show the same tile. One table for the engine (the choice) and
// the data builder (the masks are drawn from the same patterns).

// The neighbours in pattern order; y grows downward.
enum AUTOTILE_NEIGHBOUR : int32_t {
  AUTOTILE_NW = 0,
  AUTOTILE_N = 1,
  AUTOTILE_NE = 2,
  AUTOTILE_W = 3,
  AUTOTILE_E = 4,
  AUTOTILE_SW = 5,
  AUTOTILE_S = 6,
  AUTOTILE_SE = 7,
};

constexpr int32_t AUTOTILE_FRAMES = 47;

// The pattern of each frame, neighbours in the order above: '#' same, '.'
// different, '?' either. A corner matters only when both edges beside it are
// same. The patterns exclude each other and cover all 256 combinations.
// Frame 0 is surrounded on all sides, 28 stands alone.
inline constexpr const char* autotile_patterns[AUTOTILE_FRAMES] = {
    "########", "##?#.##?", "?.?#####", "?##.#?##", "#####?.?", "?.?#.##?", "?.?.#?##",
    "?##.#?.?", "##?#.?.?", "?.?#.?.?", "?.?..?#?", "?.?.#?.?", "?#?..?.?", "##.#####",
    ".#######", "#####.##", "#######.", ".#.#####", ".####.##", "#####.#.", "##.####.",
    "##.##.##", ".######.", ".#.##.##", ".####.#.", "##.##.#.", ".#.####.", ".#.##.#.",
    "?.?..?.?", "?.?##?.?", "?#?..?#?", "##?#..#?", ".#?#.##?", ".#?#..#?", "?.?##.##",
    "?.?####.", "?.?##.#.", "?##.#?#.", "?#..#?##", "?#..#?#.", ".####?.?", "##.##?.?",
    ".#.##?.?", "?.?#..#?", "?.?.#?#.", "?#..#?.?", ".#?#.?.?",
};

// The order the engine tries the patterns in (any order gives the same frame).
inline constexpr int32_t autotile_try_order[AUTOTILE_FRAMES] = {
    28, 12, 10, 9,  11, 30, 29, 27, 5,  43, 8,  46, 7,  45, 6,  44, 2,  36, 34, 35, 4,  42, 40, 41,
    1,  33, 32, 31, 3,  39, 38, 37, 0,  16, 15, 14, 13, 17, 19, 18, 20, 22, 21, 23, 26, 25, 24,
};

// same: bit n set when neighbour n (AUTOTILE_NEIGHBOUR) is same.
constexpr bool autotile_matches(int32_t frame, uint32_t same)
{
  const char* p = autotile_patterns[frame];
  for (int32_t n = 0; n < 8; ++n) {
    const bool is_same = (same >> n & 1u) != 0;
    if ((p[n] == '#' && !is_same) || (p[n] == '.' && is_same))
      return false;
  }
  return true;
}

// The frame for a neighbourhood, found in the try order; 0 if none matched
// (the table covers every combination, so that never happens).
constexpr int32_t autotile_frame(uint32_t same)
{
  for (int32_t frame : autotile_try_order)
    if (autotile_matches(frame, same))
      return frame;
  return 0;
}
