#pragma once
#include <vector>

#include "netlink/link.h"

// What the core's files share: whether the layer runs, the scope every public
// call opens, and the start and stop of the registry and the open lists.

bool link_started();

// Opened by every public call on a channel or connection: the outermost one
// services lingering connections first, when they are due; the layer's own
// nested calls don't enter that again.
class LINK_CALL_SCOPE {
 public:
  LINK_CALL_SCOPE();
  ~LINK_CALL_SCOPE();
  LINK_CALL_SCOPE(const LINK_CALL_SCOPE&) = delete;
  LINK_CALL_SCOPE& operator=(const LINK_CALL_SCOPE&) = delete;
};

// The driver sets and the built-in drivers; at stop the started drivers exit
// and every registration goes.
void link_registry_start();
void link_registry_stop();

// The open channels and connections. Stopping closes every one still open
// (connections also drop the lingering ones). The snapshots are copies, so a
// walk over them survives a close on the way.
void link_channels_start();
void link_channels_stop();
std::vector<LINK_CHANNEL*> link_open_channels();
void link_conns_start();
void link_conns_stop();
std::vector<LINK_CONN*> link_open_conns();
