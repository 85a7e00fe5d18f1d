/*
 * Draws a push button either from the nine-piece button sets or from three per-state animations,
 * and turns the events queued to it into a state, a CHANGED flag and a report to its parent. Each
 * tick, update first drains the events through handle_events and then steps the animations. draw
 * then picks the look from the state and centres the caption, shifted by the offsets copied at
 * construction. The states 0, 1 and 2 index both the animations and the nine-piece sets, so a
 * state outside that range draws as 0.
 */
#include "gui/zgui_button.h"

#include <cstdio>

#include "base/animation.h"
#include "base/event.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"

// Only the constructor reads these, so changing them later moves no caption of a button that
// already exists.
int32_t zgui_button_text_dx = 0;
int32_t zgui_button_text_dy = 0;

ZEPHGUI_BUTTON::ZEPHGUI_BUTTON(int32_t x_, int32_t y_, int32_t w_, int32_t h_, int32_t shortcut_,
                               ANIMATION* const* anims_)
    : anims{},
      caption{},
      caption_dx(zgui_button_text_dx),
      caption_dy(zgui_button_text_dy),
      nine_piece(anims_ ? 0 : 1),
      shortcut(shortcut_)
{
  if (anims_)
    for (int i = 0; i < 3; ++i)
      anims[i] = anims_[i];
  type = ZEPHGUI_TYPE_BUTTON;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
}

void ZEPHGUI_BUTTON::set_text(const char* text)
{
  // Going through "%s" keeps any '%' in the text literal.
  std::snprintf(caption, sizeof caption, "%s", text ? text : "");
}

void ZEPHGUI_BUTTON::update()
{
  handle_events();
  // All three animations step every tick, not only the one shown, so they stay in step when the
  // state switches.
  for (ANIMATION* a : anims)
    if (a)
      a->update();
}

void ZEPHGUI_BUTTON::draw()
{
  if (!is_visible())
    return;
  if (nine_piece) {
    zgui_draw_button(x, y, w, h, state, alpha);
  } else if (ANIMATION* a = anims[state >= 0 && state <= 2 ? state : 0]) {
    zgui_set_color({255, 255, 255}, alpha);
    a->set_position(x, y);
    a->set_size(w, h);
    a->draw();
  }
  if (!caption[0])
    return;
  // For x 220, w 90, y 192, h 20, a font height of 8 and zero offsets, the caption centres on x
  // 265 and its top sits at 198.
  const int32_t cx = x + w / 2 + caption_dx;
  const int32_t ty = y + h / 2 - zgui_font_height() / 2 + caption_dy;
  // Pressed text moves one pixel down and right, and every other state one pixel up and left, so
  // the caption looks pushed in.
  if (state == ZEPHGUI_STATE_PRESSED) {
    zgui_set_color(zgui_color_highlight, alpha);
    zgui_text_centre(caption, cx + 1, ty + 1);
  } else {
    zgui_set_color(is_hovered() ? zgui_color_highlight : zgui_color_normal, alpha);
    zgui_text_centre(caption, cx - 1, ty - 1);
  }
}

void ZEPHGUI_BUTTON::report()
{
  // Without a parent the report is dropped, even for a REPORT button.
  if (test_flags(ZEPHGUI_FLAG_REPORT) && parent) {
    EVENT result(ZEPHGUI_EV_RESULT);
    result.data[0] = id;
    parent->post_event(result);
  }
}

void ZEPHGUI_BUTTON::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        // Coming back over the button with the press still held shows it pressed again; the
        // release then decides whether it clicks.
        if (pressed)
          state = ZEPHGUI_STATE_PRESSED;
        zgui_play_sound(zgui_sound_enter);
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        zgui_play_sound(zgui_sound_leave);
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          state = ZEPHGUI_STATE_PRESSED;
          zgui_play_sound(zgui_sound_click);
          pressed = 1;
        }
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        // A release away from the button only clears pressed, so sliding off before letting go
        // cancels the click.
        if (is_hovered()) {
          state = ZEPHGUI_STATE_HIGHLIGHT;
          if (pressed) {
            report();
            set_flags(ZEPHGUI_FLAG_CHANGED);
          }
        }
        pressed = 0;
        break;
      case ZEPHGUI_EV_KEY_CHAR:
        // The shortcut is compared with data word 2 of the key event, which post_key copies from
        // the input event.
        if (shortcut != 0 && e.data[2] == shortcut) {
          state = ZEPHGUI_STATE_PRESSED;
          set_flags(ZEPHGUI_FLAG_CHANGED);
          report();
        }
        break;
      case ZEPHGUI_EV_KEY_UP:
        // The key-down already acted: an owner polling CHANGED must see one
        // action per key.
        if (shortcut != 0 && e.data[2] == shortcut)
          state = is_hovered() ? ZEPHGUI_STATE_HIGHLIGHT : ZEPHGUI_STATE_NORMAL;
        break;
      default:
        break;
    }
    return is_hovered();
  });
}
