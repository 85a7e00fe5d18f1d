#pragma once
#include <cstdint>

struct LINK_CHANNEL;
struct LINK_CONN;
class GAME_OBJECT;

// Player slots: the server's table and each client's mirror hold 16.
constexpr int32_t MAX_PLAYERS = 16;

// One player slot. The server holds the authoritative table; each client
// mirrors it from the server's player information and keeps one more record
// for itself. Objects read only the local flag, the name, the slot number and
// the view position (positional sound, name tags).
struct PLAYER_INFO {
  // 0 free, 1 connected (handshake running), 2 checking files,
  // 5 synchronising, 6 playing (has a ship), 7 observing. The client's own
  // record holds the client's handshake states instead.
  int32_t state = 0;
  // Server: the slot's connection runs in-process. Client mirror: this is the
  // client's own slot.
  uint8_t local = 0;
  // 1 (fastest) to 4.
  int8_t netspeed = 1;
  // Bytes sent to the slot in the current period of 50 ticks (server); as
  // wide as any sv_maxrate it is held against.
  int64_t bytes_sent = 0;
  // Server tick at which the last message was queued for the slot.
  int32_t last_queued_tick = 0;
  int16_t slot = 0;  // 0..15
  uint8_t team = 0;
  char name[32] = {};
  int32_t deaths = 0;
  int32_t kills = 0;
  int32_t last_receive_tick = 0;
  // Ticks until the next ping.
  int32_t ping_countdown = 0;
  // Round trip: in ticks during the handshake, in milliseconds in the game.
  uint16_t ping = 0;
  uint32_t last_controls = 0;
  // Server side: the slot's channel and connection; the client's own record
  // holds its own.
  LINK_CHANNEL* channel = nullptr;
  LINK_CONN* conn = nullptr;
  GAME_OBJECT* ship = nullptr;
  int32_t ship_id = -1;
  // The world point the player looks at: the ship's centre or the spectator
  // camera's point.
  int32_t view_x = 0;
  int32_t view_y = 0;
};
