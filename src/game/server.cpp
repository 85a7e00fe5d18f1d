/*
 * Runs the game's server side. It keeps up to MAX_PLAYERS slots, each a PLAYER_INFO in players and
 * a SLOT_BOOK in books holding queues, limiters and handshake state, fed from the listeners that
 * start opens. Setup goes set_map, then set_obj_handler (which refuses without a map), then
 * set_info, then start, which takes its port and advertising choice from the settings. Each tick
 * reads packets, advances clients and objects, queues replication and player info, and only then
 * flushes every slot's queues with send_queued. Sends made elsewhere are only appended to a queue.
 * disconnect returns a slot to its empty state, so the next player starts from nothing.
 */
#include "game/server.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>

#include "base/console.h"
#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/file_crc.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "game/info_responder.h"
#include "game/master_advertiser.h"
#include "game/net_common.h"
#include "netlink/link.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"

namespace {
// The longest file name a MSG_FILECHECK carries.
constexpr size_t RESOURCE_NAME_MAX = MSG_TEXT_SIZE - 1;
}  // namespace

SERVER::SERVER(uint32_t listener_bits, GAME* session) : listener_bits(listener_bits), game(session)
{
  // A slot's index is stored in its PLAYER_INFO, and disconnect's reset keeps it there.
  for (int32_t i = 0; i < MAX_PLAYERS; i++)
    players[i].slot = int16_t(i);
}

SERVER::~SERVER()
{
  // Queued output is flushed before stop, which disconnects every occupied slot. Only then are the
  // slots' queues and the resource list freed.
  send_queued();
  stop();
  for (int32_t i = 0; i < MAX_PLAYERS; i++)
    clear_queues(i);
  free_resource_list();
}

void SERVER::set_map(BRISKEL* engine) { tiles = engine; }

void SERVER::set_obj_handler(OBJ_HANDLER* handler)
{
  if (!tiles)
    fatal_error("SERVER: set_obj_handler: set map first");
  obj_handler = handler;
}

void SERVER::set_info(SERVER_INFO* server_info, GAME_SETTINGS* session_settings)
{
  info = server_info;
  settings = session_settings;
}

void SERVER::build_resource_list(const char* folder, const char* name)
{
  char path[512];
  // A missing file, or anything but a regular file, is skipped without a log.
  if (!folder || !name || !data_path(path, sizeof path, folder, name))
    return;
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
    return;
  const std::string resource = std::string(folder) + "/" + name;
  RESOURCE_ENTRY entry;
  // Stored as folder/name, cut to RESOURCE_NAME_MAX (159) characters so it fits a MSG_FILECHECK
  // text. index is the entry's place in the list, so the first file found is 0.
  entry.name = resource.substr(0, RESOURCE_NAME_MAX);
  entry.crc = file_crc32(path);
  entry.index = int16_t(resources.size());
  resources.push_back(entry);
}

void SERVER::free_resource_list() { resources.clear(); }

