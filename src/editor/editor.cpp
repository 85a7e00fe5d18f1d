/*
 * Runs the mission editor. It builds the top-row controls, the map view and the palette list into
 * the shared editor state, then steps the GUI and the level at a fixed rate, drawing once per
 * pass. editor_init must come before the loop and editor_shutdown after it, and they fill and
 * clear the same fields. Each step refreshes the map and coordinate labels from the current map
 * layer. Leaving always goes through editor_confirm_quit, which first offers to save unsaved work
 * and then takes any pending window-close request.
 */
#include "editor/editor.h"

#include <algorithm>
#include <new>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_loop.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/editor_widgets.h"
#include "game/level.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_button.h"
#include "gui/zgui_control.h"
#include "gui/zgui_text.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

namespace {

// Passes each new widget to editor_made under the owner name "EDITOR".
template <class T>
T* made(T* widget)
{
  return editor_made(widget, "EDITOR");
}

ZEPHGUI_BUTTON* make_button(int32_t x, int32_t y, const char* text, const char* tooltip, ZEPHGUI_CALLBACK callback)
{
  // Buttons are 20 by 20 with shortcut 0. The exit button gets no callback; its CHANGED flag is
  // polled in editor_update_status instead.
  ZEPHGUI_BUTTON* b = made(new (std::nothrow) ZEPHGUI_BUTTON(x, y, 20, 20, 0));
  b->set_text(text);
  b->set_tooltip(tooltip);
  b->set_callback(callback);
  return b;
}

ZEPHGUI_TEXT* make_label(int32_t x, int32_t y, int32_t w, const char* text, int32_t style, const char* tooltip)
{
  ZEPHGUI_TEXT* t = made(new (std::nothrow) ZEPHGUI_TEXT(x, y, w, 20, text, style));
  if (tooltip)
    t->set_tooltip(tooltip);
  return t;
}

template <class T>
void delete_widget(T*& widget)
{
  delete widget;
  // Nulling the pointer lets the null checks in editor_update_status skip destroyed widgets.
  widget = nullptr;
}

void show_map_status()
{
  BRS_MAP* layer = editor_layer(0);
  if (!layer) {
    editor.map_label->set_text("%s", "no map");
    // Without a map the label reads y first, as it always has; only a map's
    // positions read x first.
    editor.coords_label->set_text("%s", "Y: 0 X: 0");
    return;
  }
  // The ID's characters as typed, up to the first zero.
  char id[5] = {};
  layer->get_id_chars(id);
  editor.map_label->set_text("%s", id);

  int32_t cx = 0, cy = 0;
  // Coordinates come from the active layer's preview cursor or, in object mode, from the view;
  // otherwise they read 0, 0.
  if (editor.active_layer >= 0) {
    if (BRS_FIELD* cursor = layer->get_preview()) {
      cx = cursor->get_x();
      cy = cursor->get_y();
    }
  } else if (editor.edit_mode == EDIT_OBJECTS && editor.view) {
    cx = editor.view->get_map_x();
    cy = editor.view->get_map_y();
  }
  editor.coords_label->set_text("X: %d Y: %d", cx, cy);
}

void step_map(int32_t d)
{
  BRISKEL* tiles = editor_tiles();
  if (!tiles || tiles->get_map_count() <= 0)
    return;
  const int32_t last = tiles->get_map_count() - 1;
  // Clamped to the map range. From -1 (no map yet), either button gives map 0, and at the last map
  // the next button stays where it is.
  editor.current_map = d > 0 ? std::min(editor.current_map + 1, last) : std::max(editor.current_map - 1, 0);
  // Each map reopens where it was last seen.
  if (BRS_MAP* layer = editor_layer(0))
    if (editor.view)
      editor.view->set_scroll(layer->get_scroll_x(), layer->get_scroll_y());
}

}  // namespace

void editor_prev_editmode(EVENT* event)
{
  // Only the press acts, so one click changes the mode once.
  if (event->type == ZEPHGUI_EV_LBUTTON_DOWN)
    editor_set_editmode(editor.edit_mode - 1);
}

void editor_next_editmode(EVENT* event)
{
  if (event->type == ZEPHGUI_EV_LBUTTON_DOWN)
    editor_set_editmode(editor.edit_mode + 1);
}

void editor_prev_map(EVENT* event)
{
  if (event->type == ZEPHGUI_EV_LBUTTON_DOWN)
    step_map(-1);
}

void editor_next_map(EVENT* event)
{
  if (event->type == ZEPHGUI_EV_LBUTTON_DOWN)
    step_map(1);
}

void editor_build_widgets()
{
  // Events that reach the root dialog go to editor_root_event.
  zgui_control->get_top_dialog()->set_callback(editor_root_event);
  const int32_t sw = screen_width, sh = screen_height;
  editor.exit_button = make_button(sw - 20, 0, "X", "Exit editor", nullptr);
  // The view fills the screen below the 50-pixel control rows, leaving 105 pixels at the right,
  // where the 100-wide palette list sits.
  editor.view = made(new (std::nothrow) EDITOR_VIEW(0, 50, sw - 105, sh - 50));
  editor.palette_list = made(new (std::nothrow) BITMAP_LISTBOX(sw - 100, 50, 100, sh - 50, editor_palette_item, false));
  editor.prev_map_button = make_button(sw - 225, 0, "<", "previous map", editor_prev_map);
  editor.next_map_button = make_button(sw - 125, 0, ">", "next map", editor_next_map);
  editor.map_label = make_label(sw - 165, 0, 100, "no map", ZEPHGUI_TEXT_CENTRED, "ID of current map");
  editor.prev_mode_button = make_button(sw - 225, 22, "<", "previous editmode (1-5)", editor_prev_editmode);
  editor.next_mode_button = make_button(sw - 125, 22, ">", "next editmode (1-5)", editor_next_editmode);
  editor.mode_label = make_label(sw - 165, 22, 100, editor_mode_label(editor.edit_mode), ZEPHGUI_TEXT_CENTRED, nullptr);
  editor.coords_label = make_label(10, 30, 70, "0, 0", ZEPHGUI_TEXT_LEFT, nullptr);

  // Every widget is handed to the GUI control, in this order.
  ZEPHGUI* const in_order[] = {editor.exit_button,     editor.view,           editor.palette_list,
                               editor.prev_map_button, editor.next_map_button, editor.map_label,
                               editor.prev_mode_button, editor.next_mode_button, editor.mode_label,
                               editor.coords_label};
  for (ZEPHGUI* w : in_order)
    zgui_control->add_object(w);
}

