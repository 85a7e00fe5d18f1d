#pragma once
#include <cstdint>

#include "base/list.h"
#include "game/protocol.h"

// The join form's server list, filled by the server browser's search.

// One row: a server as the master server listed it or as it answered.
struct SERVER_ENTRY {
  uint8_t address[4];
  uint16_t port;
  // All zero until the server answers; a max_players of 0 is a server that
  // hasn't.
  SERVER_INFO info;
  char text[256];  // the row's address text, host:port
};

// Owns its rows, which stay until the next search; lives for the program's run.
extern LIST<SERVER_ENTRY> menu_serverlist;

// Frees every row.
void menu_clear_serverlist();
// Rebuilds the server list (blocking); false when the master server's
// connection failed outright. An empty result is one row named "no servers
// found" with an empty text.
bool menu_getserverlist(bool lan, bool internet);
// The list box's getter: the row's server name.
const char* menu_serverlist_item(int32_t index, int32_t* count);
