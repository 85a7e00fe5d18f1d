/*
 * Runs the game side for each player in state 6 or 7. Each tick, handle_clients checks the
 * player's silence and reads up to MESSAGES_PER_TICK messages: quit, ship events, controls, ping
 * replies, chat and view. It then sends pings and keepalives, and once a second may lower the
 * player's netspeed. replicate first sends each networked object's removal, per-player replicated
 * data and events, then each player's physics updates, paced by netspeed and distance.
 * send_player_info compares each slot's PLAYER_INFO with what its SLOT_BOOK last recorded and
 * sends only slots that changed, unless forced.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "game/server.h"
#include "object/game_object.h"
#include "object/net_numbers.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/clock.h"

// The players in the game: their messages and controls, and what the server
// tells them of the objects and of each other.

namespace {
// The distance between two points, from 64-bit squares: a peer's position
// can be anywhere in 32 bits. Each axis is cut to 2^31 first, which is far
// beyond any map, so the sum can't overflow either.
int32_t distance(int64_t dx, int64_t dy)
{
  // Each axis is at most 2^31, so each square is at most 2^62 and their sum fits in 64 bits.
  const int64_t cut = int64_t(1) << 31;
  uint64_t ax = uint64_t(dx < 0 ? std::min(-dx, cut) : std::min(dx, cut));
  uint64_t ay = uint64_t(dy < 0 ? std::min(-dy, cut) : std::min(dy, cut));
  uint64_t squared = ax * ax + ay * ay;
  // A double root can be off by one for large squares, so the two loops settle on the exact floor
  // root; dx=3, dy=4 gives 25 and then 5, and dx=dy=1 gives 2 and then 1.
  uint64_t root = uint64_t(std::sqrt(double(squared)));
  while (root > 0 && root * root > squared)
    root--;
  while ((root + 1) * (root + 1) <= squared)
    root++;
  // The largest root, about 3.04e9, is beyond int32, hence the clamp.
  return int32_t(std::min<uint64_t>(root, INT32_MAX));
}

// Netspeed 1, and any value outside 2..4, is named LAN.
const char* netspeed_name(int32_t speed)
{
  switch (speed) {
    case 2:
      return "DSL_CABLE";
    case 3:
      return "ISDN";
    case 4:
      return "MODEM";
    default:
      return "LAN";
  }
}

// Server ticks between corrections of one ship, by the player's netspeed.
int32_t correction_interval(int32_t netspeed)
{
  // Indexed by netspeed 1..4, with 4 ticks for any other value; netspeed 3 allows a correction
  // only once more than 3 ticks have passed.
  static const int32_t table[] = {0, 0, 1, 3, 4};
  return netspeed >= 1 && netspeed <= 4 ? table[netspeed] : 4;
}

// Server ticks between physics updates of one object, by netspeed.
int32_t update_interval(int32_t netspeed)
{
  // Netspeed 4 updates an object every 10 ticks; values outside 1..4 fall back to 2.
  static const int32_t table[] = {2, 1, 2, 4, 10};
  return netspeed >= 1 && netspeed <= 4 ? table[netspeed] : 2;
}
}  // namespace

void SERVER::handle_clients()
{
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (in_game(i))
      handle_client(i);
  }
}

void SERVER::handle_client(int32_t slot)
{
  PLAYER_INFO& p = players[slot];
  // GAME_SILENCE is 800 ticks, 16 seconds at 50 ticks a second; the check comes before reading, so
  // a timed-out slot reads nothing more.
  const int32_t silence = server_tick - p.last_receive_tick;
  if (silence > GAME_SILENCE) {
    char reason[64];
    std::snprintf(reason, sizeof reason, "timeout after [%d] ticks", int(silence));
    disconnect(slot, reason, false);
    return;
  }
  uint8_t data[MAX_GAME_MESSAGE];
  // At most 6 messages a tick; the rest wait in the slot's incoming queue for later ticks.
  for (int32_t k = 0; k < MESSAGES_PER_TICK; k++) {
    const int32_t size = receive_packet(slot, data, sizeof data);
    if (size <= 0)
      break;
    if (n_debug)
      system_log_level(LOG_LEVEL_INFO, "server: incoming packet[%d] (%d bytes)", int(data[0]), int(size));
    bool decoded = true;
    switch (data[0]) {
      case MSG_QUIT: {
        QUIT_MSG m;
        // An undecodable quit still ends the slot, with an empty reason.
        if (!decode(data, size_t(size), m))
          m.text[0] = 0;
        // Quiet, because the client left on its own; the return is needed because disconnect
        // zeroes the slot.
        disconnect(slot, m.text, true);
        return;
      }
      case MSG_CLIENT_EVENTS: {
        CLIENT_EVENTS_MSG m;
        // Events for any object other than the player's current ship are ignored without a log
        // line, since decoded stays true.
        if ((decoded = decode(data, size_t(size), m)) && p.ship && int64_t(m.object_id) == p.ship_id) {
          // The ship's queue is drained one bundle a tick, so events beyond 64 waiting are dropped
          // instead of growing the queue.
          if (p.ship->get_event_queue().get_count() >= SHIP_EVENT_BACKLOG) {
            log_repeated(slot, LINE_EVENT_BACKLOG, LOG_LEVEL_WARNING,
                         "server: events from ID <%d> dropped: its ship's are backed up", int(slot));
            break;
          }
          p.ship->net_event_receive(m.payload, int32_t(m.payload_size));
          if (n_debug)
            system_log_level(LOG_LEVEL_INFO, "server: got events for: %d", int(m.object_id));
        }
        break;
      }
      case MSG_CONTROLS: {
        CONTROLS_MSG m;
        if ((decoded = decode(data, size_t(size), m))) {
          handle_controls(slot, m);
          p.last_controls = m.controls;
          if (game)
            game->player_input(slot, m.controls);
        }
        break;
      }
      case MSG_PING_REPLY: {
        PING_REPLY_MSG m;
        if ((decoded = decode(data, size_t(size), m))) {
          // The round trip in milliseconds, echoed from the ping's server_time, cut to 16 bits.
          p.ping = uint16_t(platform_ms() - m.server_time);
          PING_RESULT_MSG result;
          result.value = m.client_time;
          send_message(slot, result, true);
        }
        break;
      }
      case MSG_SAY: {
        SAY_MSG m;
        if ((decoded = decode(data, size_t(size), m)))
          relay_chat(slot, m);
        break;
      }
      case MSG_VIEW: {
        VIEW_MSG m;
        if ((decoded = decode(data, size_t(size), m))) {
          p.view_x = m.x;
          p.view_y = m.y;
        }
        break;
      }
      default:
        break;
    }
    // Unknown message types fall to default and keep decoded true, so only decode failures are
    // logged.
    if (!decoded)
      log_repeated(slot, LINE_MALFORMED, LOG_LEVEL_ERROR, "server: malformed message %d from ID <%d> ignored",
                   int(data[0]), int(slot));
  }

  // The countdown falls once per in-game tick, so a ping goes every PING_INTERVAL ticks (5
  // seconds) and the reply sets p.ping.
  if (--p.ping_countdown < 1) {
    PING_MSG ping;
    ping.value = platform_ms();
    send_message(slot, ping, true);
    p.ping_countdown = PING_INTERVAL;
  }
  // While the player has a ship, its centre replaces any view position from MSG_VIEW.
  if (p.ship) {
    p.view_x = p.ship->get_center_x();
    p.view_y = p.ship->get_center_y();
  }
  // A keepalive goes only when nothing was queued for the slot in the last 15 ticks.
  if (server_tick - p.last_queued_tick > KEEPALIVE_AFTER)
    send_message(slot, KEEPALIVE_MSG(), true);
  // Once a second, at the same moment as each new rate period.
  if (server_tick % 50 == 0)
    raise_netspeed(slot);
}

void SERVER::raise_netspeed(int32_t slot)
{
  PLAYER_INFO& p = players[slot];
  const int64_t max_rate = settings ? int64_t(settings->max_rate) : 0;
  // Local players, and a max_rate of 0, are never throttled; netspeed rises one step a second
  // while bytes_sent exceeds max_rate, up to 4, and nothing here lowers it again.
  if (!p.local && max_rate != 0 && p.bytes_sent > max_rate && p.netspeed < 4) {
    p.netspeed++;
    if (logging_enabled) {
      log_player(slot, LOG_LEVEL_INFO, "server: decreased netspeed of <%s> to <%s>", p.name,
                 netspeed_name(p.netspeed));
    } else if (console) {
      console->printf("server: decreased netspeed of <%s> to <%s>", p.name, netspeed_name(p.netspeed));
    }
  }
}

void SERVER::relay_chat(int32_t slot, const SAY_MSG& m)
{
  const PLAYER_INFO& p = players[slot];
  SLOT_BOOK& b = books[slot];
  // The credit gives a line every 25 ticks, and up to 5 at once after a pause.
  if (!b.chat.spend(server_tick, CHAT_INTERVAL, CHAT_BURST)) {
    log_repeated(slot, LINE_CHAT_DROPPED, LOG_LEVEL_WARNING,
                 "server: chat from %s <%d> dropped: more than %d lines a second", p.name, int(slot),
                 int(50 / CHAT_INTERVAL));
    // The sender is warned once per run of dropped lines; the next line that goes through clears
    // the warning.
    if (!b.chat_warned) {
      TEXT_SHOW_MSG warning;
      set_text(warning.text, "chat: slow down");
      send_message(slot, warning, true);
      b.chat_warned = true;
    }
    return;
  }
  b.chat_warned = false;
  // The line is cut to what MSG_TEXT carries by broadcast_message.
  const std::string line = std::string(p.name) + "> " + m.text;
  // SAY_EVERYBODY goes to all teams as -1; receivers with 256 or more reliable messages waiting
  // are skipped.
  broadcast_message(line.c_str(), m.team == SAY_EVERYBODY ? -1 : int32_t(m.team), CHAT_BACKLOG);
}

void SERVER::handle_controls(int32_t slot, const CONTROLS_MSG& m)
{
  PLAYER_INFO& p = players[slot];
  GAME_OBJECT* ship = p.ship;
  if (!ship)
    return;
  // Client ticks are unsigned on the wire; compared as such, a tick near the
  // top is a late tick, not an early one.
  const uint32_t last = uint32_t(ship->get_last_controls_tick());
  // Repeated or older ticks are ignored, so a duplicated controls message doesn't move the ship
  // twice.
  if (m.client_tick <= last)
    return;
  // last=100 and client_tick=105 gives 5 replays; client_tick=200 gives 11, the cap.
  const uint32_t replays = std::min(m.client_tick - last, MAX_CONTROL_REPLAYS);
  for (uint32_t i = 0; i < replays; i++)
    ship->control(m.controls);
  ship->set_angle(angle_from_byte(m.angle));
  const int32_t dist = distance(int64_t(m.x) - ship->get_x(), int64_t(m.y) - ship->get_y());
  // A correction goes only when the client's position differs and more than correction_interval
  // ticks have passed; at netspeed 1 the interval is 0, so any later tick qualifies.
  if (server_tick - ship->get_last_correction_tick() > correction_interval(p.netspeed) && dist > 0) {
    ADJUSTPOS_MSG adjust;
    adjust.client_tick = m.client_tick;
    adjust.x = ship->get_x();
    adjust.y = ship->get_y();
    adjust.vx = ship->get_vx();
    adjust.vy = ship->get_vy();
    adjust.ax = ship->get_ax();
    adjust.ay = ship->get_ay();
    // The angle and turn rate are echoed from the client, because the server took its angle from
    // the client above.
    adjust.angle = m.angle;
    adjust.turn_rate = m.turn_rate;
    // Unreliable, because a later correction supersedes a lost one.
    send_message(slot, adjust, false);
    ship->set_last_correction_tick(server_tick);
  }
  ship->set_last_controls_tick(int32_t(m.client_tick));
}

void SERVER::send_new_replications()
{
  if (!obj_handler)
    return;
  uint8_t record[REPLICATION_BUFFER_SIZE];
  // make_replication yields null for a new object it doesn't replicate, which is skipped; the same
  // record goes to every in-game slot.
  for (bool more = obj_handler->first_new_object(); more; more = obj_handler->next_new_object()) {
    int32_t length = 0;
    GAME_OBJECT* object = obj_handler->make_replication(record, &length);
    if (!object)
      continue;
    for (int32_t i = 0; i < MAX_PLAYERS; i++) {
      if (in_game(i))
        send_to_client(i, record, length, true);
    }
    if (n_debug)
      system_log_level(LOG_LEVEL_INFO, "server: replication packet for %d sent", int(object->get_id()));
  }
}

void SERVER::send_replication(int32_t slot, int32_t object_id)
{
  GAME_OBJECT* object = obj_handler ? obj_handler->get_object_by_id(object_id) : nullptr;
  if (!object)
    return;
  uint8_t record[REPLICATION_BUFFER_SIZE];
  int32_t length = 0;
  // One object's replication for one slot, when the object exists and yields a record.
  if (obj_handler->make_replication(record, &length, object))
    send_to_client(slot, record, length, true);
}

void SERVER::send_all_replications(int32_t slot)
{
  if (!obj_handler)
    return;
  uint8_t record[REPLICATION_BUFFER_SIZE];
  // Every networked object is replicated to one slot.
  for (LIST_NODE<GAME_OBJECT>* n = obj_handler->first_networked_node(); n; n = n->next) {
    int32_t length = 0;
    if (obj_handler->make_replication(record, &length, n->get_data()))
      send_to_client(slot, record, length, true);
  }
}

void SERVER::replicate()
{
  if (!obj_handler)
    return;
  uint8_t buffer[MAX_GAME_MESSAGE];
  uint8_t payload[MAX_OBJECT_PAYLOAD];
  for (LIST_NODE<GAME_OBJECT>* n = obj_handler->first_networked_node(); n; n = n->next) {
    GAME_OBJECT* object = n->get_data();
    // The removal is sent once, guarded by OBJF_REMOVAL_SENT, and the object gets nothing else
    // this tick.
    if (object->get_removal_countdown() == 0 && !object->test_flags(OBJF_REMOVAL_SENT)) {
      REMOVE_MSG remove;
      remove.value = uint32_t(object->get_id());
      for (int32_t i = 0; i < MAX_PLAYERS; i++) {
        if (in_game(i))
          send_message(i, remove, true);
      }
      object->add_flags(OBJF_REMOVAL_SENT);
      continue;
    }
    const uint32_t mask = object->get_replication_mask();
    // A zero mask skips per-player data; write_replicated may also decline for a given player.
    for (int32_t i = 0; mask && i < MAX_PLAYERS; i++) {
      uint16_t length = 0;
      if (!in_game(i) || !object->write_replicated(payload, &length, int16_t(sizeof payload), int16_t(i), mask))
        continue;
      REPDATA_MSG m;
      m.object_id = uint32_t(object->get_id());
      m.payload = payload;
      m.payload_size = length;
      send_message(i, m, true);
    }
    uint16_t length = 0;
    if (object->net_event_makepacket(payload, &length, int16_t(sizeof payload))) {
      EVENTS_MSG m;
      m.object_id = uint32_t(object->get_id());
      m.payload = payload;
      m.payload_size = length;
      BYTE_WRITER out(buffer, sizeof buffer);
      // send_to_all reaches every in-game slot and stops at the first one that fails.
      if (encode(out, m))
        send_to_all(buffer, int32_t(out.size()), true);
    }
    // The mask is stored only after every player was offered the data.
    object->store_replicated(mask);
  }
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    if (in_game(i))
      replicate_to(i);
  }
}

void SERVER::replicate_to(int32_t slot)
{
  const PLAYER_INFO& p = players[slot];
  // Distances are measured from the player's ship, or from its view without one.
  const int32_t from_x = p.ship ? p.ship->get_x() : p.view_x;
  const int32_t from_y = p.ship ? p.ship->get_y() : p.view_y;
  const int32_t base_interval = update_interval(p.netspeed);
  uint8_t payload[MAX_UPDATE_PAYLOAD];
  for (LIST_NODE<GAME_OBJECT>* n = obj_handler->first_networked_node(); n; n = n->next) {
    GAME_OBJECT* object = n->get_data();
    if (object->is_removed())
      continue;
    const int32_t dist = distance(int64_t(object->get_x()) - from_x, int64_t(object->get_y()) - from_y);
    const uint16_t mask = object->get_update_mask(slot, dist);
    if (!mask)
      continue;
    const bool reliable = (mask & PHYS_RELIABLE) != 0;
    int32_t interval = base_interval;
    // With base 2, an object 600 away is updated every 4 ticks, and one 1200 away every 2×2×8 = 32
    // ticks.
    if (dist > 500)
      interval *= 2;
    if (dist > 1000)
      interval *= 8;
    const int32_t since = server_tick - object->get_last_update(slot);
    // Reliable updates always go; others go once the interval has passed or when more than 100
    // ticks have passed anyway.
    if (since < interval && since <= 100 && !reliable)
      continue;
    int16_t length = 0;
    if (!object->write_physics(payload, &length, int16_t(sizeof payload), mask))
      continue;
    UPDATE_MSG m;
    m.object_id = uint32_t(object->get_id());
    m.server_tick = uint32_t(server_tick);
    m.payload = payload;
    m.payload_size = size_t(length);
    send_message(slot, m, reliable);
    object->set_last_update(slot, server_tick);
  }
}

void SERVER::send_player_info(bool forced)
{
  uint8_t buffer[MAX_GAME_MESSAGE];
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    const PLAYER_INFO& p = players[i];
    SLOT_BOOK& b = books[i];
    PLAYERINFO_MSG m = {};
    // Forced sets every flag; otherwise only fields that differ from the slot's book are flagged,
    // and a slot with no change sends nothing.
    if (forced || p.state != b.sent_state)
      m.flags |= PINFO_STATE;
    if (forced || p.team != b.sent_team)
      m.flags |= PINFO_TEAM;
    if (forced || std::strncmp(p.name, b.sent_name, sizeof b.sent_name) != 0)
      m.flags |= PINFO_NAME;
    if (forced || p.deaths != b.sent_deaths)
      m.flags |= PINFO_DEATHS;
    if (forced || p.kills != b.sent_kills)
      m.flags |= PINFO_KILLS;
    if (forced || p.ping != b.sent_ping)
      m.flags |= PINFO_PING;
    if (forced || p.ship_id != b.sent_ship_id)
      m.flags |= PINFO_SHIP;
    if (!m.flags)
      continue;
    // Every field is filled whatever the flags, and the book records the values as sent.
    m.slot = uint8_t(i);
    m.state = uint32_t(p.state);
    m.team = p.team;
    set_text(m.name, p.name);
    m.deaths = uint32_t(p.deaths);
    m.kills = uint32_t(p.kills);
    m.ping = p.ping;
    m.ship_id = p.ship_id;
    b.sent_state = p.state;
    b.sent_team = p.team;
    std::memcpy(b.sent_name, m.name, sizeof b.sent_name);
    b.sent_deaths = p.deaths;
    b.sent_kills = p.kills;
    b.sent_ping = p.ping;
    b.sent_ship_id = p.ship_id;
    // Records the last tick any slot's information went out.
    last_player_info_tick = server_tick;
    BYTE_WRITER out(buffer, sizeof buffer);
    if (encode(out, m))
      send_to_all(buffer, int32_t(out.size()), true);
  }
}
