#pragma once
#include <cstdint>

// The Tileset Manager's table of the tile-set files it offers: the names of
// the regular, visible "*.vrn" files of the tile-set folder, sorted byte by
// byte (upper case before lower case). Filled when the dialog opens and
// emptied when it closes.

constexpr int32_t TSM_MAX_FILES = 512;
// A set's name as a level file stores it: at most 63 characters.
constexpr int32_t TSM_NAME_SIZE = 64;

// Empties the table and lists the folder again. Only the first TSM_MAX_FILES
// names found are kept; longer names than a set may have are left out with a
// log line, since a cut name would open another file or none.
void tsm_scan_files();
void tsm_clear_files();
int32_t tsm_file_count();
// The name at index, or null outside the table.
const char* tsm_get_file(int32_t index);
// The file list's getter (ZEPHGUI_LIST_GETTER).
const char* tsm_files_item(int32_t index, int32_t* count);
