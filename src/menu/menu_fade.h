#pragma once
#include <cstdint>

class ZEPHGUI;

// Every widget of a new form first has its outline traced, one widget after
// another in the order they were registered, then fades in to alpha 0.8.
// Labels (ZEPHGUI_TYPE_TEXT) are not traced: they fade from the first tick.

// Traced at 32 pixels a tick; faded by 0.05 a tick up to this alpha, where
// the widget's record goes.
constexpr int32_t MENU_TRACE_STEP = 32;
constexpr float MENU_FADE_STEP = 0.05f;
constexpr float MENU_FADE_ALPHA = 0.8f;

// Registers a widget of the form on screen: its alpha becomes 0. The widget
// must outlive its record (MENU_clear_fade_widgets before it is deleted).
void MENU_add_fade_widget(ZEPHGUI* widget);
// Frees every record; no record is current any more.
void MENU_clear_fade_widgets();
// One logic tick: the phase of the background turns 0.2 degrees, the current
// record traces on, traced records fade, finished ones go.
void MENU_update();

struct MENU_POINT {
  int32_t x, y;
};
struct MENU_LINE {
  int32_t x1, y1, x2, y2;
};

// The point t pixels along the outline of (x, y, w, h), clockwise from the
// top-left corner: along the top, down the right edge (x + w), back along the
// bottom (y + h), up the left.
MENU_POINT menu_traced_point(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t);
// The part of the outline traced after t pixels, edge by edge in the same
// order, inset one pixel at the top and left: at most four lines into out;
// returns how many.
int32_t menu_partial_outline(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, MENU_LINE out[4]);
