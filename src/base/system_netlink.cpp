#include "base/system_netlink.h"

#include "base/system_control.h"

// The link layer joins the build later; until then nothing is started and no
// driver is reported.
bool system_start_netlink(SYSTEM_CONTROL*) { return true; }

void system_stop_netlink() {}
