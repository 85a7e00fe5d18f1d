/*
 * Runs a modal file selector over shared globals: the current path with its mask in zgui_fs_path,
 * the caller's extension in zgui_fs_ext, and a table of entries that zgui_fs_fill rebuilds.
 * ZEPHGUI_FILESELECT canonicalises the caller's path, appends a mask of the pattern's extension
 * when no file is named, fills the table and builds a frame with a title, Ok and Cancel buttons, a
 * path field and two list boxes. The list callbacks change the path and set zgui_fs_refresh or
 * zgui_fs_accepted. The modal loop's step copies a refresh into the field, and acceptance ends the
 * loop. On Ok or acceptance the field's text goes back into the caller's buffer.
 */
#include "gui/zgui_fileselect.h"

#include <allegro.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/event.h"
#include "base/system.h"
#include "gui/zgui_button.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_input.h"
#include "gui/zgui_listbox.h"
#include "gui/zgui_modal.h"
#include "gui/zgui_text.h"

// These are shared by the list getters and callbacks, which take no context of their own.
ZEPHGUI_FILE_ENTRY zgui_fs_files[ZGUI_FS_MAX_FILES];
int32_t zgui_fs_count = 0;
char zgui_fs_path[256];
char zgui_fs_ext[256];
uint8_t zgui_fs_accepted = 0;
uint8_t zgui_fs_refresh = 0;

