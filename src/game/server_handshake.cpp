/*
 * Takes new connections into free player slots and walks each one through handshake states 1 to 5
 * until it enters the game in state 6. Each tick, handle_connecting first hands every handshaking
 * slot's queued messages to handshake_message, then accepts new connections from each listener.
 * accept refuses a full or crowded server straight on the connection; otherwise it takes a slot
 * and sends the registration request. After that, registration, first channel, file checks, level
 * name, level loaded and two clock exchanges move p.state and the slot's SLOT_BOOK flags forward
 * one step at a time. A handshake message in a state that doesn't expect it, or a type no client
 * sends, ends the connection.
 */
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "game/info_responder.h"
#include "game/net_common.h"
#include "game/server.h"
#include "netlink/link.h"

// Newcomers: accepting a connection into a slot, then the handshake that
// takes it to the game. Each step is taken only in the state that expects it,
// so no client reaches the game without registering (and its password), its
// file checks, the level and the clock check.

namespace {
// New connections taken from one listener per tick.
constexpr int32_t ACCEPTS_PER_TICK = 16;
// The reason the client is given when a message comes out of order.
const char* const PROTOCOL_ERROR = "protocol error";
// Players behind one address (a shared connection, several clients on one
// machine) who join together; it fits the refusal's reason field.
const char* const TOO_MANY_JOINS = "too many joins from your address, try again";

// console is checked for null here, as before every other console use in this file.
void print(const char* format, const char* a)
{
  if (console)
    console->printf(format, a);
}
}  // namespace

void SERVER::handle_connecting()
{
  // Handshaking slots are served before new connections are accepted, so a connection accepted
  // this tick has its messages read from the next tick on.
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (players[i].state >= 1 && players[i].state <= 5)
      handle_handshake(i);
  }
  for (LINK_CONN* listener : listeners) {
    // The cap bounds how much work a burst of connections can cost in one tick.
    for (int32_t k = 0; k < ACCEPTS_PER_TICK; k++) {
      LINK_CONN* conn = link_accept(listener);
      if (!conn)
        break;
      accept(conn);
    }
  }
  if (info_responder)
    info_responder->tick(server_tick);
}

void SERVER::handle_handshake(int32_t slot)
{
  PLAYER_INFO& p = players[slot];
  // In state 1 the notice is queued again once CHANNEL_AGAIN_AFTER ticks have passed since
  // last_queued_tick.
  if (p.state == 1 && server_tick - p.last_queued_tick > CHANNEL_AGAIN_AFTER)
    send_message(slot, CHANNEL_AGAIN_MSG(), true);
  // The deadline counts from connect_tick, set in accept, and covers the whole handshake rather
  // than each step.
  if (server_tick - books[slot].connect_tick >= HANDSHAKE_DEADLINE) {
    disconnect(slot, "connect timeout", false);
    return;
  }
  uint8_t message[MAX_GAME_MESSAGE];
  // Reads until the queue is empty or handshake_message says the slot has left the handshake,
  // whether into the game or by disconnection.
  for (;;) {
    int32_t size = receive_packet(slot, message, sizeof message);
    if (size <= 0 || !handshake_message(slot, message, size))
      return;
  }
}

