/*
 * Starts the network link layer for the system control: it requests the Winsock, BSD socket and
 * local host drivers, asks the layer to detect and start them, and logs each started driver's
 * name. Stopping hands everything back to the layer.
 */
#include "base/system_netlink.h"

#include <cstdlib>

#include "base/system_control.h"
#include "netlink/link.h"

bool system_start_netlink(SYSTEM_CONTROL* control)
{
  if (link_init() != 0)
    return false;
  LINK_DRIVER_LIST* wanted = link_driver_list_create();
  if (!wanted)
    return false;
  link_driver_list_add(wanted, LINK_DRIVER_WINSOCK_WIN);
  link_driver_list_add(wanted, LINK_DRIVER_BSD_SOCKETS);
  link_driver_list_add(wanted, LINK_DRIVER_LOCAL_HOST);
  // The sets these two answer belong to the layer.
  link_detect_drivers(wanted);
  LINK_DRIVER_LIST* started = link_init_drivers(wanted);
  LINK_DRIVER_NAME* names = link_get_driver_names(started);
  // The name table ends at its first entry with a negative id; a null table logs no driver.
  for (LINK_DRIVER_NAME* n = names; n && n->id >= 0; n++)
    control->log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: netlink driver [%s] initialized", n->name);
  std::free(names);
  link_driver_list_destroy(wanted);
  control->log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: netlink initialized");
  return true;
}

void system_stop_netlink() { link_shutdown(); }
