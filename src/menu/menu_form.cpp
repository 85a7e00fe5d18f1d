/*
 * Builds menu forms and runs their loop. The add helpers put each widget into the form and, unless
 * told otherwise, register it for the fade-in. MENU_run_form does one frame. menu_run repeats it,
 * lets the caller watch widgets and refuse a closing button, and shows menu_state.notice as a
 * modal alert. menu_state.form_shown links the passes: the first pass mounts the form, and the
 * closing pass removes it so the next form starts fresh.
 */
#include "menu/menu_form.h"

#include <utility>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "gui/zgui.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_button.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_input.h"
#include "gui/zgui_text.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"

namespace {

template <typename T>
T* add(ZEPHGUI* form, T* widget, bool fade = true)
{
  form->add_child(widget);
  if (fade)
    MENU_add_fade_widget(widget);
  return widget;
}

}  // namespace

ZEPHGUI* menu_new_form() { return new ZEPHGUI; }

ZEPHGUI_BUTTON* menu_add_button(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t key, int32_t id,
                                bool fade)
{
  // Captions sit a little right of and below the middle of the glass.
  zgui_button_text_dx = 2;
  zgui_button_text_dy = 2;
  // One picture for all three states: only the caption's colour tells them
  // apart. Without the picture the button draws nothing but its caption.
  ANIMATION* const looks[3] = {menu_state.menubut, menu_state.menubut, menu_state.menubut};
  ZEPHGUI_BUTTON* button = new ZEPHGUI_BUTTON(x, y, MENU_BUTTON_W, MENU_BUTTON_H, key, looks);
  // Reset at once, so buttons built elsewhere get no caption offset.
  zgui_button_text_dx = 0;
  zgui_button_text_dy = 0;
  button->set_text(text);
  // Without REPORT a click sets no form result; the screens watch such a button through
  // is_changed.
  if (id > 0) {
    button->set_id(id);
    button->set_flags(ZEPHGUI_FLAG_REPORT);
  }
  return add(form, button, fade);
}

ZEPHGUI_TEXT* menu_add_label(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t w)
{
  return add(form, new ZEPHGUI_TEXT(x, y, w, MENU_LABEL_H, text, ZEPHGUI_TEXT_LEFT));
}

ZEPHGUI_INPUT* menu_add_input(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t w, int32_t max_length)
{
  ZEPHGUI_INPUT* input = new ZEPHGUI_INPUT(x, y, w, max_length);
  input->set_text(text);
  return add(form, input);
}

ZEPHGUI_CHECKBOX* menu_add_checkbox(ZEPHGUI* form, const char* text, int32_t x, int32_t y, bool checked)
{
  ZEPHGUI_CHECKBOX* box = new ZEPHGUI_CHECKBOX(x, y);
  box->set_text(text);
  box->set_checked(checked);
  return add(form, box);
}

ZEPHGUI_LISTBOX* menu_add_list(ZEPHGUI* form, int32_t x, int32_t y, int32_t w, int32_t h, ZEPHGUI_LIST_GETTER getter)
{
  return add(form, new ZEPHGUI_LISTBOX(x, y, w, h, getter));
}

bool MENU_run_form(ZEPHGUI* form)
{
  if (!menu_state.form_shown) {
    form->set_x(0);
    form->set_y(0);
    form->set_w(screen_width);
    form->set_h(screen_height);
    zgui_control->add_object(form);
    menu_state.ticks.restart();
    menu_state.form_shown = 1;
  }
  // Checked after mounting, so a form that already has a result, or a quit, still leaves the top
  // dialog and clears form_shown.
  if (form->get_result() != -1 || quit_flag) {
    zgui_control->remove_object(form);
    menu_state.form_shown = 0;
    return false;
  }
  MENU_draw_background();
  gfx_control->draw_drawers();
  // However many logic ticks are due run here, but the frame is drawn and flipped once.
  while (menu_state.ticks.due()) {
    system_update();
    zgui_control->update();
    MENU_update();
  }
  gfx_control->flip();
  menu_state.ticks.rest();
  return true;
}

int32_t menu_run(ZEPHGUI* form, const std::function<void()>& after_pass, const MENU_CHECK& check)
{
  // The notice is a modal box over the form, so the background goes on
  // moving under it and only the box takes input until it is closed.
  ZEPHGUI_FRAME* notice = nullptr;
  auto close_notice = [&] {
    // The box is popped only while it is the top modal, so no other modal is popped in its place.
    if (zgui_control->get_modal_top() == notice)
      zgui_control->pop_modal();
    delete notice;
    notice = nullptr;
  };
  while (MENU_run_form(form)) {
    if (notice && notice->get_result() != -1)
      close_notice();
    if (after_pass)
      after_pass();
    // A refusal resets the result to -1, so the next MENU_run_form keeps the form open.
    if (check && form->get_result() != -1) {
      MENU_NOTICE refused = check(form->get_result());
      if (!refused.reason.empty()) {
        form->reset_result();
        menu_state.notice = std::move(refused);
      }
    }
    MENU_NOTICE& told = menu_state.notice;
    // Only one box at a time: a notice raised while one is open waits in menu_state.notice until
    // that box closes.
    if (!notice && !told.reason.empty()) {
      system_log_level(LOG_LEVEL_INFO, "menu: %s %s", told.heading.c_str(), told.reason.c_str());
      notice = zgui_alert_frame(told.heading.c_str(), told.reason.c_str(), nullptr, "Ok", nullptr);
      zgui_control->push_modal(notice);
      told = {};
    }
  }
  // A quit can end the loop with the box still open.
  if (notice)
    close_notice();
  // The fade records point at the form's widgets, so they go before the caller deletes the form.
  MENU_clear_fade_widgets();
  return form->get_result();
}
