/*
 * Drives the client from opening a connection to being IN_GAME. check_connect runs once per tick
 * while waiting: it first waits for the link to connect and opens the datagram channel, then polls
 * and hands each message to handshake_message. handshake_message answers the server's
 * registration, channel, file, level and clock requests, and moves the state to GRANTED on
 * MSG_GRANTED and to CHANNELS_SET once the channel target is known. Each failure path goes through
 * end_handshake, which logs, keeps the reason, returns to IDLE and drops the connection.
 * MSG_SYNCED is accepted only when GRANTED with a level loaded.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/data_path.h"
#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/client.h"
#include "game/file_crc.h"
#include "game/level.h"
#include "netlink/link.h"

// The client's half of the handshake: connection, registration, channels,
// file checks, the level and the clock check.

namespace {
// The folder whose files a server may ask about.
const char MAPS_PREFIX[] = "maps/";

// Writes to the log, and also to the console when one exists. The format must take one string.
void log_and_print(const char* format, const char* text)
{
  system_log_level(LOG_LEVEL_INFO, format, text);
  if (console)
    console->printf(format, text);
}
}  // namespace

// Returns true while the handshake goes on. Returns false when the state is outside CONNECTING to
// GRANTED, after a failure, or once synced.
bool CLIENT::check_connect()
{
  if (own.state < CONNECTING || own.state > GRANTED)
    return false;
  client_tick++;
  // last_receive_tick is reset when the connection comes up, so waiting to connect and waiting for
  // messages are timed separately.
  if (client_tick - own.last_receive_tick > CONNECT_SILENCE)
    return end_handshake("client: %s", ("connection failed: no answer from " + connect_target).c_str());
  if (own.state == CONNECTING) {
    // 0 means still pending, a negative value means refused, and anything else means established.
    int result = link_check_connect(own.conn);
    if (result == 0)
      return true;
    if (result < 0)
      return end_handshake("client: %s", "connection refused");
    system_log_level(LOG_LEVEL_INFO, "client: connection established");
    own.state = CONNECTION_UP;
    own.last_receive_tick = client_tick;
    own.channel = link_open_channel(driver_id, nullptr);
    if (!own.channel) {
      system_log_level(LOG_LEVEL_ERROR, "client: unable to create channel");
      return end_handshake("client: %s", "connection failed: unable to create channel");
    }
    return true;
  }
  poll();
  uint8_t message[MAX_GAME_MESSAGE];
  for (;;) {
    // Checked on each pass, because the previous message may have ended the handshake.
    if (own.state < CONNECTION_UP || own.state > GRANTED)
      return false;
    int32_t size = next_message(message, sizeof message);
    if (size <= 0)
      return true;
    if (!handshake_message(message, size))
      return false;
  }
}

// Returns false when the caller should stop reading messages: the handshake ended, failed or
// reached IN_GAME.
bool CLIENT::handshake_message(const uint8_t* data, int32_t size)
{
  static LOG_LIMITER malformed_limit, granted_limit, again_limit, gametime_limit;
  bool decoded = true;
  switch (data[0]) {
    case MSG_DISCONNECT: {
      DISCONNECT_MSG m;
      decoded = decode(data, size_t(size), m);
      // Ends the handshake with the server's text, or an empty one if it didn't decode.
      return end_handshake("client: disconnected on request ( %s )", decoded ? m.text : "");
    }
    case MSG_REFUSED: {
      REFUSED_MSG m;
      decoded = decode(data, size_t(size), m);
      return end_handshake("client: connection refused ( %s )", decoded ? m.text : "");
    }
    case MSG_GRANTED:
      granted_limit.log(LOG_LEVEL_INFO, "client: connection granted");
      own.state = GRANTED;
      return true;
    case MSG_REGISTRATION_REQUEST: {
      REGISTRATION_REQUEST_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        return handle_registration_request(m);
      break;
    }
    case MSG_SERVER_CHANNEL: {
      SERVER_CHANNEL_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        handle_server_channel(m);
      break;
    }
    case MSG_CHANNEL_AGAIN:
      again_limit.log(LOG_LEVEL_INFO, "client: sent first channel message again");
      {
        // The first channel message is encoded afresh and sent raw on the datagram channel. If
        // encoding fails, nothing is sent.
        uint8_t first[FIRST_CHANNEL_MSG::SIZE];
        BYTE_WRITER out(first, sizeof first);
        if (encode(out, FIRST_CHANNEL_MSG()))
          send_raw(own.channel, first, int32_t(out.size()));
      }
      break;
    case MSG_FILECHECK: {
      FILECHECK_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        handle_filecheck(m);
      break;
    }
    case MSG_LEVEL_NAME: {
      LEVEL_NAME_MSG m;
      if ((decoded = decode(data, size_t(size), m)))
        handle_level_name(m);
      break;
    }
    case MSG_SYNC: {
      SYNC_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        SYNC_ECHO_MSG echo;
        echo.value = m.value;
        send_message(echo, true);
      }
      break;
    }
    case MSG_GAMETIME: {
      GAMETIME_MSG m;
      if ((decoded = decode(data, size_t(size), m))) {
        gametime_limit.log(LOG_LEVEL_INFO, "client: gametime sync: t[%d]", int(client_tick));
        GAMETIME_ECHO_MSG echo;
        // Echoes the server's tick back so the server can time the exchange.
        echo.value = m.server_tick;
        send_message(echo, true);
      }
      break;
    }
    case MSG_SYNCED:
      // Only a client that was granted and holds the level can play.
      if (own.state != GRANTED || !level_loaded()) {
        malformed_limit.log(LOG_LEVEL_ERROR, "client: synced before the handshake was done, ignored");
        break;
      }
      // IN_GAME lies outside the handshake range, so returning false also stops check_connect.
      own.state = IN_GAME;
      connected = 1;
      return false;
    default:
      break;
  }
  if (!decoded)
    malformed_limit.log(LOG_LEVEL_ERROR, "client: malformed message %d ignored", int(data[0]));
  return true;
}

// Always returns false, so callers can return its result directly.
bool CLIENT::end_handshake(const char* format, const char* why)
{
  log_and_print(format, why);
  reason = why;
  own.state = IDLE;
  drop_connection();
  return false;
}

bool CLIENT::handle_registration_request(const REGISTRATION_REQUEST_MSG& m)
{
  static LOG_LIMITER registering_limit, send_limit;
  registering_limit.log(LOG_LEVEL_INFO, "client: registering");
  // A version mismatch ends the handshake, and the console keeps the message on screen longer.
  if (m.version != PROTOCOL_VERSION) {
    char text[128];
    std::snprintf(text, sizeof text, "server uses different network protocol version: %d ( we have %d )",
                  int(m.version), int(PROTOCOL_VERSION));
    end_handshake("client: %s", text);
    if (console)
      console->set_message_time(150);
    return false;
  }
  // Checked before own.slot indexes the mirror.
  if (m.slot >= MAX_PLAYERS) {
    system_log_level(LOG_LEVEL_ERROR, "client: invalid slot %d", int(m.slot));
    return end_handshake("client: %s", "connection failed: the server named no valid slot");
  }
  own.slot = int16_t(m.slot);
  // Spectating one's own slot means the free camera in move_camera.
  spectated = int16_t(m.slot);
  own.ship_id = -1;
  has_slot = true;
  mirror[own.slot].local = 1;
  REGISTRATION_MSG registration;
  set_text(registration.name, own.name);
  std::memcpy(registration.password, password, sizeof password);
  // A local-host client always reports netspeed 1 instead of its configured value.
  registration.netspeed = uint8_t(driver_id == LINK_DRIVER_LOCAL_HOST ? 1 : own.netspeed);
  // A failed send is only logged; the handshake carries on waiting.
  if (!send_message(registration, true))
    send_limit.log(LOG_LEVEL_ERROR, "client: unable to send data");
  return true;
}

void CLIENT::handle_server_channel(const SERVER_CHANNEL_MSG& m)
{
  static LOG_LIMITER unusable_limit, received_limit, sent_limit;
  char target[LINK_ADDRESS_SIZE];
  // The server's text is resolved against the connection's peer. On failure the state is left
  // unchanged and channel_target_set stays false.
  if (link_address_from_peer(own.conn, m.text, target, sizeof target) != 0 ||
      link_set_target(own.channel, target) != 0) {
    unusable_limit.log(LOG_LEVEL_ERROR, "client: unusable channel address from server");
    return;
  }
  // poll's channel_accepts uses this to decide whether datagrams are accepted.
  channel_target_set = true;
  received_limit.log(LOG_LEVEL_INFO, "client: received channel adress from server: %s", target);
  CLIENT_CHANNEL_MSG answer;
  set_text(answer.text, link_get_local_address(own.channel));
  send_message(answer, true);
  sent_limit.log(LOG_LEVEL_INFO, "client: local channel adress sent");
  uint8_t first[FIRST_CHANNEL_MSG::SIZE];
  BYTE_WRITER out(first, sizeof first);
  if (encode(out, FIRST_CHANNEL_MSG()))
    send_raw(own.channel, first, int32_t(out.size()));
  // Reached only after the channel target was set and the client's address was sent.
  own.state = CHANNELS_SET;
}

void CLIENT::handle_filecheck(const FILECHECK_MSG& m)
{
  static LOG_LIMITER unsafe_limit, failed_limit, acked_limit;
  // A server names a file only in the maps folder, by a bare name: any other
  // name would let it read our files' checksums, or hang us on a device.
  const char* name = m.name;
  // sizeof MAPS_PREFIX - 1 is the prefix length without its terminator. For "maps/arena.lvl",
  // "maps/" is compared and "arena.lvl" must be a bare name.
  const bool safe = std::strncmp(name, MAPS_PREFIX, sizeof MAPS_PREFIX - 1) == 0 &&
                    is_bare_name(name + sizeof MAPS_PREFIX - 1);
  char path[512];
  FILEFAIL_MSG fail;
  fail.index = m.index;
  // A CRC of 0 marks a refused or missing file.
  fail.crc = 0;
  if (!safe || !data_path(path, sizeof path, "maps", name + sizeof MAPS_PREFIX - 1)) {
    unsafe_limit.log(LOG_LEVEL_ERROR, "client: refused unsafe filecheck");
    send_message(fail, true);
    return;
  }
  struct stat info;
  // Only regular files are checksummed; anything else is answered as a failure.
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
    failed_limit.log(LOG_LEVEL_INFO, "client: got filecheck for <%s> - failed", path);
    send_message(fail, true);
    return;
  }
  acked_limit.log(LOG_LEVEL_INFO, "client: got filecheck for <%s> - acked", path);
  FILEACK_MSG ack;
  ack.index = m.index;
  // file_crc32 also returns 0 when a read fails part way.
  ack.crc = file_crc32(path);
  send_message(ack, true);
}

void CLIENT::handle_level_name(const LEVEL_NAME_MSG& m)
{
  char shown[512];
  // Built only for the log line; the load below uses m.text.
  std::snprintf(shown, sizeof shown, "%s/maps/%s", data_dir, m.text);
  static LOG_LIMITER level_limit;
  level_limit.log(LOG_LEVEL_INFO, "client: server says we are playing <%s> now", shown);
  // A level that is already loaded is kept, and the name is not loaded again.
  bool ok = level_loaded();
  if (!ok && level) {
    // Only a bare name under the data directory's maps folder is loaded.
    ok = level->load_level(m.text, true);
    if (ok)
      set_level(level);
  }
  if (!ok) {
    // Without a level the client can't play, so it leaves rather than answering.
    disconnect("failed loading level");
    return;
  }
  send_message(LEVEL_LOADED_MSG(), true);
}