void editor_destroy_widgets()
{
  // The root callback is cleared first, while the dialog still exists; then each widget is deleted
  // and its pointer nulled.
  if (zgui_control && zgui_control->get_top_dialog())
    zgui_control->get_top_dialog()->set_callback(nullptr);
  delete_widget(editor.exit_button);
  delete_widget(editor.view);
  delete_widget(editor.palette_list);
  delete_widget(editor.next_map_button);
  delete_widget(editor.prev_map_button);
  delete_widget(editor.map_label);
  delete_widget(editor.next_mode_button);
  delete_widget(editor.prev_mode_button);
  delete_widget(editor.mode_label);
  delete_widget(editor.coords_label);
}

void editor_update_status()
{
  // The exit button is checked again after the dialogs, since editor_confirm_quit runs in between.
  if (editor.exit_button && editor.exit_button->is_changed()) {
    editor_confirm_quit();
    if (editor.exit_button)
      editor.exit_button->clear_changed();
  }
  if (editor.map_label && editor.coords_label)
    show_map_status();
}

bool editor_ask_save()
{
  // True when there is nothing to save or the answer is anything but Yes (1). After Yes, true only
  // if the save cleared the dirty flag.
  if (!editor.dirty || ZEPHGUI_ALERT("Your work has not been saved", nullptr, "Save now?", "Yes", "No") != 1)
    return true;
  editor_save();
  return !editor.dirty;
}

int32_t editor_confirm_quit()
{
  int32_t answer = 0;
  // Returns 1 only when the user confirmed, and 0 when a save was asked for and didn't succeed.
  if (editor_ask_save()) {
    answer = ZEPHGUI_ALERT("Exit Editor", nullptr, "Are you sure?", "Yes", "No");
    if (answer == 1)
      editor.exit = 1;
  }
  // A click on the window's close button while these were up asked the same.
  system_take_close_request();
  return answer;
}

void editor_menu_quit() { editor_confirm_quit(); }

void editor_init()
{
  editor.exit = 0;
  editor.dirty = 0;
  editor.file_name[0] = '\0';
  // -1 means no map is chosen yet; step_map turns it into 0.
  editor.current_map = -1;
  editor.selection.clear();
  editor.hovered = nullptr;

  editor_fill_palette();

  zgui_control->load_gfx("editor.vrn");
  zgui_control->activate();
  zgui_control->set_top_menu(editor_top_menu);
  editor_build_widgets();

  editor.level = new (std::nothrow) LEVEL;
  if (!editor.level)
    fatal_error("EDITOR: unable to create its level");
  // Textures are uploaded once the GUI graphics, the palette, the widgets and the level exist.
  gfx_control->upload_textures();

  // The label reads "Tilelayer 1", but no layer is active until a mode is
  // chosen or a level made.
  editor_set_editmode(EDIT_TILELAYER1);
  editor.active_layer = -1;
  editor.ticks.restart();
  system_claim_close_button(true);
}

void editor_step()
{
  system_update();
  zgui_control->update();
  if (editor.level)
    editor.level->update();
  editor_update_status();
}

void editor_tick()
{
  // Runs one step per due tick, so a slow frame catches up with several steps before the next
  // draw.
  while (editor.ticks.due())
    editor_step();
  editor.ticks.rest();
}

void editor_shutdown()
{
  // Releases the close button first and frees the level before the widgets, emptying the
  // selection, the palette and the clipboard in between.
  system_claim_close_button(false);
  delete editor.level;
  editor.level = nullptr;
  editor.selection.clear();
  editor.hovered = nullptr;
  editor.palette.clear();
  editor_clear_clipboard();
  editor_destroy_widgets();
  zgui_control->set_top_menu(nullptr);
  zgui_control->deactivate();
  zgui_control->unload_gfx();
}

void run_editor()
{
  editor_init();
  while (!editor.exit && !quit_flag) {
    editor_tick();
    // The window's close button asks what the exit button asks, once the
    // dialogs open when it came have closed; leaving by it ends the program.
    if (!editor.exit && !quit_flag && system_take_close_request() && editor_confirm_quit() == 1)
      quit_flag = 1;
    gfx_control->draw_drawers();
    gfx_control->flip();
  }
  // A signal or "quit" ends the run without asking: the log at least says
  // what went unsaved.
  if (editor.dirty) {
    if (editor.file_name[0])
      system_log_level(LOG_LEVEL_WARNING, "editor: left with unsaved changes to '%s': they are lost",
                       editor.file_name);
    else
      system_log_level(LOG_LEVEL_WARNING, "editor: left with a level never saved: it is lost");
  }
  editor_shutdown();
}
