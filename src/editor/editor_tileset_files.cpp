/*
 * Keeps the Tileset Manager's file table in a fixed array. tsm_scan_files empties it, has
 * Allegro's for_each_file_ex call add_file for each match of the folder's pattern, then sorts the
 * names. The getters read the table by index until tsm_clear_files empties it again.
 */
#include "editor/editor_tileset_files.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "tiles/tile_codes.h"

namespace {

struct ENTRY {
  char name[TSM_NAME_SIZE];
};

ENTRY files[TSM_MAX_FILES];
int32_t file_count = 0;

int add_file(const char* path, int attributes, void* param)
{
  (void)attributes;
  (void)param;
  // Returning 0 lets the walk go on, so a full table or an overlong name skips only that file
  // rather than ending the scan.
  if (file_count >= TSM_MAX_FILES)
    return 0;
  const char* name = get_filename(path);
  // e.g. a 63-character name fits with its terminator, and a 64-character one does not.
  if (std::strlen(name) >= size_t(TSM_NAME_SIZE)) {
    system_log_level(LOG_LEVEL_WARNING, "Tileset Manager: '%s' left out: a set's name has at most %d characters",
                     name, int(TSM_NAME_SIZE - 1));
    return 0;
  }
  std::strcpy(files[file_count++].name, name);
  return 0;
}

}  // namespace

void tsm_clear_files()
{
  std::memset(files, 0, sizeof files);
  file_count = 0;
}

void tsm_scan_files()
{
  tsm_clear_files();
  char pattern[255];
  if (!data_path(pattern, sizeof pattern, TILESET_FOLDER, "*.vrn")) {
    system_log_level(LOG_LEVEL_ERROR, "Tileset Manager: the tile-set folder's path is too long");
    return;
  }
  for_each_file_ex(pattern, 0, FA_DIREC | FA_HIDDEN | FA_SYSTEM, add_file, nullptr);
  // strcmp compares bytes as unsigned values: upper case comes first.
  std::sort(files, files + file_count,
            [](const ENTRY& a, const ENTRY& b) { return std::strcmp(a.name, b.name) < 0; });
}

int32_t tsm_file_count() { return file_count; }

const char* tsm_get_file(int32_t index) { return index >= 0 && index < file_count ? files[index].name : nullptr; }

const char* tsm_files_item(int32_t index, int32_t* count)
{
  if (count)
    *count = file_count;
  return tsm_get_file(index);
}
