/*
 * Runs the modal Tileset Manager over the current level's tile manager. editor_tileset_manager
 * builds the frame, scans the set files and backs up the active sets, then loops ticking, reading
 * the widgets and drawing until a result or quit_flag. On OK it rebuilds the tile array, reassigns
 * the fields and purges dropped sets; on Cancel it restores the backup. The list getters read the
 * file-scope preview, selected_file and selected_set, which handle_widgets changes between passes.
 */
#include <allegro.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_busy.h"
#include "editor/editor_commands.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor/editor_tileset_files.h"
#include "editor/editor_widgets.h"
#include "game/level.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_button.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_listbox.h"
#include "gui/zgui_text.h"
#include "tiles/briskel.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"

namespace {

constexpr const char* OWNER = "Tileset Manager";
// The loop runs while the frame's result is -1, so neither result id may be -1.
constexpr int32_t ID_OK = 1;
constexpr int32_t ID_CANCEL = 0;

// The dialog's state while it runs.
BRS_TILESET* preview = nullptr;  // owned: the selected file's set
// -1 means none: tsm_get_file turns it into null, and the up, down and remove buttons ignore it.
int32_t selected_file = -1;
int32_t selected_set = -1;

// Pointers to the frame and the children handle_widgets reads; only the frame is deleted when the
// dialog ends.
struct TSM_DIALOG {
  ZEPHGUI_FRAME* frame;
  ZEPHGUI_LISTBOX* files;
  BITMAP_LISTBOX* file_preview;
  ZEPHGUI_LISTBOX* sets;
  BITMAP_LISTBOX* set_preview;
  ZEPHGUI_BUTTON* up;
  ZEPHGUI_BUTTON* down;
  ZEPHGUI_BUTTON* remove;
  ZEPHGUI_BUTTON* add;
};

// The tile manager exists from the level's making, created or not.
BRS_TILEMAN* tileman()
{
  BRISKEL* engine = editor.level ? editor.level->get_tileengine() : nullptr;
  return engine ? engine->get_tileman() : nullptr;
}

// Shared by both preview getters: a null set or an index it has no tile for gives count 0 and no
// image, otherwise count is the set's tile count and usage is its tile's use count.
void fill_item(const BRS_TILESET* set, int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item)
{
  item->text[0] = 0;
  BRS_TILE* tile = set ? set->get_tile(index) : nullptr;
  if (!tile) {
    *count = 0;
    item->image = nullptr;
    item->usage = 0;
    return;
  }
  *count = set->get_tile_count();
  item->image = tile->get_image(0);
  item->usage = tile->get_used();
}

void tsm_file_preview_item(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item)
{
  fill_item(preview, index, count, item);
}

// Looks the set up in the tile manager on every call, so the preview follows removals and swaps.
void tsm_loaded_preview_item(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item)
{
  BRS_TILEMAN* t = tileman();
  fill_item(t ? t->get_set(selected_set) : nullptr, index, count, item);
}

const char* tsm_loaded_item(int32_t index, int32_t* count)
{
  BRS_TILEMAN* t = tileman();
  *count = t ? t->get_set_count() : 0;
  BRS_TILESET* set = t ? t->get_set(index) : nullptr;
  return set ? set->get_name() : nullptr;
}

void tsm_load_preview(int32_t index)
{
  // The previous set is freed first, so one set file is held at a time; a failed allocation or an
  // index outside the table leaves none.
  delete preview;
  preview = nullptr;
  const char* name = tsm_get_file(index);
  if (!name)
    return;
  // A file that can't be read leaves an empty set and its log line.
  preview = new (std::nothrow) BRS_TILESET;
  if (preview)
    preview->load(name);
}


ZEPHGUI_TEXT* make_text(int32_t x, int32_t y, int32_t w, const char* text, int32_t style = ZEPHGUI_TEXT_CENTRED)
{
  return editor_made(new (std::nothrow) ZEPHGUI_TEXT(x, y, w, 20, text, style), OWNER);
}

ZEPHGUI_BUTTON* make_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shortcut, const char* caption,
                            const char* tooltip)
{
  ZEPHGUI_BUTTON* b = editor_made(new (std::nothrow) ZEPHGUI_BUTTON(x, y, w, h, shortcut), OWNER);
  b->set_text(caption);
  if (tooltip)
    b->set_tooltip(tooltip);
  return b;
}