namespace {

constexpr int32_t PATH_SIZE = int32_t(sizeof zgui_fs_path);
// What the path field can show in full: 254 characters.
constexpr int32_t PATH_KEPT_SIZE = 255;
// Each entry's name keeps at most 245 characters; snprintf is given 246 bytes for it.
constexpr int32_t NAME_KEPT = 245;
constexpr int32_t ID_OK = 1;
constexpr int32_t ID_CANCEL = 0;

// There are no drives: the root is the one place to start over from.
const char* const roots[] = {"/"};
constexpr int32_t ROOT_COUNT = 1;

// Allegro's path functions, through a copy so that the result may replace
// their source.
void make_canonical(char* path, int32_t kept = PATH_SIZE)
{
  char out[PATH_SIZE];
  canonicalize_filename(out, path, kept);
  std::snprintf(path, PATH_SIZE, "%s", out);
}

void set_file_name(char* path, const char* name)
{
  char out[PATH_SIZE];
  replace_filename(out, path, name, PATH_SIZE);
  std::snprintf(path, PATH_SIZE, "%s", out);
}

void set_extension(char* path, const char* ext)
{
  char out[PATH_SIZE];
  replace_extension(out, path, ext, PATH_SIZE);
  std::snprintf(path, PATH_SIZE, "%s", out);
}

// The directory's mask: a separator, "*" and the caller's extension.
void end_in_mask(char* path)
{
  put_backslash(path);
  set_file_name(path, "*");
  set_extension(path, zgui_fs_ext);
}

int add_entry(const char* listed, int attrib, void* wanted_directory)
{
  const bool directory = (attrib & FA_DIREC) != 0;
  // One callback serves both scans. Its last argument is non-null only in the directory scan, and
  // an entry of the other kind is skipped. Once the table is full, further entries are dropped;
  // returning 0 lets the scan go on.
  if (directory != (wanted_directory != nullptr) || zgui_fs_count >= ZGUI_FS_MAX_FILES)
    return 0;
  ZEPHGUI_FILE_ENTRY& entry = zgui_fs_files[zgui_fs_count++];
  // Only the last path component is kept, since the list shows names within the directory.
  std::snprintf(entry.name, size_t(NAME_KEPT + 1), "%s", get_filename(listed));
  entry.directory = directory ? 1 : 0;
  return 0;
}

bool entry_before(const ZEPHGUI_FILE_ENTRY& a, const ZEPHGUI_FILE_ENTRY& b)
{
  // Directories sort before files. Names then compare without case, and exact case decides only
  // ties, so "a" and "A" keep a fixed order.
  if (a.directory != b.directory)
    return a.directory > b.directory;
  const int by_case = strcasecmp(a.name, b.name);
  return by_case != 0 ? by_case < 0 : std::strcmp(a.name, b.name) < 0;
}

void clear_table()
{
  std::memset(zgui_fs_files, 0, sizeof zgui_fs_files);
  zgui_fs_count = 0;
}

const char* file_getter(int32_t index, int32_t* count)
{
  *count = zgui_fs_count;
  return index >= 0 && index < zgui_fs_count ? zgui_fs_files[index].name : nullptr;
}

const char* root_getter(int32_t index, int32_t* count)
{
  *count = ROOT_COUNT;
  return index >= 0 && index < ROOT_COUNT ? roots[index] : nullptr;
}

// The row an event carries in data word 4, or -1 for none.
const ZEPHGUI_FILE_ENTRY* entry_of(const EVENT* e)
{
  const int32_t row = e->data[4];
  return row >= 0 && row < zgui_fs_count ? &zgui_fs_files[row] : nullptr;
}

void file_list_callback(EVENT* e)
{
  const ZEPHGUI_FILE_ENTRY* entry = entry_of(e);
  if (e->type == ZEPHGUI_EV_LBUTTON_DBLCLK) {
    // Double-clicking a directory enters it: its name replaces the file part, and the mask is
    // restored before the path is canonicalised and the table refilled.
    if (entry && entry->directory) {
      set_file_name(zgui_fs_path, entry->name);
      end_in_mask(zgui_fs_path);
      make_canonical(zgui_fs_path);
      zgui_fs_fill();
      zgui_fs_refresh = 1;
    } else {
      // Double-clicking a file, or a row that is no entry, accepts whatever the path holds; the
      // click before it has already put the file's name there.
      zgui_fs_accepted = 1;
    }
  } else if (e->type == ZEPHGUI_EV_LBUTTON_UP && entry && !entry->directory) {
    // A single click on a file only puts its name in the path; directories need a double-click.
    set_file_name(zgui_fs_path, entry->name);
    make_canonical(zgui_fs_path);
    zgui_fs_refresh = 1;
  }
}

void root_list_callback(EVENT* e)
{
  if (e->type != ZEPHGUI_EV_LBUTTON_DBLCLK || e->data[4] < 0 || e->data[4] >= ROOT_COUNT)
    return;
  // A double-click in the root list starts over at "/" with the current extension's mask.
  std::snprintf(zgui_fs_path, sizeof zgui_fs_path, "%s", roots[e->data[4]]);
  make_canonical(zgui_fs_path);
  end_in_mask(zgui_fs_path);
  zgui_fs_fill();
  zgui_fs_refresh = 1;
}

void apply_refresh(ZEPHGUI_INPUT* field)
{
  if (!zgui_fs_refresh)
    return;
  field->set_text(zgui_fs_path);
  zgui_fs_refresh = 0;
}

template <typename T>
T* made(T* object)
{
  if (!object)
    fatal_error("ZEPHGUI_FILESELECT: unable to create the dialog");
  return object;
}

ZEPHGUI_BUTTON* make_button(int32_t y, int32_t shortcut, const char* caption, int32_t id)
{
  // Both buttons sit at x 220, 90 pixels wide, in the root list's column, and report their id to
  // their parent.
  ZEPHGUI_BUTTON* b = made(new (std::nothrow) ZEPHGUI_BUTTON(220, y, 90, 20, shortcut));
  b->set_text(caption);
  b->set_id(id);
  b->set_flags(ZEPHGUI_FLAG_REPORT);
  return b;
}

}  // namespace

