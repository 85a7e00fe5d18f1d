#pragma once
#include <cstdint>

// Settings read by several libraries, registered with the console by the main
// module's start-up.

// Pixels the editor's view scrolls per step.
extern int16_t e_scrollspeed;
// Debug output of the session, its client and server, the objects and the tile
// engine.
extern uint8_t g_debug;
extern uint8_t g_showcoll;
extern uint8_t n_debug;
extern uint8_t n_traffic;
extern uint8_t o_debug;
