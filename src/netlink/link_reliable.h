#pragma once
#include "netlink/link.h"

// Reliable connections over a driver's datagram channels, and looks into
// them for tests and diagnostics.

// The connection's own channel; null for a conn without reliable state.
LINK_CHANNEL* link_reliable_channel(LINK_CONN* conn);
// Requesters a listener has answered but not yet heard from on their channel.
int link_reliable_pending_count(LINK_CONN* listener);
// Closed connections still delivering their last messages.
int link_reliable_lingering_count();

// Reads a section's queue sizes and resend interval into the driver's own
// copy of the settings; 0 when read, 1 when the section is missing.
int link_reliable_load_settings(LINK_DRIVER* driver, FILE* file, const char* section);