bool SERVER::start()
{
  if (run_state == RUN_RUNNING)
    return false;
  // Every listener is opened before any member changes. A failure closes what was already opened
  // and returns false, leaving the server as it was.
  std::vector<LINK_CONN*> opened;
  std::vector<LINK_CHANNEL*> opened_channels;
  bool ok = true;
  if (!(listener_bits & NO_LOCAL_LISTENER)) {
    LINK_CONN* conn = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
    if (conn)
      opened.push_back(conn);
    if (!conn || link_listen(conn) != 0) {
      system_log_level(LOG_LEVEL_ERROR, "SERVER: unable to create local listening connection");
      ok = false;
    }
  }
  // The connection listens on game_port and the datagram channel on the next port: game_port 4000
  // gives "+:4000" and "+:4001". Without settings, the ports are 0 and 1.
  const int32_t port = settings ? int32_t(settings->game_port) : 0;
  if (ok && !(listener_bits & NO_NETWORK_LISTENER)) {
    char binding[32];
    std::snprintf(binding, sizeof binding, "+:%d", int(port));
    LINK_CONN* conn = link_open_conn(LINK_DRIVER_WINSOCK_WIN, binding);
    if (conn)
      opened.push_back(conn);
    if (!conn || link_listen(conn) != 0) {
      system_log_level(LOG_LEVEL_ERROR, "SERVER: unable to create socket listening connection");
      ok = false;
    }
  }
  if (ok && !(listener_bits & NO_NETWORK_LISTENER)) {
    char binding[32];
    std::snprintf(binding, sizeof binding, "+:%d", int(port + 1));
    LINK_CHANNEL* channel = link_open_channel(LINK_DRIVER_WINSOCK_WIN, binding);
    if (channel) {
      opened_channels.push_back(channel);
    } else {
      system_log_level(LOG_LEVEL_ERROR, "SERVER: unable to create socket listening channel");
      ok = false;
    }
  }
  if (!ok) {
    for (LINK_CONN* conn : opened)
      link_close_conn(conn);
    for (LINK_CHANNEL* channel : opened_channels)
      link_close_channel(channel);
    return false;
  }
  listeners = opened;
  channels = opened_channels;
  run_state = RUN_RUNNING;
  server_tick = 0;
  // Their credits are kept in ticks, which start again.
  hosts.clear();
  log_budget.clear();
  // The info responder answers on the first channel, which exists only when the network listener
  // was opened.
  if (!(listener_bits & NO_NETWORK_LISTENER))
    info_responder = std::make_unique<INFO_RESPONDER>(channels.front(), info);
  start_advertising();
  return true;
}

void SERVER::start_advertising()
{
  if (!settings)
    return;
  const bool single_player = (listener_bits & NO_NETWORK_LISTENER) != 0;
  // Read only for a session that advertises: Allegro's configuration isn't
  // there for a server without the system base (tests, tools).
  char master[LINK_ADDRESS_SIZE] = "";
  if (settings->advertise && !single_player)
    read_master_address(master, sizeof master);
  // An advertiser is made whenever settings exist. Without advertising, or in single player, it
  // gets an empty master address.
  advertiser = std::make_unique<MASTER_ADVERTISER>(master, *settings, single_player);
}

void SERVER::close_listeners()
{
  for (LINK_CONN* conn : listeners)
    link_close_conn(conn);
  listeners.clear();
  for (LINK_CHANNEL* channel : channels)
    link_close_channel(channel);
  channels.clear();
}

bool SERVER::stop()
{
  if (run_state != RUN_RUNNING)
    return false;
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (players[i].state == 0)
      continue;
    // The server stops once, whatever its players did: the log tells of
    // every one of them leaving.
    books[i].logged = true;
    disconnect(i, "server down", false);
  }
  // What the log left out up to here is told before it starts afresh.
  report_unlogged();
  // The responder and the advertiser are dropped before the channels they may use are closed.
  info_responder.reset();
  advertiser.reset();
  close_listeners();
  run_state = RUN_STOPPED;
  return true;
}

void SERVER::tick()
{
  // server_tick counts from 1 after start, so the steps run every 50th tick first happen on tick
  // 50.
  server_tick++;
  poll_packets();
  if (obj_handler)
    obj_handler->clear_new_objects();
  handle_clients();
  if (server_tick % 50 == 0)
    new_rate_period();
  if (obj_handler)
    obj_handler->update();
  handle_connecting();
  send_new_replications();
  replicate();
  send_player_info(false);
  // The flush comes after everything this tick queued, so replication and player info leave in the
  // same tick. drop_misbehaving_slots runs after it, once this tick's output has been handed to
  // send_queued.
  send_queued();
  drop_misbehaving_slots();
  if (advertiser)
    advertiser->tick(server_tick);
  if (server_tick % 50 == 0) {
    traffic.sample();
    report_unlogged();
  }
}

void SERVER::report_unlogged()
{
  log_budget.add_unlogged_connections(hosts.sweep(server_tick, HOSTS_NAMED_PER_SECOND));
  log_budget.report();
}

void SERVER::log_player(int32_t slot, int level, const char* format, ...)
{
  // Nothing is written for a slot whose book isn't marked logged, nor when system_control is
  // missing.
  if (!books[slot].logged || !system_control)
    return;
  va_list args;
  va_start(args, format);
  system_control->vlog_level(level, format, args);
  va_end(args);
}

