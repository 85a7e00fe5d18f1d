/*
 * Holds the host form's map list and the getters the list boxes draw from. menu_scan_maps clears
 * the list and lets Allegro's file lister call menu_add_mapfile for each ordinary .vrm file. It
 * then sorts the rows case-insensitively and relinks them in that order. The getters and
 * menu_find_map count rows by position, so a row number is the list box's row.
 */
#include "menu/menu_lists.h"

#include <allegro.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"

LIST<MAP_FILE> menu_maplist;

void menu_clear_maplist()
{
  for (LIST_NODE<MAP_FILE>* n = menu_maplist.first(); n; n = n->next)
    delete n->get_data();
  menu_maplist.clear();
}

int menu_add_mapfile(const char* path, int, void*)
{
  const char* name = get_filename(path);
  // A 31-character name is kept and a 32-character one left out, since 31 plus the terminator
  // fills the settings' 32 bytes.
  if (std::strlen(name) > size_t(MENU_MAP_NAME_MAX)) {
    system_log_level(LOG_LEVEL_WARNING, "menu: map file name longer than %d characters left out: %s",
                     int(MENU_MAP_NAME_MAX), name);
    return 0;
  }
  MAP_FILE* row = new (std::nothrow) MAP_FILE;
  if (!row || !menu_maplist.append(row)) {
    delete row;
    system_log_level(LOG_LEVEL_ERROR, "menu: out of memory for the map list");
    return 0;
  }
  std::snprintf(row->file_name, sizeof row->file_name, "%s", name);
  std::snprintf(row->shown_name, sizeof row->shown_name, "%s", name);
  return 0;
}

void menu_scan_maps()
{
  menu_clear_maplist();
  char pattern[512];
  if (!data_path(pattern, sizeof pattern, "maps", "*.vrm"))
    return;
  // Directories, hidden, system and label entries are excluded, leaving plain files.
  for_each_file_ex(pattern, 0, FA_DIREC | FA_HIDDEN | FA_SYSTEM | FA_LABEL, menu_add_mapfile, nullptr);

  // The file system lists in no fixed order.
  std::vector<MAP_FILE*> rows;
  for (LIST_NODE<MAP_FILE>* n = menu_maplist.first(); n; n = n->next)
    rows.push_back(n->get_data());
  // stable_sort keeps names that differ only in case in the order the lister gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const MAP_FILE* a, const MAP_FILE* b) { return strcasecmp(a->file_name, b->file_name) < 0; });
  // clear only unlinks; the rows held in the vector are appended back, and a row that fails to
  // append is freed.
  menu_maplist.clear();
  for (MAP_FILE* row : rows)
    if (!menu_maplist.append(row))
      delete row;
}

int32_t menu_find_map(const char* name)
{
  int32_t row = 0;
  // The match is exact and case-sensitive, although the sort ignored case.
  for (LIST_NODE<MAP_FILE>* n = menu_maplist.first(); n; n = n->next, ++row)
    if (std::strcmp(n->get_data()->file_name, name) == 0)
      return row;
  return -1;
}

const char* menu_maplist_item(int32_t index, int32_t* count)
{
  *count = menu_maplist.get_count();
  LIST_NODE<MAP_FILE>* n = menu_maplist.get_nth(index);
  return n ? n->get_data()->shown_name : nullptr;
}

const char* menu_speed_item(int32_t index, int32_t* count)
{
  static const char* const speeds[] = {"LAN", "CABLE/DSL", "ISDN", "MODEM"};
  *count = int32_t(sizeof speeds / sizeof speeds[0]);
  // Any index outside 0..3, including -1 for no selection, gives null.
  return index >= 0 && index < *count ? speeds[index] : nullptr;
}