ZEPHGUI_BUTTON* make_result_button(int32_t x, int32_t shortcut, const char* caption, int32_t id)
{
  ZEPHGUI_BUTTON* b = make_button(x, 360, 70, 30, shortcut, caption, nullptr);
  b->set_id(id);
  b->set_flags(ZEPHGUI_FLAG_REPORT);
  return b;
}

// Children are placed in the frame's 600x400 coordinates from the origin; center_on_screen comes
// last, after every child is added.
TSM_DIALOG build_dialog()
{
  TSM_DIALOG d;
  d.frame = editor_made(new (std::nothrow) ZEPHGUI_FRAME(0, 0, 600, 400), OWNER);
  d.frame->add_child(make_text(300, 10, 200, "Tileset Manager", ZEPHGUI_TEXT_CENTRED | ZEPHGUI_TEXT_HIGHLIGHT));
  d.frame->add_child(make_text(70, 35, 100, "Tilesets"));
  d.frame->add_child(make_text(70, 50, 100, "Available"));
  d.files = editor_made(new (std::nothrow) ZEPHGUI_LISTBOX(10, 70, 120, 270, tsm_files_item), OWNER);
  // Marked so its selection changes show through is_changed, which handle_widgets polls.
  d.files->set_flags(ZEPHGUI_FLAG_CHANGED);
  d.frame->add_child(d.files);
  d.frame->add_child(make_text(200, 50, 100, "Preview"));
  d.file_preview = editor_made(new (std::nothrow) BITMAP_LISTBOX(140, 70, 120, 270, tsm_file_preview_item, false), OWNER);
  d.frame->add_child(d.file_preview);
  d.sets = editor_made(new (std::nothrow) ZEPHGUI_LISTBOX(340, 70, 120, 270, tsm_loaded_item), OWNER);
  d.sets->set_flags(ZEPHGUI_FLAG_CHANGED);
  d.frame->add_child(d.sets);
  d.frame->add_child(make_text(400, 35, 100, "Tilesets"));
  d.frame->add_child(make_text(400, 50, 100, "Loaded"));
  d.set_preview = editor_made(new (std::nothrow) BITMAP_LISTBOX(470, 70, 120, 270, tsm_loaded_preview_item, true), OWNER);
  d.frame->add_child(d.set_preview);
  d.frame->add_child(make_text(530, 50, 100, "Preview"));
  d.frame->add_child(make_result_button(165, KEY_ENTER, "OK", ID_OK));
  d.frame->add_child(make_result_button(365, KEY_ESC, "Cancel", ID_CANCEL));
  d.up = make_button(290, 135, 20, 20, KEY_UP, "^", "move set up ( UP_ARROW )");
  d.frame->add_child(d.up);
  d.down = make_button(290, 235, 20, 20, KEY_DOWN, "v", "move set down ( DOWN_ARROW )");
  d.frame->add_child(d.down);
  d.remove = make_button(270, 185, 20, 20, KEY_LEFT, "<", "remove set ( LEFT_ARROW )");
  d.frame->add_child(d.remove);
  d.add = make_button(310, 185, 20, 20, KEY_RIGHT, ">", "add set ( RIGHT_ARROW )");
  d.frame->add_child(d.add);
  d.frame->center_on_screen();
  return d;
}

