/*
 * Reads what the server sent, a bounded number of reads per tick. Each tick poll reads reliable
 * messages from the connection, then datagrams from the channel, into one shared buffer.
 * take_bundle splits each read into records on the received list, and next_message hands the ready
 * ones out. A reliable bundle that would overflow RECEIVED_LIMIT disconnects the client; an
 * overflowing datagram is only counted as dropped.
 */
#include <algorithm>
#include <cstring>

#include "base/log_limiter.h"
#include "base/system_control.h"
#include "game/client.h"
#include "game/net_common.h"
#include "netlink/link.h"

// What the client reads from its server: bundles split into the received
// list, a bounded number a tick, from the server's addresses only.

namespace {
// Shared by both loops in poll; each read overwrites it.
uint8_t receive_buffer[CLIENT::RECEIVE_BUFFER];
}  // namespace

void CLIENT::poll()
{
  static LOG_LIMITER oversized_limit;
  // Delays are counted down before new bundles are added.
  count_down_delays(received);
  bool any = false;
  // Stops early once the received list is full, leaving the remaining reliable data in the link
  // for a later tick.
  for (int32_t i = 0; own.conn && i < RELIABLE_READS_PER_TICK && received.get_count() < RECEIVED_LIMIT; i++) {
    if (link_query_reliable(own.conn) <= 0)
      break;
    int n = link_receive_reliable(own.conn, receive_buffer, RECEIVE_BUFFER);
    // A negative count means the message is larger than the buffer; it is skipped so the next one
    // can be read.
    if (n < 0) {
      link_skip_reliable(own.conn);
      oversized_limit.log(LOG_LEVEL_ERROR, "client: reliable message over %d bytes skipped", int(RECEIVE_BUFFER));
      continue;
    }
    if (n == 0)
      break;
    traffic.received += n;
    any = true;
    if (!take_bundle(receive_buffer, n, true)) {
      // What the server sent reliably can't be dropped without losing the
      // game's state; a server that sends more than we may hold is broken.
      disconnect("protocol error");
      return;
    }
  }
  for (int32_t i = 0; own.channel && i < DATAGRAM_READS_PER_TICK; i++) {
    if (link_query(own.channel) <= 0)
      break;
    char sender[LINK_ADDRESS_SIZE];
    sender[0] = 0;
    int n = link_receive(own.channel, receive_buffer, RECEIVE_BUFFER, sender);
    // Terminated whatever the link wrote.
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    // Empty reads and datagrams the channel doesn't accept are dropped before they are counted.
    if (n <= 0 || !channel_accepts(own.channel, channel_target_set, own.conn, sender))
      continue;
    traffic.received += n;
    any = true;
    if (!take_bundle(receive_buffer, n, false))
      dropped_datagrams++;
  }
  // Any accepted data resets both silence timers.
  if (any) {
    own.last_receive_tick = client_tick;
    last_data_tick = client_tick;
  }
}

// Returns false only when the whole bundle would push the received list past RECEIVED_LIMIT. In
// that case nothing from it is appended.
bool CLIENT::take_bundle(const uint8_t* data, int32_t size, bool reliable)
{
  static LOG_LIMITER oversized_limit;
  LIST<PACKET_RECORD> split;
  PACKET_MERGER splitter(data, size, &split);
  splitter.unmerge_packets(0, reliable ? 1 : 0);
  if (received.get_count() + split.get_count() > RECEIVED_LIMIT) {
    packet_queue_clear(split);
    return false;
  }
  for (LIST_NODE<PACKET_RECORD>* n = split.first(); n; n = n->next) {
    PACKET_RECORD* record = n->get_data();
    // Oversized records are deleted one by one, and the rest of the bundle is kept.
    if (record->size() > int32_t(MAX_GAME_MESSAGE)) {
      oversized_limit.log(LOG_LEVEL_ERROR, "client: message of %d bytes dropped", int(record->size()));
      delete record;
    } else if (!received.append(record)) {
      delete record;
    }
  }
  // Clears only the temporary list's nodes; the appended records now belong to the received list.
  split.clear();
  return true;
}

int32_t CLIENT::next_message(uint8_t* buffer, int32_t max) { return take_ready_message(received, buffer, max); }