void SERVER::log_repeated(int32_t slot, REPEATED_LINE line, int level, const char* format, ...)
{
  SLOT_BOOK& b = books[slot];
  if (!b.logged)
    return;
  LOG_LIMITER& limit = b.repeated[line];
  // A dozen players each within its own limit still add up: what strangers
  // repeat shares one budget, which counts what it keeps out. A line's first
  // time is a step of the player's own, paid for with its connection.
  if (!players[slot].local && limit.started() && limit.due() && !log_budget.repeated_line(server_tick)) {
    limit.skip();
    return;
  }
  va_list args;
  va_start(args, format);
  limit.vlog(level, format, args);
  va_end(args);
}

bool SERVER::send_to_client(int32_t slot, const void* data, int32_t size, bool reliable)
{
  if (!valid_slot(slot)) {
    system_log_level(LOG_LEVEL_ERROR, "SERVER:send_to_client: invalid client: %d", int(slot));
    return false;
  }
  PLAYER_INFO& p = players[slot];
  if (p.state == 0) {
    system_log_level(LOG_LEVEL_ERROR, "SERVER:send_to_client: client doesn't exist: %d", int(slot));
    return false;
  }
  // A reliable message needs the slot's connection, and an unreliable one needs its datagram
  // channel. An empty or null message is refused without a log.
  if ((reliable && !p.conn) || (!reliable && !p.channel) || !data || size <= 0)
    return false;
  // The bytes are copied into the record, so the caller may reuse its buffer at once. Nothing
  // leaves until send_queued.
  PACKET_RECORD* record = make_record(static_cast<const uint8_t*>(data), size, reliable);
  if (!record)
    return false;
  LIST<PACKET_RECORD>& queue = reliable ? books[slot].reliable : books[slot].unreliable;
  if (!queue.append(record)) {
    delete record;
    return false;
  }
  p.last_queued_tick = server_tick;
  return true;
}

bool SERVER::send_to_all(const void* data, int32_t size, bool reliable)
{
  // Returns false when nobody is in game, or at the first failed queue; in that case, players
  // earlier in the loop already hold the message.
  bool tried = false;
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (!in_game(i))
      continue;
    tried = true;
    if (!send_to_client(i, data, size, reliable))
      return false;
  }
  return tried;
}

void SERVER::broadcast_message(const char* text, int32_t team, int32_t backlog_cap)
{
  TEXT_SHOW_MSG m;
  set_text(m.text, text);
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    // team -1 reaches every team. A player whose reliable queue has reached backlog_cap misses
    // this text: with a cap of 8, a slot already holding 8 queued reliable messages is skipped
    // rather than queued further.
    if (in_game(i) && (team == -1 || players[i].team == team) && books[i].reliable.get_count() < backlog_cap)
      send_message(i, m, true);
  }
}

void SERVER::assign_ship(int32_t slot, GAME_OBJECT* ship)
{
  if (!valid_slot(slot) || !in_game(slot) || !ship)
    return;
  SHIP_MSG m;
  m.ship_id = ship->get_id();
  // The client hears of its ship before the slot records it. The owner pointer to this slot's
  // PLAYER_INFO is what object_destroyed matches.
  send_message(slot, m, true);
  players[slot].ship = ship;
  players[slot].ship_id = ship->get_id();
  ship->set_owner(&players[slot]);
}

void SERVER::object_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker)
{
  if (!object)
    return;
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    // Owners are matched by the address of each slot's PLAYER_INFO, so only the player whose ship
    // this was loses it.
    if (object->get_owner() != &players[i] || !in_game(i))
      continue;
    if (game)
      game->player_killed(i, attacker ? attacker->get_id() : -1);
    players[i].ship = nullptr;
    players[i].ship_id = -1;
    send_message(i, SHIP_LOST_MSG(), true);
  }
  GAME_OBJECT* creator = attacker ? attacker->get_creator() : nullptr;
  // Scoring needs an attacker with a creator, and a destroyed object whose class is in the ship
  // group. The player owning that creator scores.
  if (!creator || !object->get_class() || object->get_class()->get_group() != four_cc('S', 'H', 'I', 'P'))
    return;
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (creator->get_owner() == &players[i] && in_game(i) && game)
      game->player_scored(i, object->get_id());
  }
}

