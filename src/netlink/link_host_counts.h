#pragma once
#include <cstdint>

// How many unanswered connect requests a listener holds against each host:
// the entries still waiting for their requester, and those that gave way to
// newer requests until their lifetime ends. Fixed in size, whatever a flood
// of forged sources sends: when full it refuses to count one more rather
// than forget a host early. Inside the reliable layer only.
namespace reliable {

struct HOST_COUNTS;

// Null when memory fails.
HOST_COUNTS* host_counts_create();
void host_counts_destroy(HOST_COUNTS* counts);
// The entries counted against the host of an address text.
int host_count(const HOST_COUNTS* counts, const char* address);
// One more waiting entry; false, and nothing counted, when full.
bool host_count_add(HOST_COUNTS* counts, const char* address);
// A waiting entry that is done: its requester answered, or its lifetime
// ended.
void host_count_remove(HOST_COUNTS* counts, const char* address);
// A waiting entry gives way: it goes on counting until created + lifetime.
// False when no more can be kept; the entry must keep its place then.
bool host_count_keep(HOST_COUNTS* counts, const char* address, uint32_t created);
// Ends the counts of kept entries whose lifetime has ended by now.
void host_counts_expire(HOST_COUNTS* counts, uint32_t now, uint32_t lifetime);

}  // namespace reliable
