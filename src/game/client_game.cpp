/*
 * Runs the client's game loop once the handshake has put it IN_GAME. Each tick, handle polls the
 * link, drains the queued server messages through game_message, sends this tick's controls, and
 * then either reports the own ship's events or moves the spectator camera before updating the
 * object handler. game_message picks a handler by the message's first byte. send_controls keeps
 * each control word it sends in a ring, and handle_correction trims that ring once the server
 * confirms a tick. The own record, the mirror table and client_tick are shared by all of these.
 */
#include <cstring>

#include "base/log_limiter.h"
#include "base/switches.h"
#include "base/system_control.h"
#include "game/client.h"
#include "game/game.h"
#include "game/viewport.h"
#include "object/game_object.h"
#include "object/net_numbers.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/clock.h"

// The client in the game: the server's messages, the control word every
// tick, the corrections of its own ship and the spectator camera.

namespace {
// World pixels the free camera moves per tick.
constexpr int32_t CAMERA_STEP = 8;
// Ticks between the VIEW messages that move_camera sends. At one client_tick per tick, ticks 10,
// 20, 30 and so on report the camera.
constexpr int32_t VIEW_INTERVAL = 10;

// Logs only when n_debug is set. The format must take exactly one int.
void debug_line(const char* format, int value)
{
  if (n_debug)
    system_log_level(LOG_LEVEL_INFO, format, value);
}
}  // namespace

void CLIENT::handle()
{
  if (own.state != IN_GAME)
    return;
  poll();
  // poll may call disconnect on a bundle it can't hold, so the state is checked again before any
  // message is handled.
  if (own.state != IN_GAME)
    return;
  client_tick++;
  if (rate_limit_countdown > 0)
    rate_limit_countdown--;
  // poll sets own.last_receive_tick to client_tick whenever any data arrived. A client last fed at
  // tick 100 therefore gives up at tick 100 + GAME_SILENCE + 1.
  if (client_tick - own.last_receive_tick > GAME_SILENCE) {
    disconnect("timeout");
    return;
  }
  uint8_t message[MAX_GAME_MESSAGE];
  // Drains every queued message. A false answer means the client is no longer IN_GAME, and the
  // tick ends before any controls are sent.
  for (;;) {
    int32_t size = next_message(message, sizeof message);
    if (size <= 0)
      break;
    if (!game_message(message, size))
      return;
  }
  // Controls go out every tick, with or without a ship, so the server keeps hearing from a
  // spectator too.
  send_controls();
  GAME_OBJECT* ship = get_ship();
  if (!ship) {
    move_camera();
  } else {
    own.view_x = ship->get_center_x();
    own.view_y = ship->get_center_y();
    uint8_t payload[MAX_OBJECT_PAYLOAD];
    uint16_t length = 0;
    // The ship fills the payload and sets length only when it has events to send; otherwise
    // nothing is sent this tick.
    if (ship->net_event_makepacket(payload, &length, int16_t(sizeof payload))) {
      CLIENT_EVENTS_MSG events;
      events.object_id = uint32_t(own.ship_id);
      events.payload = payload;
      events.payload_size = length;
      send_message(events, true);
    }
  }
  // Objects hear sounds from the local player's view.
  if (has_slot) {
    mirror[own.slot].view_x = own.view_x;
    mirror[own.slot].view_y = own.view_y;
  }
  // Runs after the view is mirrored, so objects updating now see this tick's camera position.
  obj_handler->update();
  // Traffic is sampled every 50 ticks.
  if (client_tick % 50 == 0)
    traffic.sample();
}

