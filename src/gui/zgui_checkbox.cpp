/*
 * Draws a check box from four images chosen by its checked and hover state, with an optional label
 * to its right, and turns its queued events into those states. A left press over it flips checked
 * and sets CHANGED.
 */
#include "gui/zgui_checkbox.h"

#include <cstdio>

#include "base/event.h"
#include "base/texture.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"

ZEPHGUI_CHECKBOX::ZEPHGUI_CHECKBOX(int32_t x_, int32_t y_) : checked(0), label{}
{
  type = ZEPHGUI_TYPE_CHECKBOX;
  x = x_;
  y = y_;
  w = SIZE;
  h = SIZE;
}

void ZEPHGUI_CHECKBOX::set_text(const char* text)
{
  std::snprintf(label, sizeof label, "%s", text ? text : "");
  // A label 60 pixels wide makes the control 80 wide, so its width spans the label as well as the
  // box.
  w = zgui_text_width(label) + LABEL_OFFSET;
}

void ZEPHGUI_CHECKBOX::draw()
{
  if (!is_visible())
    return;
  zgui_set_color({255, 255, 255}, 1.0f);
  // Off, off highlighted, on, on highlighted.
  if (TEXTURE* image = zgui_checkbox_images[(checked ? 2 : 0) + (is_hovered() ? 1 : 0)])
    image->draw_scaled(x, y, SIZE, SIZE);
  if (!label[0])
    return;
  // Disabled wins over hovered for the label's colour; the box image has no disabled variant.
  const ZEPHGUI_COLOR& colour = is_disabled() ? zgui_color_disabled
                                : is_hovered() ? zgui_color_highlight
                                               : zgui_color_normal;
  zgui_set_color(colour, 1.0f);
  zgui_text(label, x + LABEL_OFFSET, y + h / 2 - zgui_font_height() / 2);
}

void ZEPHGUI_CHECKBOX::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        // The look follows HOVER alone: the state is left as it is.
        mark_hover();
        zgui_play_sound(zgui_sound_enter);
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        zgui_play_sound(zgui_sound_leave);
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          zgui_play_sound(zgui_sound_click);
          // The toggle happens on the press, not on the release, and each press toggles once.
          checked = checked ? 0 : 1;
          set_flags(ZEPHGUI_FLAG_CHANGED);
          pressed = 1;
        }
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        pressed = 0;
        break;
      default:
        break;
    }
    return true;
  });
}
