#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "editor/editor_busy.h"
#include "editor/editor_commands.h"
#include "editor/editor_level_file.h"
#include "editor/editor_state.h"
#include "game/level.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_fileselect.h"
#include "object/obj_handler.h"
#include "tiles/briskel.h"

namespace {

constexpr size_t PATH_SIZE = 256;

bool level_created() { return editor.level && editor.level->is_created(); }

// The selection and the hovered object belong to the level that went.
void reset_editing()
{
  editor.selection.clear();
  editor.hovered = nullptr;
  editor.current_map = -1;
}

void pause_objects()
{
  if (OBJ_HANDLER* objects = editor.level->get_obj_handler())
    objects->pause();
}

void set_file_name(const char* path) { std::snprintf(editor.file_name, sizeof editor.file_name, "%s", path); }

// The unsaved-work prompt, then the command's own question while there is
// work to lose: whether the command may go on.
bool may_discard(const char* question)
{
  if (!editor_ask_save())
    return false;
  return !(level_created() && editor.dirty) || ZEPHGUI_ALERT("", question, "", "Yes", "No") == 1;
}

// "<data>/maps/", where the selectors start.
void maps_folder(char* path)
{
  std::memset(path, 0, PATH_SIZE);
  // One byte kept for the separator; a data folder too long leaves the
  // selector at its own start.
  if (data_path(path, PATH_SIZE - 1, "maps", nullptr))
    path[std::strlen(path)] = '/';
}

// Writes the level to the file name and tells how that went.
bool save_level_file()
{
  editor_show_busy();
  const bool saved =
      write_level_file(editor.file_name, [](const char* side) { return editor.level->save_level(side); });
  editor_show_normal();
  if (!saved) {
    ZEPHGUI_ALERT(get_filename(editor.file_name), "", "An error occured while saving the level!", "Ok", nullptr);
    return false;
  }
  editor.dirty = 0;
  ZEPHGUI_ALERT("", "Your level has been saved!", "", "Ok", nullptr);
  return true;
}

}  // namespace

void editor_new()
{
  if (!may_discard("Do you really want to create a new map?"))
    return;
  if (!editor.level->create_level())
    ZEPHGUI_ALERT("ERROR", "Unable to create level!", "See console (<TILDE>) for error message", "Ok", nullptr);
  pause_objects();
  editor.file_name[0] = 0;
  editor.dirty = 0;
  reset_editing();
  editor_set_editmode(editor.edit_mode);
}

void editor_close()
{
  if (!may_discard("Do you really want to discard this map?"))
    return;
  editor.level->destroy_level();
  reset_editing();
  editor.file_name[0] = 0;
  editor.dirty = 0;
}

void editor_open()
{
  char path[PATH_SIZE];
  maps_folder(path);
  if (!may_discard("Do you really want to discard this map?"))
    return;
  if (ZEPHGUI_FILESELECT("Load map", path, "*.vrm") != 1)
    return;
  // The level that is open goes only once the new one has loaded whole: a
  // file that can't be read costs nothing of the work on screen.
  editor_show_busy();
  LEVEL* opened = new (std::nothrow) LEVEL;
  if (!opened)
    system_log_level(LOG_LEVEL_ERROR, "editor: no memory for the level of '%s'", path);
  const bool loaded = opened && opened->load_level(path);
  editor_show_normal();
  if (!loaded) {
    delete opened;
    ZEPHGUI_ALERT(get_filename(path), "", "An error occured while loading the level!", "Ok", nullptr);
    return;
  }
  delete editor.level;
  editor.level = opened;
  pause_objects();
  reset_editing();
  editor.dirty = 0;
  set_file_name(path);
  if (editor_tiles()->get_map_count() > 0)
    editor.current_map = 0;
  editor_set_editmode(editor.edit_mode);
}

void editor_save()
{
  if (!editor.file_name[0]) {
    editor_save_as();
    return;
  }
  save_level_file();
}

void editor_save_as()
{
  char path[PATH_SIZE];
  maps_folder(path);
  if (!level_created()) {
    ZEPHGUI_ALERT("", "Nothing to save!", "", "Ok", nullptr);
    return;
  }
  if (editor.file_name[0])
    std::snprintf(path, PATH_SIZE, "%s", editor.file_name);
  if (ZEPHGUI_FILESELECT("Save map as...", path, "*.vrm") != 1)
    return;
  char name[PATH_SIZE];
  if (!level_file_name(path, name, sizeof name)) {
    ZEPHGUI_ALERT(get_filename(path), "", "Invalid file name!", "Ok", nullptr);
    return;
  }
  if (exists(name) && ZEPHGUI_ALERT(get_filename(name), nullptr, "File already exists! Continue?", "Overwrite",
                                    "Cancel") != 1)
    return;
  // A save that fails leaves the level with the file it came from, so that
  // Save doesn't go on writing where it can't.
  char previous[sizeof editor.file_name];
  std::memcpy(previous, editor.file_name, sizeof previous);
  set_file_name(name);
  if (!save_level_file())
    set_file_name(previous);
}