bool SERVER::handshake_message(int32_t slot, const uint8_t* data, int32_t size)
{
  PLAYER_INFO& p = players[slot];
  SLOT_BOOK& b = books[slot];
  // The state on entry, kept for the out-of-order log, since the cases below may change p.state.
  const int32_t state = p.state;
  // in_order false disconnects; decoded false only logs the message as malformed and drops it.
  // Both start true, so a case that sets neither passes.
  bool in_order = true;
  bool decoded = true;
  switch (data[0]) {
    case MSG_REGISTRATION: {
      REGISTRATION_MSG m;
      // A second registration is out of order and ends the connection.
      in_order = state == 1 && !b.registered;
      if (in_order && (decoded = decode(data, size_t(size), m)))
        handle_registration(slot, m);
      break;
    }
    // In any state other than 1 this message is ignored rather than refused.
    case MSG_FIRST_CHANNEL:
      // Only a registered client goes on to the file checks; before that the
      // channel is merely being tried, and the notice comes again.
      if (state == 1 && b.registered) {
        // The file checks start at resource 0; with no resources, send_filecheck goes straight to
        // the level name.
        p.state = 2;
        log_player(slot, LOG_LEVEL_INFO, "server: first channel message received from ID <%d>", int(slot));
        send_filecheck(slot, 0);
      }
      break;
    case MSG_CLIENT_CHANNEL: {
      CLIENT_CHANNEL_MSG m;
      in_order = state == 1 || state == 2;
      if (in_order && (decoded = decode(data, size_t(size), m))) {
        char target[LINK_ADDRESS_SIZE];
        // On failure only an error is logged: the slot stays connected and channel_target_set
        // stays false.
        if (link_address_from_peer(p.conn, m.text, target, sizeof target) == 0 &&
            link_set_target(p.channel, target) == 0) {
          b.channel_target_set = true;
          log_repeated(slot, LINE_CHANNEL_ADDRESS, LOG_LEVEL_INFO, "server: got channeladress from ID <%d>: %s",
                       int(slot), target);
        } else {
          log_repeated(slot, LINE_BAD_CHANNEL_ADDRESS, LOG_LEVEL_ERROR, "server: unusable channel address from ID <%d>",
                       int(slot));
        }
      }
      break;
    }
    case MSG_FILEACK: {
      FILEACK_MSG m;
      // Decoded before the order check because the check needs the index. A malformed answer is
      // only logged, while a well-formed one for any other index disconnects.
      if ((decoded = decode(data, size_t(size), m)) && (in_order = file_answer_expected(slot, m.index)))
        handle_file_answer(slot, MSG_FILEACK, m.index, m.crc);
      break;
    }
    case MSG_FILEFAIL: {
      FILEFAIL_MSG m;
      if ((decoded = decode(data, size_t(size), m)) && (in_order = file_answer_expected(slot, m.index)))
        handle_file_answer(slot, MSG_FILEFAIL, m.index, m.crc);
      break;
    }
    case MSG_LEVEL_LOADED:
      // Allowed only after the level name was queued, which happens after every file check has
      // passed.
      in_order = state == 2 && b.level_name_sent;
      if (in_order) {
        p.state = 5;
        SYNC_MSG sync;
        // The tick is sent for the client to echo, which gives the round trip below.
        sync.value = uint32_t(server_tick);
        send_message(slot, sync, true);
        log_player(slot, LOG_LEVEL_INFO, "server: syncing...");
        if (console)
          console->print("server: syncing...");
      }
      break;
    case MSG_SYNC_ECHO: {
      SYNC_ECHO_MSG m;
      in_order = state == 5;
      if (in_order && (decoded = decode(data, size_t(size), m))) {
        // Round trip in ticks, cut to 16 bits: a value sent at tick 1000 and echoed at 1006 gives
        // 6, and the client is told an estimated tick of 1006 + 3 = 1009.
        p.ping = uint16_t(uint32_t(server_tick) - m.value);
        GAMETIME_MSG t;
        t.estimated_tick = uint32_t(server_tick) + p.ping / 2;
        t.server_tick = uint32_t(server_tick);
        send_message(slot, t, true);
        log_repeated(slot, LINE_PING, LOG_LEVEL_INFO, "server: client[%d] ping = [%d]", int(slot), int(p.ping));
      }
      break;
    }
    case MSG_GAMETIME_ECHO: {
      GAMETIME_ECHO_MSG m;
      in_order = state == 5;
      if (!in_order || !(decoded = decode(data, size_t(size), m)))
        break;
      // The echo is read as signed. At tick 2000 with ping 6, an echo of 1994 gives 0 and 1995
      // gives -1, both accepted; 1997 gives -3 and starts another sync round.
      const int64_t off = int64_t(server_tick) - int64_t(int32_t(m.value)) - int64_t(p.ping);
      if (off > -2 && off < 2) {
        p.state = 6;
        p.ping_countdown = 1;
        send_message(slot, SYNCED_MSG(), true);
        log_player(slot, LOG_LEVEL_INFO, "server: sync successfull");
        // Replications are queued ahead of whatever player_entered and send_all_player_info send.
        send_all_replications(slot);
        if (game)
          game->player_entered(slot);
        send_all_player_info();
        return false;  // in the game: the rest waits for the game's reader
      }
      SYNC_MSG sync;
      sync.value = uint32_t(server_tick);
      send_message(slot, sync, true);
      log_repeated(slot, LINE_SYNC_AGAIN, LOG_LEVEL_INFO, "server: syncing...");
      break;
    }
    case MSG_QUIT: {
      QUIT_MSG m;
      // An undecodable quit still disconnects, with an empty reason.
      if (!decode(data, size_t(size), m))
        m.text[0] = 0;
      disconnect(slot, m.text, true);
      // Returns at once so the checks below can't act on a slot that is already gone.
      return false;
    }
    case MSG_CLIENT_EVENTS:
    case MSG_CONTROLS:
    case MSG_PING_REPLY:
    case MSG_SAY:
    case MSG_VIEW:
      // A client's game messages; a player may chat while it loads.
      break;
    // An unknown type counts as out of order and ends the connection, unlike the game messages
    // above, which are dropped.
    default:
      in_order = false;  // no client sends it
      break;
  }
  if (!decoded)
    log_repeated(slot, LINE_MALFORMED, LOG_LEVEL_ERROR, "server: malformed message %d from ID <%d> ignored",
                 int(data[0]), int(slot));
  if (!in_order) {
    log_player(slot, LOG_LEVEL_ERROR, "server: message %d from ID <%d> out of order in state %d", int(data[0]),
               int(slot), int(state));
    disconnect(slot, PROTOCOL_ERROR, false);
    return false;
  }
  // True keeps handle_handshake reading; a slot that reached state 6 or was disconnected stops the
  // loop.
  return p.state >= 1 && p.state <= 5;
}

