#include <allegro.h>

#include "base/event.h"
#include "base/switches.h"
#include "base/system.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "gui/zgui.h"

namespace {

// Which shift keys a row wants: CTRL wins over SHIFT, so CTRL+SHIFT+A is
// CTRL+A.
enum KEY_HELD : int32_t { HELD_NONE, HELD_SHIFT, HELD_CTRL };

struct KEY_COMMAND {
  int32_t held;
  int32_t scancode;
  void (*run)();
};

void scroll_view(int32_t dx, int32_t dy)
{
  if (editor.view)
    editor.view->scroll(dx * e_scrollspeed, dy * e_scrollspeed);
}

void palette_step(int32_t d)
{
  // The palette brings any row back into its items when it draws.
  if (editor.palette_list)
    editor.palette_list->set_selected(editor.palette_list->get_selected() + d);
}

void delete_objects()
{
  if (editor.edit_mode == EDIT_OBJECTS)
    editor_delete();
}

void quit() { editor_confirm_quit(); }

const KEY_COMMAND key_commands[] = {
    {HELD_CTRL, KEY_Q, quit},
    {HELD_CTRL, KEY_O, editor_open},
    {HELD_CTRL, KEY_S, editor_save},
    {HELD_CTRL, KEY_UP, [] { palette_step(-1); }},
    {HELD_CTRL, KEY_DOWN, [] { palette_step(1); }},
    {HELD_CTRL, KEY_X, editor_cut},
    {HELD_CTRL, KEY_C, editor_copy},
    {HELD_CTRL, KEY_V, editor_paste},
    {HELD_CTRL, KEY_A, editor_select_all},
    {HELD_CTRL, KEY_I, editor_select_invert},
    {HELD_SHIFT, KEY_LEFT, [] { scroll_view(-2, 0); }},
    {HELD_SHIFT, KEY_RIGHT, [] { scroll_view(2, 0); }},
    {HELD_SHIFT, KEY_UP, [] { scroll_view(0, -2); }},
    {HELD_SHIFT, KEY_DOWN, [] { scroll_view(0, 2); }},
    {HELD_SHIFT, KEY_A, editor_select_visible},
    {HELD_NONE, KEY_LEFT, [] { scroll_view(-1, 0); }},
    {HELD_NONE, KEY_RIGHT, [] { scroll_view(1, 0); }},
    {HELD_NONE, KEY_UP, [] { scroll_view(0, -1); }},
    {HELD_NONE, KEY_DOWN, [] { scroll_view(0, 1); }},
    {HELD_NONE, KEY_1, [] { editor_set_editmode(EDIT_PARALLAX); }},
    {HELD_NONE, KEY_2, [] { editor_set_editmode(EDIT_TILELAYER1); }},
    {HELD_NONE, KEY_3, [] { editor_set_editmode(EDIT_OBJECTS); }},
    {HELD_NONE, KEY_4, [] { editor_set_editmode(EDIT_TILELAYER2); }},
    {HELD_NONE, KEY_5, [] { editor_set_editmode(EDIT_HELPERS); }},
    {HELD_NONE, KEY_DEL, delete_objects},
    {HELD_NONE, KEY_M, editor_mode_move},
    {HELD_NONE, KEY_R, editor_mode_rotate},
    {HELD_NONE, KEY_S, editor_mode_scale},
};

// The scancode decides, not the character, so letters act whatever the case.
void run_key(int32_t shifts, int32_t scancode)
{
  const int32_t held = (shifts & KB_CTRL_FLAG) ? HELD_CTRL : (shifts & KB_SHIFT_FLAG) ? HELD_SHIFT : HELD_NONE;
  for (const KEY_COMMAND& k : key_commands) {
    if (k.held == held && k.scancode == scancode) {
      k.run();
      return;
    }
  }
}

// The pointer resting on a screen edge scrolls the map, also while objects
// are moved by a drag; a turning or scaling drag keeps the edges as they were.
void set_edges(int32_t px, int32_t py)
{
  EDITOR_VIEW* view = editor.view;
  if (!view)
    return;
  if (view->is_dragging() && (editor.transform_mode == TRANSFORM_ROTATE || editor.transform_mode == TRANSFORM_SCALE))
    return;
  int32_t flags = 0;
  if (px == 0)
    flags |= EDITOR_VIEW::EDGE_LEFT;
  if (px == screen_width - 1)
    flags |= EDITOR_VIEW::EDGE_RIGHT;
  if (py == 0)
    flags |= EDITOR_VIEW::EDGE_UP;
  if (py == screen_height - 1)
    flags |= EDITOR_VIEW::EDGE_DOWN;
  view->set_edge_scroll(flags);
}

}  // namespace

void editor_root_event(EVENT* event)
{
  if (event->type == ZEPHGUI_EV_KEY_CHAR)
    run_key(event->data[1], event->data[2]);
  else if (event->type == ZEPHGUI_EV_MOUSE_MOVE)
    set_edges(event->data[0], event->data[1]);
}