// Returns whether the client is still IN_GAME after the message. data[0] is the type byte, which
// next_message's positive size guarantees exists.
bool CLIENT::game_message(const uint8_t* data, int32_t size)
{
  // Static, so malformed-message logging is throttled across all calls.
  static LOG_LIMITER malformed_limit;
  if (n_debug)
    system_log_level(LOG_LEVEL_INFO, "client: incoming packet[%d] (%d bytes)", int(data[0]), int(size));
  bool decoded = true;
  switch (data[0]) {
    case MSG_DISCONNECT: {
      DISCONNECT_MSG m;
      // A disconnect that fails to decode still disconnects, with an empty text. Its early return
      // skips the malformed log below.
      disconnect((decoded = decode(data, size_t(size), m)) ? m.text : "");
      return false;
    }
    // Replication is handed over raw, without a decode, so it never counts as malformed.
    case MSG_REPLICATION:
      obj_handler->replicate(data, size);
      if (n_debug)
        system_log_level(LOG_LEVEL_INFO, "got replication");
      break;
    case MSG_REMOVE: {
      REMOVE_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        const int32_t id = int32_t(m.value);
        // An id the handler doesn't know is still logged. Own-ship bookkeeping below runs
        // regardless.
        if (GAME_OBJECT* object = obj_handler->get_object_by_id(id))
          object->request_removal();
        if (id == own.ship_id && id >= 0)
          own.ship_id = -1;
        debug_line("got remove for: %d", int(id));
      }
      break;
    }
    case MSG_UPDATE: {
      UPDATE_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        // Updates for unknown objects are ignored silently, apart from the debug line.
        if (GAME_OBJECT* object = obj_handler->get_object_by_id(int32_t(m.object_id)))
          object->read_physics(0, m.payload, int32_t(m.payload_size));
        debug_line("got update for: %d", int(m.object_id));
      }
      break;
    }
    case MSG_REPDATA: {
      REPDATA_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        if (GAME_OBJECT* object = obj_handler->get_object_by_id(int32_t(m.object_id)))
          object->read_replicated(m.payload, int32_t(m.payload_size));
        debug_line("got repdata for: %d", int(m.object_id));
      }
      break;
    }
    case MSG_EVENTS: {
      EVENTS_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        if (GAME_OBJECT* object = obj_handler->get_object_by_id(int32_t(m.object_id)))
          object->net_event_receive(m.payload, int32_t(m.payload_size));
        debug_line("got events for: %d", int(m.object_id));
      }
      break;
    }
    case MSG_ADJUSTPOS: {
      ADJUSTPOS_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        handle_correction(m);
        if (n_debug)
          system_log_level(LOG_LEVEL_INFO, "got adjustpos");
      }
      break;
    }
    case MSG_PING: {
      PING_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        PING_REPLY_MSG reply;
        // Echoes the server's stamp together with the client's own clock, so the server can
        // measure the round trip.
        reply.server_time = m.value;
        reply.client_time = platform_ms();
        send_message(reply, true);
      }
      break;
    }
    case MSG_PING_RESULT: {
      PING_RESULT_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        own.ping = uint16_t(platform_ms() - m.value);
      break;
    }
    case MSG_PLAYERINFO: {
      PLAYERINFO_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        handle_player_info(m);
      break;
    }
    case MSG_TEXT: {
      TEXT_SHOW_MSG m;
      // Text is only shown when a game exists to show it.
      if ((decoded = decode(data, size_t(size), m)) && game)
        game->add_message(m.text);
      break;
    }
    case MSG_SHIP: {
      SHIP_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        own.ship_id = m.ship_id;
      break;
    }
    case MSG_SHIP_LOST:
      own.ship_id = -1;
      break;
    case MSG_RATE_LIMIT:
      // handle decrements this countdown once per tick until it reaches 0.
      rate_limit_countdown = RATE_LIMIT_NOTICE;
      break;
    // Unknown types are skipped without being counted as malformed.
    default:
      break;
  }
  if (!decoded)
    malformed_limit.log(LOG_LEVEL_ERROR, "client: malformed message %d ignored", int(data[0]));
  return own.state == IN_GAME;
}

// Applies only the fields whose flag bits are set, so a partial update leaves the other fields of
// the mirror entry as they were.
void CLIENT::handle_player_info(const PLAYERINFO_MSG& m)
{
  // The slot is bounds-checked before it indexes the mirror.
  if (m.slot >= MAX_PLAYERS) {
    static LOG_LIMITER slot_limit;
    slot_limit.log(LOG_LEVEL_ERROR, "CLIENT: invalid playerinfo: %d", int(m.slot));
    return;
  }
  PLAYER_INFO& entry = mirror[m.slot];
  if (m.flags & PINFO_STATE)
    entry.state = int32_t(m.state);
  if (m.flags & PINFO_TEAM)
    entry.team = m.team;
  if (m.flags & PINFO_NAME)
    set_text(entry.name, m.name);
  if (m.flags & PINFO_DEATHS)
    entry.deaths = int32_t(m.deaths);
  if (m.flags & PINFO_KILLS)
    entry.kills = int32_t(m.kills);
  if (m.flags & PINFO_PING)
    entry.ping = m.ping;
  if (m.flags & PINFO_SHIP)
    entry.ship_id = m.ship_id;
  // A free slot names no ship, whatever its ship field says.
  if (entry.state == 0)
    entry.ship_id = -1;
  const bool own_entry = has_slot && m.slot == own.slot;
  // Tags a ship only when this message carries the ship field. If replication hasn't created the
  // object yet, it stays untagged until a later PINFO_SHIP message.
  if ((m.flags & PINFO_SHIP) && entry.ship_id >= 0) {
    if (GAME_OBJECT* ship = obj_handler->get_object_by_id(entry.ship_id)) {
      ship->add_flags(OBJF_PLAYER);
      ship->set_owner(&entry);
      // Only the local player's ship becomes the viewport's follow target.
      if (own_entry && game && game->get_viewport())
        game->get_viewport()->set_follow(ship);
    }
  }
  if (own_entry) {
    own.team = entry.team;
    // Copies the whole name array, terminator included, as held in the mirror.
    std::memcpy(own.name, entry.name, sizeof own.name);
    own.deaths = entry.deaths;
    own.kills = entry.kills;
    own.ping = entry.ping;
    own.ship_id = entry.ship_id;
  }
  // Recomputed on each message, so only the entry for own.slot is marked local.
  entry.local = own_entry ? 1 : 0;
}