int32_t SERVER::handshakes_from(const char* peer) const
{
  int32_t count = 0;
  for (const PLAYER_INFO& p : players) {
    // Only slots still in states 1 to 5 count, so players already in the game don't count against
    // HANDSHAKES_PER_HOST.
    if (p.state >= 1 && p.state <= 5 && link_same_host(link_get_peer(p.conn), peer))
      count++;
  }
  return count;
}

bool SERVER::file_answer_expected(int32_t slot, uint16_t index) const
{
  // file_index is -1 once the level name is sent, so a late file answer is then out of order.
  return players[slot].state == 2 && books[slot].file_index >= 0 && index == books[slot].file_index;
}

void SERVER::handle_registration(int32_t slot, const REGISTRATION_MSG& m)
{
  PLAYER_INFO& p = players[slot];
  books[slot].registered = true;
  log_player(slot, LOG_LEVEL_INFO, "server: got registration from ID <%d>", int(slot));
  set_text(p.name, m.name);
  // Clamped to 1..4: 0 becomes 1 and 9 becomes 4.
  p.netspeed = int8_t(m.netspeed < 1 ? 1 : m.netspeed > 4 ? 4 : m.netspeed);
  const char* wanted = settings ? settings->password : "";
  // Checked only when info says a password is required, comparing at most PASSWORD_SIZE
  // characters.
  if (info && info->password_required && std::strncmp(m.password, wanted, PASSWORD_SIZE) != 0) {
    // A client that sent no password is told one is required, not that it was wrong.
    const char* reason = m.password[0] ? "wrong password" : "password required";
    log_player(slot, LOG_LEVEL_INFO, "server: connection refused for %s <%d>, %s", p.name, int(slot), reason);
    // The refusal is queued, then flushed with budgeted false, so the rate limit can't hold it
    // back.
    REFUSED_MSG refused;
    set_text(refused.text, reason);
    send_message(slot, refused, true);
    // Out before the disconnection empties the queues.
    send_slot_queues(slot, false);
    disconnect(slot, reason, false);
    return;
  }
  // The slot stays in state 1 until the first channel message starts the file checks.
  send_message(slot, GRANTED_MSG(), true);
  log_player(slot, LOG_LEVEL_INFO, "server: %s <%d> connected", p.name, int(slot));
  print("<%s> connected.", p.name);
}

