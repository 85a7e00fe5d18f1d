/*
 * Builds the alert as a frame of centred text lines and one or two reporting buttons, sized from
 * the text it shows. ZEPHGUI_ALERT runs that frame through zgui_modal_loop, deletes it, and
 * returns the loop's result. Width fits the longest line plus 20 or three button widths, whichever
 * is larger, and height is eight font lines.
 */
#include "gui/zgui_alert.h"

#include <allegro.h>

#include <new>

#include "base/system.h"
#include "gui/zgui_button.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_modal.h"
#include "gui/zgui_text.h"

namespace {

constexpr int32_t LINE_TOP = 10;
constexpr int32_t LINE_SPACING = 18;

int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }

// REPORT makes a click or the shortcut send the button's id to its parent, the frame.
ZEPHGUI_BUTTON* make_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shortcut, const char* caption,
                            int32_t id)
{
  ZEPHGUI_BUTTON* b = new (std::nothrow) ZEPHGUI_BUTTON(x, y, w, h, shortcut);
  if (!b)
    fatal_error("ZEPHGUI_ALERT: unable to alloc memory for button");
  b->set_text(caption);
  b->set_id(id);
  b->set_flags(ZEPHGUI_FLAG_REPORT);
  return b;
}

}  // namespace

ZEPHGUI_FRAME* zgui_alert_frame(const char* line1, const char* line2, const char* line3, const char* button1,
                                const char* button2)
{
  const char* lines[3] = {line1, line2, line3};
  int32_t width = 0;
  for (const char* line : lines)
    if (line)
      width = larger(width, zgui_text_width(line));
  // Button width is the wider caption plus 20 padding: captions of 16 and 48 pixels give bw 68.
  const int32_t bw = larger(zgui_text_width(button1) + 20, button2 ? zgui_text_width(button2) + 20 : 0);
  // A 300 pixel line gives 320, which beats 3 * 68 = 204, so w is 320.
  const int32_t w = larger(width + 20, 3 * bw);
  const int32_t h = 8 * zgui_font_height();

  ZEPHGUI_FRAME* frame = new (std::nothrow) ZEPHGUI_FRAME(screen_width / 2 - w / 2, screen_height / 2 - h / 2, w, h);
  if (!frame)
    fatal_error("ZEPHGUI_ALERT: unable to alloc memory for frame");
  const int32_t fx = frame->get_x();
  const int32_t fy = frame->get_y();

  for (int i = 0; i < 3; ++i) {
    if (!lines[i])
      continue;
    // Each line is centred on the frame's midpoint at LINE_TOP + i * LINE_SPACING, so the third
    // line's top is fy + 46.
    ZEPHGUI_TEXT* text =
        new (std::nothrow) ZEPHGUI_TEXT(fx + w / 2, fy + LINE_TOP + i * LINE_SPACING, 0, 0, lines[i], ZEPHGUI_TEXT_CENTRED);
    if (!text)
      fatal_error("ZEPHGUI_ALERT: unable to alloc memory for text");
    frame->add_child(text);
  }

  // Buttons start two thirds down and are h / 4 high: a 16 pixel font gives h 128, top fy + 86 and
  // bottom fy + 118.
  const int32_t by = fy + h - h / 3;
  if (!button2) {
    frame->add_child(make_button(fx + w / 2 - bw / 2, by, bw, h / 4, KEY_ENTER, button1, 1));
  } else {
    // With two buttons, button2 is centred at three quarters of the width and button1 at one
    // quarter.
    frame->add_child(make_button(fx + w - w / 4 - bw / 2, by, bw, h / 4, KEY_ESC, button2, 0));
    frame->add_child(make_button(fx + w / 4 - bw / 2, by, bw, h / 4, KEY_ENTER, button1, 1));
  }
  return frame;
}

int32_t ZEPHGUI_ALERT(const char* line1, const char* line2, const char* line3, const char* button1,
                      const char* button2)
{
  ZEPHGUI_FRAME* frame = zgui_alert_frame(line1, line2, line3, button1, button2);
  // The cursor is reset to the normal shape before the loop; without a control this is skipped.
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  const int32_t result = zgui_modal_loop(frame);
  // The frame is deleted here after the loop returns, so the caller gets only the result.
  delete frame;
  return result;
}
