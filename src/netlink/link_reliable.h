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

// A closed connection whose last messages (a quit, a refusal's reason) are
// unacknowledged lingers to resend them, up to two seconds. A peer that goes
// silent after drawing such a message leaves one behind, so a flood of them
// must cost little: they are serviced at most once every
// LINK_LINGER_SERVICE_MS however many calls the layer gets, and at most
// LINK_MAX_LINGERING_PER_HOST of them linger from one host (a full game's
// players behind one address) and LINK_MAX_LINGERING in all. A connection
// that closes past a bound ends the oldest one at once: it has had the most
// time to be acknowledged.
enum {
  LINK_LINGER_SERVICE_MS = 10,
  LINK_MAX_LINGERING_PER_HOST = 16,
  LINK_MAX_LINGERING = 64,
};

// Reads a section's queue sizes and resend interval into the driver's own
// copy of the settings; 0 when read, 1 when the section is missing.
int link_reliable_load_settings(LINK_DRIVER* driver, FILE* file, const char* section);