void SERVER::handle_file_answer(int32_t slot, uint8_t type, uint16_t index, uint32_t crc)
{
  // Only the index last sent passes file_answer_expected, so an index past the list is reported as
  // a server error.
  if (index >= resources.size()) {
    disconnect(slot, "server error", false);
    return;
  }
  const RESOURCE_ENTRY& entry = resources[index];
  char reason[MSG_TEXT_SIZE];
  // snprintf cuts a long file name to fit MSG_TEXT_SIZE.
  if (type == MSG_FILEFAIL) {
    log_player(slot, LOG_LEVEL_INFO, "server: filefail from [%d] for <%s>", int(slot), entry.name.c_str());
    std::snprintf(reason, sizeof reason, "missing file: <%s>", entry.name.c_str());
    disconnect(slot, reason, false);
    return;
  }
  log_player(slot, LOG_LEVEL_INFO, "server: fileack from [%d] for <%s>", int(slot), entry.name.c_str());
  // The client's CRC must match exactly; any other value is a version mismatch.
  if (crc != entry.crc) {
    std::snprintf(reason, sizeof reason, "version mismatch for <%s>", entry.name.c_str());
    disconnect(slot, reason, false);
    return;
  }
  // The next resource; after the last one, send_filecheck sends the level name instead.
  send_filecheck(slot, int32_t(index) + 1);
}

void SERVER::send_filecheck(int32_t slot, int32_t index)
{
  // A slot already in the game gets no more checks.
  if (players[slot].state >= 6)
    return;
  // An index outside the list ends the checks: with 3 resources, the ack for index 2 asks for
  // index 3, which sends the level name.
  if (index < 0 || size_t(index) >= resources.size()) {
    send_level_name(slot);
    return;
  }
  const RESOURCE_ENTRY& entry = resources[size_t(index)];
  FILECHECK_MSG m;
  m.index = uint16_t(index);
  set_text(m.name, entry.name.c_str());
  // file_index moves only when the check was queued; otherwise the previous index stays expected.
  if (send_message(slot, m, true))
    books[slot].file_index = index;
  if (n_debug)
    system_log_level(LOG_LEVEL_INFO, "server: sent filecheck for <%s>", entry.name.c_str());
}

void SERVER::send_level_name(int32_t slot)
{
  LEVEL_NAME_MSG m;
  set_text(m.text, settings ? settings->level_file : "");
  // -1 ends the file checks whether or not the name is queued.
  books[slot].file_index = -1;
  // level_name_sent is what lets MSG_LEVEL_LOADED through.
  if (send_message(slot, m, true))
    books[slot].level_name_sent = true;
}

bool SERVER::connection_logged(const char* peer, bool refused)
{
  // A peer may connect at will: its host's connections are logged up to a
  // burst, then one a second; a flood from many hosts spends the server's
  // budget, where refusals, which a full server gives every newcomer, have a
  // credit of their own.
  SERVER_HOSTS::HOST& host = hosts.get(peer);
  // A host over its own log credit is only counted, for hosts.sweep to report; the server-wide
  // budget is left untouched.
  if (!host.log.spend(server_tick, CONNECTION_LOG_INTERVAL, CONNECTION_LOG_BURST)) {
    host.unlogged++;
    return false;
  }
  // Refusals and admitted connections draw on separate server-wide credits.
  return refused ? log_budget.refusal(server_tick) : log_budget.connection(server_tick);
}

