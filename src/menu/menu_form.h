#pragma once
#include <cstdint>
#include <functional>

#include "gui/zgui_listbox.h"
#include "menu/menu_state.h"

class ZEPHGUI;
class ZEPHGUI_BUTTON;
class ZEPHGUI_CHECKBOX;
class ZEPHGUI_INPUT;
class ZEPHGUI_TEXT;

// A menu form: a plain container covering the screen, whose widgets are
// registered for the fade-in as they are added (unless said otherwise).
//
// Buttons are 160 by 30 with the menu's button images and their caption two
// pixels right and down; a REPORT button closes the form with its id as the
// form's result. Labels are 17 pixels high, left-aligned.

constexpr int32_t MENU_BUTTON_W = 160;
constexpr int32_t MENU_BUTTON_H = 30;
constexpr int32_t MENU_LABEL_H = 17;

ZEPHGUI* menu_new_form();
// id 0 builds a button without REPORT, which only highlights and clicks.
ZEPHGUI_BUTTON* menu_add_button(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t key, int32_t id,
                                bool fade = true);
ZEPHGUI_TEXT* menu_add_label(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t w);
ZEPHGUI_INPUT* menu_add_input(ZEPHGUI* form, const char* text, int32_t x, int32_t y, int32_t w, int32_t max_length);
ZEPHGUI_CHECKBOX* menu_add_checkbox(ZEPHGUI* form, const char* text, int32_t x, int32_t y, bool checked);
ZEPHGUI_LISTBOX* menu_add_list(ZEPHGUI* form, int32_t x, int32_t y, int32_t w, int32_t h, ZEPHGUI_LIST_GETTER getter);

// One pass of the menu's form loop: on the first pass the form covers the
// screen and joins the GUI's top dialog. While the form has no result and the
// program isn't quitting: the background and every drawer are drawn, each
// tick due runs the system update, the GUI's and the menu's animation, and
// the frame is flipped; true. Otherwise the form leaves the top dialog:
// false, and the next call starts a new form.
bool MENU_run_form(ZEPHGUI* form);
// Asked with the id of the button that would close the form: nothing to tell
// lets it close; a notice keeps it open as it stands, with the notice in an
// alert over it.
using MENU_CHECK = std::function<MENU_NOTICE(int32_t result)>;

// Runs the form until it closes and ends its fade-in; returns its result (-1
// when the program is quitting). `after_pass`, when given, runs after each
// pass, then `check` when a button would close the form. The caller reads
// the widgets, then deletes the form with them.
int32_t menu_run(ZEPHGUI* form, const std::function<void()>& after_pass = nullptr, const MENU_CHECK& check = nullptr);
