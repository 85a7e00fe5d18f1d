/*
 * Keeps the join form's server list: a search draws one frame with the busy pointer, blocks in the
 * browser's search against the master address, restores the pointer, and the list box reads rows
 * back by index.
 */
#include "menu/menu_servers.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/master_advertiser.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "menu/browser.h"
#include "menu/menu_background.h"
#include "netlink/link.h"
#include "platform/clock.h"

LIST<SERVER_ENTRY> menu_serverlist;

void menu_clear_serverlist() { browser_clear(menu_serverlist); }

bool menu_getserverlist(bool lan, bool internet)
{
  // The search blocks for seconds: one frame first, so the busy pointer shows.
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_BUSY);
  if (gfx_control) {
    MENU_draw_background();
    gfx_control->draw_drawers();
    gfx_control->flip();
  }
  char master[LINK_ADDRESS_SIZE];
  read_master_address(master, sizeof master);
  // The clock falls back to the platform's millisecond clock while no system control exists, and
  // each wait pass sleeps one millisecond.
  const bool result = browser_search(
      lan, internet, master, BROWSER_LAN_PORT,
      [] { return system_control ? system_control->get_time() : platform_ms(); },
      [] { platform_sleep_ms(1); }, menu_serverlist);
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  return result;
}

const char* menu_serverlist_item(int32_t index, int32_t* count)
{
  *count = menu_serverlist.get_count();
  // The count is written before the lookup, so the caller gets it even when the index has no row
  // and the result is null.
  LIST_NODE<SERVER_ENTRY>* n = menu_serverlist.get_nth(index);
  return n ? n->get_data()->info.server_name : nullptr;
}
