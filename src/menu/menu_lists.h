#pragma once
#include <cstdint>

#include "base/list.h"

// The rows the menu's list boxes show, through getters of the list box's
// shape: each sets *count to the number of rows and returns the text of row
// index, or null outside 0..count - 1.

// One map file of the host form's list.
struct MAP_FILE {
  char file_name[255];
  char shown_name[255];  // a copy of the file name
};

// Longest map name the session settings hold (their `map` field is 32 bytes).
constexpr int32_t MENU_MAP_NAME_MAX = 31;

// Lives for the program's run; rebuilt each time the host form opens.
extern LIST<MAP_FILE> menu_maplist;

// Rebuilds the map list from the ordinary files "<data_dir>/maps/*.vrm",
// sorted by name without regard to case.
void menu_scan_maps();
void menu_clear_maplist();
// The file lister's callback: appends the path's file-name part, unless that
// is longer than MENU_MAP_NAME_MAX (left out with a log line, never cut: a
// cut name would name another file). Always 0, so the listing goes on.
int menu_add_mapfile(const char* path, int attrib, void* param);
// The first row whose file name is exactly name; -1 when none.
int32_t menu_find_map(const char* name);
const char* menu_maplist_item(int32_t index, int32_t* count);

// "LAN", "CABLE/DSL", "ISDN", "MODEM": row n is the netspeed n + 1 that the
// server reads (1..4).
const char* menu_speed_item(int32_t index, int32_t* count);