void SERVER::accept(LINK_CONN* conn)
{
  const char* peer = link_get_peer(conn);
  const bool remote = link_conn_driver_id(conn) != LINK_DRIVER_LOCAL_HOST;
  int32_t slot = -1;
  // Takes the lowest free slot.
  for (int32_t i = 0; i < MAX_PLAYERS && slot < 0; i++) {
    if (players[i].state == 0)
      slot = i;
  }
  // info->players includes handshaking slots, since accept increments it below.
  const bool full = slot < 0 || (info && info->players >= info->max_players);
  // A remote host gets only a few slots into the handshake at once, so one
  // machine can't hold every slot while its newcomers dawdle.
  const bool crowded = !full && remote && handshakes_from(peer) >= HANDSHAKES_PER_HOST;
  // Local connections are always logged and spend no credit.
  const bool logged = !remote || connection_logged(peer, full || crowded);
  if (logged)
    system_log_level(LOG_LEVEL_INFO, "server: got connection from: %s", peer);
  print("incoming connection from: <%s>", peer);
  // The refusal goes straight on the connection, which has no slot; like
  // everything the server sends, it is a bundle, which is what clients read.
  auto refuse = [&](const char* reason) {
    uint8_t buffer[MAX_GAME_MESSAGE];
    BYTE_WRITER out(buffer, sizeof buffer);
    REFUSED_MSG m;
    set_text(m.text, reason);
    LIST<PACKET_RECORD> queue;
    // Whether or not the record makes it into the queue, the queue is cleared and the connection
    // closed below.
    PACKET_RECORD* record = encode(out, m) ? make_record(buffer, int32_t(out.size()), true) : nullptr;
    if (record && queue.append(record)) {
      PACKET_MERGER merger(&queue, BUNDLE_SIZE);
      int32_t size = 0;
      const uint8_t* bundle = merger.merge_packets(&size);
      // Sent once; a failed send is simply left out of traffic.
      if (bundle && link_send_reliable(conn, bundle, size) == 0)
        traffic.sent += size;
      merger.free_merged();
    } else {
      delete record;
    }
    packet_queue_clear(queue);
    link_close_conn(conn);
  };
  if (full) {
    if (logged)
      system_log_level(LOG_LEVEL_INFO, "server: refused connection ( server full )");
    if (console)
      console->print("connection refused: server full!");
    refuse("server full");
    return;
  }
  if (crowded) {
    if (logged)
      system_log_level(LOG_LEVEL_INFO, "server: refused connection from %s ( too many joins from its address )", peer);
    refuse(TOO_MANY_JOINS);
    return;
  }
  // Each slot gets its own datagram channel on the connection's driver. Without one, the newcomer
  // is refused.
  LINK_CHANNEL* channel = link_open_channel(link_conn_driver_id(conn), nullptr);
  if (!channel) {
    refuse("server failed to open socket");
    return;
  }
  PLAYER_INFO& p = players[slot];
  // Reset to defaults so nothing of the slot's previous player remains in PLAYER_INFO.
  p = PLAYER_INFO();
  p.state = 1;
  p.slot = int16_t(slot);
  p.last_receive_tick = server_tick;
  p.ping_countdown = PING_INTERVAL;
  p.conn = conn;
  p.channel = channel;
  p.ship = nullptr;
  p.ship_id = -1;
  // Starts at the highest, 4, until registration sets the client's own value.
  p.netspeed = 4;
  p.local = remote ? 0 : 1;
  SLOT_BOOK& b = books[slot];
  b.connect_tick = server_tick;
  b.logged = logged;
  // A rejoining host gets back the chat credit its players left with, so reconnecting doesn't
  // refill it.
  if (remote)
    b.chat = hosts.get(peer).chat;
  // Counted now, in state 1, so the next accept's full check sees this slot.
  if (info)
    info->players++;

  // Both the request and the channel address are queued reliably.
  REGISTRATION_REQUEST_MSG request;
  request.slot = uint16_t(slot);
  request.version = PROTOCOL_VERSION;
  send_message(slot, request, true);
  SERVER_CHANNEL_MSG address;
  set_text(address.text, link_get_local_address(channel));
  send_message(slot, address, true);
  log_player(slot, LOG_LEVEL_INFO, "server: new player got ID <%d>", int(slot));
  log_player(slot, LOG_LEVEL_INFO, "server: registration request sent");
  log_player(slot, LOG_LEVEL_INFO, "server: local channel adress sent");
}
