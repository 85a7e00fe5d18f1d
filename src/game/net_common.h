#pragma once
#include <cstdint>

#include "base/list.h"
#include "object/packet_merger.h"

struct LINK_CHANNEL;
struct LINK_CONN;

// What the server's slots and the client share in reading their peer.

// Whether a datagram from sender belongs to the peer of conn. Once the
// channel's target is set only the driver's own comparison with the target
// counts; before that, only the connection's host may send, since the first
// datagram can overtake the message that names its sender (in-process, where
// every sender is this process, anything is taken).
bool channel_accepts(LINK_CHANNEL* channel, bool target_set, LINK_CONN* conn, const char* sender);

// Every record's delay falls by one tick.
void count_down_delays(LIST<PACKET_RECORD>& queue);
// Copies the oldest ready record (delay below 1), at most max bytes, into
// buffer and frees it; 0 when none is ready.
int32_t take_ready_message(LIST<PACKET_RECORD>& queue, uint8_t* buffer, int32_t max);
// A new record holding a copy of the bytes; null without memory.
PACKET_RECORD* make_record(const uint8_t* data, int32_t size, bool reliable);