void zgui_fs_fill()
{
  clear_table();
  char mask[PATH_SIZE];
  char pattern[PATH_SIZE];
  // Files are listed by the path's own extension, not zgui_fs_ext: after a click on "level1.map"
  // the pattern is "*.map".
  std::snprintf(pattern, sizeof pattern, "*.%s", get_extension(zgui_fs_path));
  replace_filename(mask, zgui_fs_path, pattern, PATH_SIZE);
  // The first scan takes entries that are neither directories nor hidden, and passes null so that
  // add_entry keeps only files. The second takes only directories that are not hidden, with any
  // extension.
  for_each_file_ex(mask, 0, FA_DIREC | FA_HIDDEN, add_entry, nullptr);
  replace_filename(mask, zgui_fs_path, "*.*", PATH_SIZE);
  int wanted_directory = 1;
  for_each_file_ex(mask, FA_DIREC, FA_HIDDEN, add_entry, &wanted_directory);
  // Sorting after both scans puts directories first, whatever order the scans ran in.
  std::sort(zgui_fs_files, zgui_fs_files + zgui_fs_count, entry_before);
}

int32_t ZEPHGUI_FILESELECT(const char* title, char* path, const char* pattern)
{
  char mask[PATH_SIZE];
  // The mask is "*." plus the pattern's extension, for example "*.map" for the pattern "*.map".
  replace_extension(mask, "*.*", get_extension(pattern), PATH_SIZE);
  zgui_fs_accepted = 0;
  zgui_fs_refresh = 0;
  std::snprintf(zgui_fs_path, sizeof zgui_fs_path, "%s", path);
  // Canonicalised with 255 bytes kept, so the result fits what the path field shows.
  make_canonical(zgui_fs_path, PATH_KEPT_SIZE);
  // A path that ends in a directory gets the mask appended, so the field shows where the list
  // comes from.
  if (!get_filename(zgui_fs_path)[0]) {
    char out[PATH_SIZE];
    append_filename(out, zgui_fs_path, mask, PATH_SIZE);
    std::snprintf(zgui_fs_path, sizeof zgui_fs_path, "%s", out);
  }
  std::snprintf(zgui_fs_ext, sizeof zgui_fs_ext, "%s", get_extension(pattern));
  zgui_fs_fill();

  const int32_t fh = zgui_font_height();
  ZEPHGUI_FRAME* frame = made(new (std::nothrow) ZEPHGUI_FRAME(0, 0, 320, 245));
  frame->add_child(made(new (std::nothrow) ZEPHGUI_TEXT(160, 5, 220, fh, title, ZEPHGUI_TEXT_CENTRED)));
  frame->add_child(make_button(192, KEY_ENTER, "Ok", ID_OK));
  frame->add_child(make_button(215, KEY_ESC, "Cancel", ID_CANCEL));
  ZEPHGUI_INPUT* field = made(new (std::nothrow) ZEPHGUI_INPUT(10, 25, 300, 255));
  field->set_text(zgui_fs_path);
  frame->add_child(field);
  ZEPHGUI_LISTBOX* files = made(new (std::nothrow) ZEPHGUI_LISTBOX(10, 55, 205, 180, file_getter));
  files->set_callback(file_list_callback);
  frame->add_child(files);
  ZEPHGUI_LISTBOX* root = made(new (std::nothrow) ZEPHGUI_LISTBOX(220, 55, 90, 120, root_getter));
  root->set_callback(root_list_callback);
  // The root list starts with no row selected.
  root->set_selected(-1);
  frame->add_child(root);
  frame->center_on_screen();

  if (zgui_control)
    zgui_control->set_focus(field);
  // A pending refresh goes into the field before anything reads it: a file's
  // click and the double-click that takes it can arrive in one tick.
  const int32_t result = zgui_modal_loop(frame, [field] {
    apply_refresh(field);
    return zgui_fs_accepted != 0;
  });
  int32_t chosen = 0;
  // Both Ok and a double-click that accepted a file count. The last refresh is applied first so
  // the field holds the chosen path, and the caller's buffer must hold 256 bytes.
  if (result == ID_OK || zgui_fs_accepted) {
    apply_refresh(field);
    std::snprintf(path, 256, "%s", field->get_text());
    chosen = 1;
  }
  // The table is emptied so that no entries outlive the dialog.
  clear_table();
  delete frame;
  return chosen;
}
