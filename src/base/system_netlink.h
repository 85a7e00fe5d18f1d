#pragma once

class SYSTEM_CONTROL;

// The network link layer's part of the system's start-up and shutdown: start
// the layer, detect and start the drivers the game uses and log each one.
// Returns false when the layer itself can't start (fatal for the caller).
bool system_start_netlink(SYSTEM_CONTROL* control);
void system_stop_netlink();