void SERVER::disconnect(int32_t slot, const char* reason, bool quiet)
{
  if (!valid_slot(slot) || players[slot].state == 0)
    return;
  if (!reason)
    reason = "";
  PLAYER_INFO& p = players[slot];
  // The game hears of the departure first, while the slot still holds its data.
  if (game)
    game->player_left(slot);
  p.ship = nullptr;
  // Output already queued is dropped, so the reason is the next thing the player gets.
  clear_queues(slot);
  if (!quiet && p.conn) {
    DISCONNECT_MSG m;
    set_text(m.text, reason);
    send_message(slot, m, true);
    send_slot_queues(slot, false);
    if (books[slot].reliable.get_count() > 0) {
      // The connection's window is full of what the player hasn't
      // acknowledged: the reason goes ahead of it as a datagram as well.
      send_message(slot, m, false);
      send_slot_queues(slot, false);
    }
  }
  // Cleared again so nothing of this slot outlives it, whether or not the reason went out.
  clear_queues(slot);
  SLOT_BOOK& book = books[slot];
  // Only network hosts are covered. A slot that spent chat credit leaves it with the host's record
  // through keep_less; a full credit adds nothing.
  if (p.conn && link_conn_driver_id(p.conn) != LINK_DRIVER_LOCAL_HOST && !book.chat.full(server_tick))
    hosts.get(link_get_peer(p.conn)).chat.keep_less(book.chat, server_tick);
  if (p.conn)
    link_close_conn(p.conn);
  if (p.channel)
    link_close_channel(p.channel);
  // The count never goes below 0.
  if (info && info->players > 0)
    info->players--;
  // The slot's limiters go with it: what they held back is told here.
  uint32_t dropped = 0;
  for (const LOG_LIMITER& limit : book.repeated)
    dropped += limit.get_dropped();
  char note[48] = "";
  if (dropped > 0)
    std::snprintf(note, sizeof note, " (%u repeated lines dropped)", unsigned(dropped));
  // Logged before the reset below, while p.name still holds the player's name.
  log_player(slot, 0, "server: %s <%d> disconnected - reason: '%s'%s", p.name, int(slot), reason, note);
  if (console)
    console->printf("<%s> disconnected. (%s)", p.name, reason);
  // A free slot names no ship: clients take ID 0 for a real object.
  p = PLAYER_INFO();
  // The slot index and the no-ship ID -1 are restored after the reset.
  p.slot = int16_t(slot);
  p.ship_id = -1;
  // Each handshake, rate and logging field of the book goes back to its fresh value for the next
  // player.
  book.registered = false;
  book.file_index = -1;
  book.level_name_sent = false;
  book.channel_target_set = false;
  book.rate_limit_position = -1;
  book.dropped_datagrams = 0;
  book.chat = CREDIT();
  book.chat_warned = false;
  book.protocol_error = false;
  book.logged = false;
  for (LOG_LIMITER& limit : book.repeated)
    limit = LOG_LIMITER();
}

void SERVER::clear_queues(int32_t slot)
{
  packet_queue_clear(books[slot].incoming);
  packet_queue_clear(books[slot].reliable);
  packet_queue_clear(books[slot].unreliable);
  // A cleared queue has nothing for rate_limit_position to mark, so it returns to -1 as well.
  books[slot].rate_limit_position = -1;
}

// -1 means set_info was never given a SERVER_INFO.
int32_t SERVER::get_player_count() const { return info ? int32_t(info->players) : -1; }

SERVER::QUEUE_SIZES SERVER::get_queue_sizes(int32_t slot) const
{
  // An invalid slot reads as three empty queues rather than failing.
  if (!valid_slot(slot))
    return QUEUE_SIZES{0, 0, 0};
  const SLOT_BOOK& b = books[slot];
  return QUEUE_SIZES{b.incoming.get_count(), b.reliable.get_count(), b.unreliable.get_count()};
}

int32_t SERVER::get_dropped_datagrams(int32_t slot) const
{
  // An invalid slot reads as 0 dropped datagrams.
  return valid_slot(slot) ? books[slot].dropped_datagrams : 0;
}
