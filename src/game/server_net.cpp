#include <cstring>

#include "base/log_limiter.h"
#include "base/system_control.h"
#include "game/game_settings.h"
#include "game/net_common.h"
#include "game/server.h"
#include "netlink/link.h"

// What the server reads from its players and sends them: bounded reads into
// each slot's incoming queue, and the outgoing queues in bundles.

namespace {
// Where every slot's reads land; the server runs on one thread.
uint8_t receive_buffer[SERVER::RECEIVE_BUFFER];

// Moves the position of a queued record after count records left the front.
void advance_position(int32_t* position, int32_t count)
{
  if (*position < 0)
    return;
  *position -= count;
  if (*position < 0)
    *position = -1;
}
}  // namespace

void SERVER::poll_packets()
{
  for (int32_t i = 0; i < MAX_PLAYERS; i++)
    count_down_delays(books[i].incoming);
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (players[i].state != 0)
      poll_slot(i, receive_buffer);
  }
  drop_misbehaving_slots();
}

void SERVER::poll_slot(int32_t slot, uint8_t* buffer)
{
  static LOG_LIMITER memory_limit;
  PLAYER_INFO& p = players[slot];
  SLOT_BOOK& b = books[slot];
  // A full queue leaves reliable messages waiting in the connection, whose
  // window then holds the peer back.
  for (int32_t i = 0; p.conn && i < RELIABLE_READS_PER_TICK && b.incoming.get_count() < INCOMING_LIMIT; i++) {
    if (link_query_reliable(p.conn) <= 0)
      break;
    int n = link_receive_reliable(p.conn, buffer, RECEIVE_BUFFER);
    if (n < 0) {
      link_skip_reliable(p.conn);
      log_player(slot, LOG_LEVEL_ERROR, "SERVER: reliable message over %d bytes from <%d> skipped",
                 int(RECEIVE_BUFFER), int(slot));
      b.protocol_error = true;
      return;
    }
    if (n == 0)
      break;
    traffic.received += n;
    p.last_receive_tick = server_tick;
    if (n > int(MAX_GAME_MESSAGE)) {
      log_player(slot, LOG_LEVEL_ERROR, "SERVER: message of %d bytes from <%d> dropped", n, int(slot));
      b.protocol_error = true;
      return;
    }
    PACKET_RECORD* record = make_record(buffer, n, true);
    if (!record || !b.incoming.append(record)) {
      delete record;
      memory_limit.log(LOG_LEVEL_ERROR, "SERVER:poll_packets: out of memory");
      return;
    }
  }
  for (int32_t i = 0; p.channel && i < DATAGRAM_READS_PER_TICK; i++) {
    if (link_query(p.channel) <= 0)
      break;
    char sender[LINK_ADDRESS_SIZE];
    sender[0] = 0;
    int n = link_receive(p.channel, buffer, RECEIVE_BUFFER, sender);
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    if (n <= 0 || !channel_accepts(p.channel, b.channel_target_set, p.conn, sender))
      continue;
    traffic.received += n;
    p.last_receive_tick = server_tick;
    if (n > int(MAX_GAME_MESSAGE)) {
      log_player(slot, LOG_LEVEL_ERROR, "SERVER: datagram of %d bytes from <%d> dropped", n, int(slot));
      b.protocol_error = true;
      return;
    }
    if (b.incoming.get_count() >= INCOMING_LIMIT) {
      b.dropped_datagrams++;
      continue;
    }
    PACKET_RECORD* record = make_record(buffer, n, false);
    if (!record || !b.incoming.append(record)) {
      delete record;
      memory_limit.log(LOG_LEVEL_ERROR, "SERVER:poll_packets: out of memory");
      return;
    }
  }
}

int32_t SERVER::receive_packet(int32_t slot, uint8_t* buffer, int32_t max)
{
  return take_ready_message(books[slot].incoming, buffer, max);
}

void SERVER::send_queued()
{
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (players[i].state != 0)
      send_slot_queues(i, true);
  }
}

void SERVER::send_slot_queues(int32_t slot, bool budgeted)
{
  static LOG_LIMITER refused_limit;
  PLAYER_INFO& p = players[slot];
  SLOT_BOOK& b = books[slot];
  const int64_t max_rate = settings ? int64_t(settings->max_rate) : 0;
  const bool limited = budgeted && !p.local && max_rate != 0;

  if (p.conn) {
    const int32_t carried = p.conn->driver ? p.conn->driver->max_datagram - 4 : 0;
    while (b.reliable.get_count() > 0) {
      if (limited && p.bytes_sent >= max_rate)
        break;
      const int32_t before = b.reliable.get_count();
      PACKET_MERGER merger(&b.reliable, BUNDLE_SIZE);
      int32_t size = 0;
      const uint8_t* bundle = merger.merge_packets(&size);
      if (!bundle)
        break;
      const int32_t taken = before - b.reliable.get_count();
      if (size > carried) {
        // Resending it would refuse it again every tick and hold up
        // everything queued behind it.
        refused_limit.log(LOG_LEVEL_ERROR, "SERVER: bundle of %d bytes for <%d> dropped: the connection carries %d",
                          int(size), int(slot), int(carried));
        merger.free_merged();
        advance_position(&b.rate_limit_position, taken);
        continue;
      }
      if (link_send_reliable(p.conn, bundle, size) != 0) {
        merger.restore_merged();  // the window is full: next tick
        break;
      }
      traffic.sent += size;
      p.bytes_sent += size;
      merger.free_merged();
      advance_position(&b.rate_limit_position, taken);
    }
  }

  if (p.channel) {
    while (b.unreliable.get_count() > 0) {
      PACKET_MERGER merger(&b.unreliable, BUNDLE_SIZE);
      int32_t size = 0;
      const uint8_t* bundle = merger.merge_packets(&size);
      if (!bundle)
        break;
      if (!(limited && p.bytes_sent > max_rate) && link_send(p.channel, bundle, size) != 0) {
        // A datagram is as good as lost once refused; kept, it would come
        // back every tick.
        refused_limit.log(LOG_LEVEL_ERROR, "SERVER: datagram of %d bytes for <%d> refused and dropped", int(size),
                          int(slot));
        merger.free_merged();
        break;
      }
      if (limited && p.bytes_sent >= max_rate) {
        queue_rate_limit(slot);
      } else {
        traffic.sent += size;
        p.bytes_sent += size;
      }
      merger.free_merged();
    }
  }
}

void SERVER::new_rate_period()
{
  // Every slot with a connection, those in the handshake too: a newcomer
  // whose count stayed spent would never get another message.
  for (PLAYER_INFO& p : players)
    p.bytes_sent = 0;
}

void SERVER::queue_rate_limit(int32_t slot)
{
  SLOT_BOOK& b = books[slot];
  if (b.rate_limit_position >= 0)
    return;
  const int32_t position = b.reliable.get_count();
  if (send_message(slot, RATE_LIMIT_MSG(), true))
    b.rate_limit_position = position;
}

void SERVER::drop_misbehaving_slots()
{
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (players[i].state == 0)
      continue;
    if (books[i].protocol_error)
      disconnect(i, "protocol error", false);
    else if (books[i].reliable.get_count() > RELIABLE_BACKLOG_LIMIT)
      disconnect(i, "overflow", false);
  }
}
