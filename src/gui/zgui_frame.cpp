/*
 * Builds a frame at a given box and draws it as an unhighlighted panel with its children on top.
 */
#include "gui/zgui_frame.h"

#include "gui/zgui_draw.h"

ZEPHGUI_FRAME::ZEPHGUI_FRAME(int32_t x_, int32_t y_, int32_t w_, int32_t h_)
{
  type = ZEPHGUI_TYPE_FRAME;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
}

void ZEPHGUI_FRAME::draw()
{
  if (!is_visible())
    return;
  zgui_draw_box(x, y, w, h, false, alpha, true);
  draw_children();
}
