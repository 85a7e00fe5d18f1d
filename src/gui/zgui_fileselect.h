#pragma once
#include <cstdint>

// A blocking file selector for the program's own files: a path field, the
// list of a directory (subdirectories first, then the files with the
// pattern's extension, names as the file system spells them, hidden ones
// left out) and a one-row root list ("/"). A click on a file puts its full
// path in the field; a double-click on a directory enters it (".." goes up),
// on a file chooses it; Enter or Ok takes whatever the field holds, Escape or
// Cancel gives up. On 1 `path` holds the chosen path; on 0 it is left as it
// was.
//
// path: char[256], the starting directory, with or without a file name or
// mask at its end, made absolute; pattern: such as "*.vrm", of which only the
// extension counts. Needs an active control.
int32_t ZEPHGUI_FILESELECT(const char* title, char* path, const char* pattern);

// The selector's state while it runs.
struct ZEPHGUI_FILE_ENTRY {
  static constexpr int32_t NAME_SIZE = 255;
  // At most 245 characters, zero-filled.
  char name[NAME_SIZE];
  // 1 directory, 0 file.
  uint8_t directory;
};
constexpr int32_t ZGUI_FS_MAX_FILES = 2048;
// Names beyond the table's end are not listed.
extern ZEPHGUI_FILE_ENTRY zgui_fs_files[ZGUI_FS_MAX_FILES];
extern int32_t zgui_fs_count;
// The directory worked on, with a file name or a mask at its end.
extern char zgui_fs_path[256];
// The extension of the caller's pattern.
extern char zgui_fs_ext[256];
// A file was chosen by double-click.
extern uint8_t zgui_fs_accepted;
// zgui_fs_path changed and the path field must show it.
extern uint8_t zgui_fs_refresh;

// Lists the directory of zgui_fs_path into the table: files matching the
// extension of its file name, then every directory but "." and hidden ones,
// sorted directories first, then by name without regard to case.
void zgui_fs_fill();
