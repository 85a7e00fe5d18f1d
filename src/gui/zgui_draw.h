#pragma once
#include <cstdint>

// Panels and buttons from the nine-piece sets of the graphics set: the fill
// (stretched, or tiled at its own size), the four edges along the sides and
// the four corners at their own sizes, all clipped to the rectangle (the
// clip stops one pixel short of x + w and y + h), the textures modulated by
// white at the given alpha. The clip is the whole screen afterwards. Sets
// that are not loaded draw nothing.

// BOXH when highlighted, else BOX; the fill only when fill is set.
void zgui_draw_box(int32_t x, int32_t y, int32_t w, int32_t h, bool highlighted, float alpha, bool fill);
// BUT, BUTH or BUTP for the states 0, 1, 2 (anything else draws as 0);
// always filled.
void zgui_draw_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t state, float alpha);
