#pragma once
#include <cstdint>

struct EVENT;
struct ZEPHGUI_MENU_ITEM;

// The editor's commands: menu rows, shortcuts and the buttons of the screen
// call these. None takes arguments or reports anything; a command that
// doesn't apply in the present mode or state does nothing.

// --- menus ---
// The menu bar, and the context menus of the map view: on an object, and on
// empty space with nothing selected. The context menus' "Paste" rows follow
// the clipboard (editor_paste_enabled).
extern ZEPHGUI_MENU_ITEM editor_top_menu[];
extern ZEPHGUI_MENU_ITEM editor_object_menu[];
extern ZEPHGUI_MENU_ITEM editor_space_menu[];
// Enables or disables both context menus' "Paste" rows; disabled when the
// program starts, and it outlives editor runs.
void editor_paste_enabled(bool on);
bool editor_is_paste_enabled();

// The top dialog's callback: the shortcuts (only while no popup or dialog is
// open, since keys then go to that) and the screen-edge scrolling.
void editor_root_event(EVENT* event);

// --- objects (EDIT_OBJECTS; on the selection, or the hovered object when
//     nothing is selected) ---
void editor_cut();
void editor_copy();
// The clipboard onto the current map, its first object centred on the
// pointer; the pasted objects become the selection.
void editor_paste();
void editor_delete();
void editor_mode_move();
void editor_mode_rotate();
void editor_mode_scale();
// Of the current map.
void editor_select_all();
void editor_select_visible();
void editor_select_invert();
// In any mode.
void editor_deselect_all();
// Deletes the clipboard's objects; Paste is disabled when there were any.
void editor_clear_clipboard();

// --- leaving ---
// "Your work has not been saved" / "Save now?" while the dirty flag is set;
// "Yes" saves. False when a save was asked for and the work is still
// unsaved (it failed or was cancelled): the caller stops there rather than
// go on to lose what the user wanted kept.
bool editor_ask_save();
// The unsaved-work prompt, then "Exit Editor" / "Are you sure?"; "Yes" (1)
// sets the exit flag. Returns the answer; 0 when the prompt stopped it. A
// click on the window's close button meanwhile is taken as the same question
// and dropped.
int32_t editor_confirm_quit();
void editor_menu_quit();

// --- files, maps and tile sets ---
void editor_new();
void editor_open();
void editor_close();
void editor_save();
void editor_save_as();
void editor_add_map();
void editor_remove_map();
void editor_random_planets();
void editor_clear_planets();
void editor_res_640();
void editor_res_800();
void editor_res_1024();
void editor_res_1280();
// Another video mode, the widgets rebuilt for it; the level, the selection
// and the current map stay. A mode that can't be had leaves the one before,
// with an alert.
void editor_set_resolution(int32_t w, int32_t h);
void editor_tileset_manager();
