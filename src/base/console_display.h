#pragma once
#include <cstdint>

struct DATAFILE;

// The console's datafile: loaded by load_graphics, unloaded with the console.
extern DATAFILE* console_datafile;

// Offsets of the panel's contents, which scale with the screen so the text
// keeps its place on the background at every mode.
struct CONSOLE_LAYOUT {
  int32_t notice_up;  // the notice above the slide position
  int32_t input_x;    // the input line's left edge
  int32_t line_up;    // the newest scroll-back line above the slide position
  int32_t line_x;     // the scroll-back's left edge
  int32_t stop;       // lines stop once this far above the screen's top - 100
};
CONSOLE_LAYOUT console_layout(int32_t screen_w, int32_t screen_h);

// a * s / b rounded to the nearest integer in 16.16 fixed point, as the
// layout has always been computed; 0 for b = 0.
int32_t console_scale(int32_t a, int32_t s, int32_t b);
