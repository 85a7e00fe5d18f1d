/*
 * Sets up the client, opens and closes its connection, and sends to the server. The constructor
 * marks the own record local with no ship, numbers the mirror slots and makes the client's own
 * object handler. `set_level` rebuilds that handler's maps from the level's tile engine. `connect`
 * opens a link connection and enters `CONNECTING`. `disconnect` sends a quit message with the
 * reason on the reliable connection before closing everything and going idle. Reliable sends use
 * the connection and the others use the channel; bytes are counted only on success. Ships are
 * looked up by ID on each call.
 */
#include "game/client.h"

#include <cstring>
#include <new>

#include "base/console.h"
#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/level.h"
#include "netlink/link.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

CLIENT::CLIENT(int32_t driver, GAME* session) : game(session), driver_id(driver)
{
  own.local = 1;
  own.ship_id = -1;
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    // A ship ID of -1 means no ship; the ship lookups only use IDs of 0 or more.
    mirror[i].slot = int16_t(i);
    mirror[i].ship_id = -1;
  }
  // Failing to make the handler ends the program.
  obj_handler = new (std::nothrow) OBJ_HANDLER(false, "CLI");
  if (!obj_handler)
    fatal_error("CLIENT: out of memory");
  obj_handler->set_client(this);
}

CLIENT::~CLIENT()
{
  // Disconnecting first sends the quit message while the connection still exists. After that the
  // handler is deleted and the received queue cleared.
  disconnect("quitting");
  delete obj_handler;
  packet_queue_clear(received);
}

void CLIENT::set_level(LEVEL* session_level)
{
  level = session_level;
  // A level that is not yet loaded is stored, but the handler is left as it was.
  if (!level || !level->is_loaded())
    return;
  tiles = level->get_tile_engine();
  obj_handler->clear();
  for (int32_t map = 0; tiles && map < tiles->get_map_count(); map++) {
    BRS_MAP* layer = tiles->get_map(map, 0);
    // One map per level map, sized by layer 0's cell counts. A map without layer 0 gets 0 by 0.
    obj_handler->add_map(layer ? layer->get_cells_x() : 0, layer ? layer->get_cells_y() : 0);
  }
  obj_handler->set_level(level);
  obj_handler->set_client(this);
}

bool CLIENT::level_loaded() const { return level && level->is_loaded(); }

// For example, 0 becomes 1 and 7 becomes 4.
void CLIENT::set_netspeed(int32_t speed) { own.netspeed = int8_t(speed < 1 ? 1 : speed > 4 ? 4 : speed); }

void CLIENT::set_name(const char* name) { set_text(own.name, name ? name : ""); }

void CLIENT::set_password(const char* text) { set_text(password, text ? text : ""); }

bool CLIENT::connect(const char* target)
{
  // A null target or a client that is not idle is refused, and the kept reason stays unchanged.
  if (own.state != IDLE || !target)
    return false;
  connect_target = target;
  own.conn = link_open_conn(driver_id, nullptr);
  if (!own.conn) {
    system_log_level(LOG_LEVEL_ERROR, "client: unable to open connection");
    reason = "connection failed: unable to open a connection";
    return false;
  }
  if (link_connect(own.conn, target) != 0) {
    system_log_level(LOG_LEVEL_ERROR, "client: unable to connect to <%s>", target);
    reason = "connection failed: unable to reach " + connect_target;
    // Closing the connection just opened leaves the client idle with no connection.
    drop_connection();
    return false;
  }
  system_log_level(LOG_LEVEL_INFO, "client: connecting to <%s>", target);
  own.state = CONNECTING;
  // Both silence counters start at this tick, so the handshake's silence limit counts from here.
  own.last_receive_tick = client_tick;
  last_data_tick = client_tick;
  return true;
}

void CLIENT::disconnect(const char* why)
{
  // This proceeds when the client is not idle or still holds a connection or channel.
  if (own.state == IDLE && !own.conn && !own.channel)
    return;
  if (!why)
    why = "";
  // The state goes idle and the reason is kept before the quit message is tried. A failed encode
  // or send does not stop the teardown.
  own.state = IDLE;
  if (console)
    console->printf("DISCONNECTED ( reason: %s )", why);
  reason = why;
  if (own.conn) {
    QUIT_MSG quit;
    set_text(quit.text, why);
    uint8_t buffer[MAX_GAME_MESSAGE];
    BYTE_WRITER out(buffer, sizeof buffer);
    if (encode(out, quit))
      link_send_reliable(own.conn, buffer, int(out.size()));
  }
  drop_connection();
  connected = 0;
  system_log_level(LOG_LEVEL_INFO, "client: disconnected ( reason: %s )", why);
}

void CLIENT::drop_connection()
{
  if (own.conn)
    link_close_conn(own.conn);
  if (own.channel)
    link_close_channel(own.channel);
  own.conn = nullptr;
  own.channel = nullptr;
  // This is reset so the next connection again takes datagrams from its host only, until that
  // server names its channel.
  channel_target_set = false;
}

void CLIENT::say(bool team, const char* text)
{
  SAY_MSG m;
  // A team message goes to the own team; otherwise it goes to everybody. It is sent reliably.
  m.team = team ? own.team : SAY_EVERYBODY;
  set_text(m.text, text ? text : "");
  send_message(m, true);
}

bool CLIENT::send_to_server(const void* data, int32_t size, bool reliable)
{
  // The limiter is static, so all clients share one limit on these error lines.
  static LOG_LIMITER error_limit;
  int result = -1;
  // Without the matching connection or channel, the result stays -1 and the send counts as failed.
  if (reliable && own.conn)
    result = link_send_reliable(own.conn, data, size);
  else if (!reliable && own.channel)
    result = link_send(own.channel, data, size);
  if (result == 0) {
    traffic.sent += size;
    return true;
  }
  error_limit.log(LOG_LEVEL_ERROR, "CLIENT:send_to_server: send error");
  return false;
}

int CLIENT::send_raw(LINK_CHANNEL* channel, const void* data, int32_t size)
{
  // A null channel gives -1. Bytes are counted only when the send returns 0.
  if (!channel)
    return -1;
  int result = link_send(channel, data, size);
  if (result == 0)
    traffic.sent += size;
  return result;
}

// `own.slot` is read only once `has_slot` is set.
PLAYER_INFO* CLIENT::get_local_player() { return has_slot ? &mirror[own.slot] : nullptr; }

GAME_OBJECT* CLIENT::get_ship() const
{
  return own.ship_id >= 0 ? obj_handler->get_object_by_id(own.ship_id) : nullptr;
}

GAME_OBJECT* CLIENT::get_player_ship(int32_t slot) const
{
  // A state of 0 marks an empty entry. An empty entry, a slot out of range or a negative ship ID
  // gives null.
  if (slot < 0 || slot >= MAX_PLAYERS || mirror[slot].state == 0 || mirror[slot].ship_id < 0)
    return nullptr;
  return obj_handler->get_object_by_id(mirror[slot].ship_id);
}