// One pass's reading of the lists and buttons. The selections set here show
// in the next pass, which also refreshes the previews.
void handle_widgets(const TSM_DIALOG& d, BRS_TILEMAN* t)
{
  if (d.files->is_changed()) {
    selected_file = d.files->get_selected();
    d.file_preview->reset();
    // The busy cursor covers the file read; the changed mark is cleared before the normal cursor
    // returns.
    editor_show_busy();
    tsm_load_preview(selected_file);
    d.files->clear_changed();
    editor_show_normal();
  }
  if (d.sets->is_changed()) {
    selected_set = d.sets->get_selected();
    d.set_preview->reset();
    d.sets->clear_changed();
  }
  if (d.add->is_changed()) {
    editor_show_busy();
    // The set refuses a name that is active already.
    if (selected_file >= 0 && t->add_set(tsm_get_file(selected_file))) {
      // An added set goes to the end, so the last row selects it; the file list steps one row on,
      // e.g. from file 2 to 3, so another press can add the next file.
      d.sets->set_selected(t->get_set_count() - 1);
      d.files->set_selected(d.files->get_selected() + 1);
    }
    d.add->clear_changed();
    editor_show_normal();
  }
  if (d.remove->is_changed()) {
    d.remove->clear_changed();
    // A set no field uses goes without asking; a set in use goes only if the alert returns 1, its
    // Proceed button.
    if (selected_set >= 0 &&
        (!t->is_set_in_use(selected_set) ||
         ZEPHGUI_ALERT("WARNING: Parts of this tileset are in use by your map.",
                       "Removing this set will also delete all occurences of these tiles!",
                       "Are you sure you want to remove it?", "Proceed", "Cancel") == 1)) {
      editor_show_busy();
      t->remove_set(selected_set);
      // e.g. removing row 3 selects row 2, and removing row 0 keeps row 0.
      d.sets->set_selected(std::max(selected_set - 1, 0));
      editor_show_normal();
    }
  }
  if (d.up->is_changed()) {
    if (selected_set > 0) {
      t->xchange_sets(selected_set, selected_set - 1);
      d.sets->set_selected(selected_set - 1);
    }
    d.up->clear_changed();
  }
  if (d.down->is_changed()) {
    // e.g. with 4 sets, only rows 0 to 2 can move down; the selection follows the set to its new
    // row.
    if (selected_set >= 0 && selected_set < t->get_set_count() - 1) {
      t->xchange_sets(selected_set, selected_set + 1);
      d.sets->set_selected(selected_set + 1);
    }
    d.down->clear_changed();
  }
}

// The set pointers in order; comparing two such lists tells an add, a remove or a swap from no
// change.
std::vector<const BRS_TILESET*> active_sets(const BRS_TILEMAN* t)
{
  std::vector<const BRS_TILESET*> sets;
  for (int32_t i = 0; i < t->get_set_count(); ++i)
    sets.push_back(t->get_set(i));
  return sets;
}

}  // namespace

void editor_tileset_manager()
{
  BRS_TILEMAN* t = tileman();
  if (!t || !zgui_control)
    return;
  TSM_DIALOG d = build_dialog();
  zgui_control->push_modal(d.frame);
  tsm_scan_files();
  // Backed up before any edit, so Cancel can restore the sets as they were at opening.
  t->backup_sets();
  t->number_tiles();
  const std::vector<const BRS_TILESET*> at_opening = active_sets(t);
  // These are file-scope, so the selections from an earlier opening are reset here.
  selected_file = selected_set = -1;

  d.frame->reset_result();
  while (d.frame->get_result() == -1 && !quit_flag) {
    editor_tick();
    handle_widgets(d, t);
    gfx_control->draw_drawers();
    gfx_control->flip();
  }

  zgui_control->pop_modal();
  editor_show_busy();
  // On quit_flag the result stays -1 and neither branch runs, so the sets stay as edited.
  if (d.frame->get_result() == ID_OK) {
    // Renumbered while every tile a field names still exists; the sets that
    // left go afterwards.
    t->generate_tilearray(false);
    editor.level->get_tileengine()->reassign_tiles();
    t->purge_unused_sets();
    // Sets chosen with no level created are dropped when one is made, so
    // they are no work to save.
    if (editor.level->is_created() && active_sets(t) != at_opening)
      editor.dirty = 1;
  } else if (d.frame->get_result() == ID_CANCEL) {
    t->restore_sets();
    t->generate_tilearray();
  }
  editor_show_normal();
  // preview is nulled after freeing, so the next opening's tsm_load_preview deletes nothing stale.
  tsm_clear_files();
  delete preview;
  preview = nullptr;
  delete d.frame;
}
