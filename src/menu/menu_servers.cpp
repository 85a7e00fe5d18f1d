#include "menu/menu_servers.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/system.h"
#include "base/system_control.h"
#include "menu/browser.h"

// Until the browser's search is built, every search finds nothing.

LIST<SERVER_ENTRY> menu_serverlist;

void menu_clear_serverlist() { browser_clear(menu_serverlist); }

bool menu_getserverlist(bool, bool)
{
  menu_clear_serverlist();
  SERVER_ENTRY* row = new (std::nothrow) SERVER_ENTRY{};
  if (!row || !menu_serverlist.append(row))
    fatal_error("menu_getserverlist: out of memory");
  std::snprintf(row->info.server_name, sizeof row->info.server_name, "no servers found");
  system_log("...nothing found");
  return true;
}

const char* menu_serverlist_item(int32_t index, int32_t* count)
{
  *count = menu_serverlist.get_count();
  LIST_NODE<SERVER_ENTRY>* n = menu_serverlist.get_nth(index);
  return n ? n->get_data()->info.server_name : nullptr;
}