// Accepts only a client tick newer than the last correction applied. With the last at 120, a late
// or duplicated correction for 118 or 120 is dropped.
void CLIENT::handle_correction(const ADJUSTPOS_MSG& m)
{
  GAME_OBJECT* ship = get_ship();
  if (!ship || m.client_tick <= uint32_t(ship->get_last_correction_tick()))
    return;
  ship->set_last_correction_tick(int32_t(m.client_tick));
  ship->set_target_position(float(m.x), float(m.y));
  ship->set_vx(m.vx);
  ship->set_vy(m.vy);
  ship->set_ax(m.ax);
  ship->set_ay(m.ay);
  // Drops pending controls up to and including the corrected tick. Pending ticks 118 to 125 with a
  // correction at 121 leave 122 to 125.
  while (pending_count > 0 && pending[pending_first].client_tick <= m.client_tick) {
    pending_first = (pending_first + 1) % PENDING_CONTROLS;
    pending_count--;
  }
}

// Keeps a ring of PENDING_CONTROLS entries. When it is full, the oldest entry is dropped to make
// room.
void CLIENT::keep_pending(const CONTROLS_MSG& m)
{
  if (pending_count == PENDING_CONTROLS) {
    pending_first = (pending_first + 1) % PENDING_CONTROLS;
    pending_count--;
  }
  // Writes just past the newest entry. In a ring of 4 with first 3 and count 2, the new entry goes
  // to index 1.
  pending[(pending_first + pending_count) % PENDING_CONTROLS] = m;
  pending_count++;
}

void CLIENT::send_controls()
{
  // Zero-initialised, so without a ship the position, angle and turn fields are sent as 0.
  CONTROLS_MSG m = {};
  m.client_tick = uint32_t(client_tick);
  m.controls = player_controls;
  GAME_OBJECT* ship = get_ship();
  if (ship) {
    m.x = ship->get_x();
    m.y = ship->get_y();
    m.angle = angle_to_byte(ship->get_angle());
    m.turn_rate = int8_t(ship->get_turn_rate());
  }
  own.last_controls = m.controls;
  if (ship) {
    ship->control(m.controls);
    // Weapon bits are cleared once a ship has taken them, so a pick acts once. Without a ship they
    // stay set until one exists.
    player_controls &= ~CONTROL_WEAPONS;
  }
  // Kept before sending, so a correction for this tick can find and trim it.
  keep_pending(m);
  send_message(m, false);
}

void CLIENT::move_camera()
{
  VIEWPORT* view = game ? game->get_viewport() : nullptr;
  // Spectating one's own slot means the free camera.
  GAME_OBJECT* followed = spectated == own.slot ? nullptr : get_player_ship(spectated);
  if (!followed) {
    // Free camera: accelerate moves up (y falls), decelerate moves down, and turning moves left or
    // right by CAMERA_STEP.
    if (player_controls & CONTROL_ACCELERATE)
      own.view_y -= CAMERA_STEP;
    if (player_controls & CONTROL_DECELERATE)
      own.view_y += CAMERA_STEP;
    if (player_controls & CONTROL_TURNLEFT)
      own.view_x -= CAMERA_STEP;
    if (player_controls & CONTROL_TURNRIGHT)
      own.view_x += CAMERA_STEP;
    if (view) {
      view->set_follow(nullptr);
      view->center_on(own.view_x, own.view_y);
    }
  } else {
    if (view)
      view->set_follow(followed);
    own.view_x = followed->get_x();
    own.view_y = followed->get_y();
  }
  if (player_controls & CONTROL_ATTACK2) {
    // ATTACK2 moves to the next slot that has a ship, wrapping around. With 8 players and
    // spectated 6, slots 7, 0, 1 and so on are tried, ending back at 6. If no slot has a ship,
    // spectated is unchanged.
    for (int32_t step = 1; step <= MAX_PLAYERS; step++) {
      int32_t slot = (spectated + step) % MAX_PLAYERS;
      if (get_player_ship(slot)) {
        spectated = int16_t(slot);
        break;
      }
    }
  }
  if (client_tick % VIEW_INTERVAL == 0) {
    VIEW_MSG m;
    m.x = own.view_x;
    m.y = own.view_y;
    send_message(m, false);
  }
}
