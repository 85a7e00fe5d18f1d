/*
 * Defines the editor's menu tables: the menu bar with its File, Edit and Tools submenus, and the
 * two context menus of the map view. Each row holds a label, a shortcut text, the command it runs,
 * an optional submenu and flags, and each table ends with an all-null row. The shortcut column is
 * only text; the keys themselves are matched by editor_root_event's table. Only the Paste rows of
 * the context menus change while the program runs, through editor_paste_enabled.
 */
#include "editor/editor_commands.h"
#include "gui/zgui_menu.h"

namespace {

// The menu library's flag for a greyed-out row, and the only flag these tables use.
constexpr uint32_t ROW_DISABLED = ZEPHGUI_MENU_DISABLED;

ZEPHGUI_MENU_ITEM file_menu[] = {
    {"New", nullptr, editor_new, nullptr, 0},
    {"Open", "CTRL-O", editor_open, nullptr, 0},
    {"Close", nullptr, editor_close, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Save", "CTRL-S", editor_save, nullptr, 0},
    {"Save as...", nullptr, editor_save_as, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Quit", "CTRL-Q", editor_menu_quit, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// A submenu of Edit, reached through the "Select" row, whose ">" marks the submenu.
ZEPHGUI_MENU_ITEM select_menu[] = {
    {"All", "CTRL-A", editor_select_all, nullptr, 0},
    {"All Visible", "SHIFT-A", editor_select_visible, nullptr, 0},
    {"Invert", "CTRL-I", editor_select_invert, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Deselect All", nullptr, editor_deselect_all, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

ZEPHGUI_MENU_ITEM edit_menu[] = {
    {"Undo", nullptr, nullptr, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Cut", "CTRL-X", editor_cut, nullptr, 0},
    {"Copy", "CTRL-C", editor_copy, nullptr, 0},
    {"Paste", "CTRL-V", editor_paste, nullptr, 0},
    {"Delete", "DEL", editor_delete, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Select", ">", nullptr, select_menu, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Each row calls a fixed-size wrapper of editor_set_resolution.
ZEPHGUI_MENU_ITEM resolution_menu[] = {
    {"640x480", nullptr, editor_res_640, nullptr, 0},
    {"800x600", nullptr, editor_res_800, nullptr, 0},
    {"1024x768", nullptr, editor_res_1024, nullptr, 0},
    {"1280x1024", nullptr, editor_res_1280, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

ZEPHGUI_MENU_ITEM tools_menu[] = {
    {"Tileset Manager", nullptr, editor_tileset_manager, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Add Map", nullptr, editor_add_map, nullptr, 0},
    {"Remove Current Map", nullptr, editor_remove_map, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Random Planets", nullptr, editor_random_planets, nullptr, 0},
    {"Clear Planets", nullptr, editor_clear_planets, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Resolution", ">", nullptr, resolution_menu, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Row of "Paste" in both context menus.
constexpr int PASTE_ROW = 6;

}  // namespace

// Top-level rows carry only submenus; the rows with neither a command nor a submenu open nothing.
ZEPHGUI_MENU_ITEM editor_top_menu[] = {
    {"File", nullptr, nullptr, file_menu, 0},
    {"Edit", nullptr, nullptr, edit_menu, 0},
    {"Script", nullptr, nullptr, nullptr, 0},
    {"Tools", nullptr, nullptr, tools_menu, 0},
    {"Help", nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// For the object under the pointer. Paste starts disabled to match the empty clipboard at startup,
// and editor_paste_enabled rewrites it later.
ZEPHGUI_MENU_ITEM editor_object_menu[] = {
    {"Move", "M", editor_mode_move, nullptr, 0},
    {"Rotate", "R", editor_mode_rotate, nullptr, 0},
    {"Scale", "S", editor_mode_scale, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Cut", "CTRL-X", editor_cut, nullptr, 0},
    {"Copy", "CTRL-C", editor_copy, nullptr, 0},
    {"Paste", "CTRL-V", editor_paste, nullptr, ROW_DISABLED},
    {"Delete", "DEL", editor_delete, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"AI Setup", nullptr, nullptr, nullptr, 0},
    {"Triggers", nullptr, nullptr, nullptr, 0},
    {"Properties", nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// For empty space with nothing selected, so besides the transform modes only Paste can ever be
// enabled here.
ZEPHGUI_MENU_ITEM editor_space_menu[] = {
    {"Move", "M", editor_mode_move, nullptr, 0},
    {"Rotate", "R", editor_mode_rotate, nullptr, 0},
    {"Scale", "S", editor_mode_scale, nullptr, 0},
    {"", nullptr, nullptr, nullptr, 0},
    {"Cut", "CTRL-X", editor_cut, nullptr, ROW_DISABLED},
    {"Copy", "CTRL-C", editor_copy, nullptr, ROW_DISABLED},
    {"Paste", "CTRL-V", editor_paste, nullptr, ROW_DISABLED},
    {"Delete", "DEL", editor_delete, nullptr, ROW_DISABLED},
    {"", nullptr, nullptr, nullptr, 0},
    {"AI Setup", nullptr, nullptr, nullptr, ROW_DISABLED},
    {"Triggers", nullptr, nullptr, nullptr, ROW_DISABLED},
    {"Properties", nullptr, nullptr, nullptr, ROW_DISABLED},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Both context menus must keep Paste at index 6 (Move, Rotate, Scale, separator, Cut, Copy, then
// Paste) for PASTE_ROW to reach it. Reordering either table breaks this.
void editor_paste_enabled(bool on)
{
  // The flags are replaced whole; nothing else is lost, since ROW_DISABLED is the only flag these
  // rows have.
  const uint32_t flags = on ? 0 : ROW_DISABLED;
  editor_object_menu[PASTE_ROW].flags = flags;
  editor_space_menu[PASTE_ROW].flags = flags;
}

// Reads the object menu alone, since editor_paste_enabled always sets both menus alike.
bool editor_is_paste_enabled() { return (editor_object_menu[PASTE_ROW].flags & ROW_DISABLED) == 0; }
