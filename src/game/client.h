#pragma once
#include <cstdint>
#include <string>

#include "base/list.h"
#include "game/protocol.h"
#include "game/traffic.h"
#include "object/handler_links.h"
#include "object/packet_merger.h"
#include "object/player_info.h"

class BRISKEL;
class GAME;
class GAME_OBJECT;
class LEVEL;
class OBJ_HANDLER;
struct LINK_CHANNEL;
struct LINK_CONN;

// The player's side of a session: connects to a server (in-process through
// the Local Host driver, or over the network), runs its half of the
// handshake, mirrors the player table, keeps copies of the level's objects in
// a handler of its own, sends the control word every tick and takes the
// server's corrections of its own ship, and moves the spectator camera while
// the player has no ship.
//
// Everything the server sends is bounded per tick and per queue; a file
// check or level name that would leave the data directory's maps folder is
// refused. Objects are named by ID and looked up when used, so no pointer
// outlives an object the server removed. Main thread only.
class CLIENT : public OBJECT_CLIENT {
 public:
  // Handshake states (the own record's state).
  enum { IDLE = 0, CONNECTING = 1, CONNECTION_UP = 2, CHANNELS_SET = 3, GRANTED = 5, IN_GAME = 6 };

  // Silence limits, in client ticks: the handshake's (20 s: a player waiting
  // for a server that never answers gives up long before more) and the
  // game's.
  static constexpr int32_t CONNECT_SILENCE = 1000;
  static constexpr int32_t GAME_SILENCE = 800;
  static constexpr int32_t RECEIVE_BUFFER = 16384;
  static constexpr int32_t RELIABLE_READS_PER_TICK = 32;
  static constexpr int32_t DATAGRAM_READS_PER_TICK = 256;
  static constexpr int32_t RECEIVED_LIMIT = 4096;
  // Control messages kept for the server's corrections; older ones are
  // overwritten.
  static constexpr int32_t PENDING_CONTROLS = 256;
  static constexpr int32_t RATE_LIMIT_NOTICE = 100;

  // driver_id: 2 (Local Host) or 4 (Internet). session may be null (tests,
  // the session harness): then nothing is shown and no camera moves.
  CLIENT(int32_t driver_id, GAME* session);
  ~CLIENT() override;
  CLIENT(const CLIENT&) = delete;
  CLIENT& operator=(const CLIENT&) = delete;

  // The session's level (not owned). Once it is loaded the client takes its
  // tile engine and gives its own handler one map per map of the level.
  void set_level(LEVEL* level);
  void set_netspeed(int32_t speed);  // 1 to 4
  void set_name(const char* name);   // at most 31 characters
  void set_password(const char* password);  // at most 9 characters

  // Starts connecting when idle; false when not idle or the connection can't
  // be opened (the client stays idle, with the reason kept).
  bool connect(const char* target);
  // One handshake step; true while the handshake goes on.
  bool check_connect();
  // One tick in the game; nothing below state 6.
  void handle();
  // Ends the connection, telling the server the reason; nothing when idle.
  void disconnect(const char* reason);

  void say(bool team, const char* text);
  bool send_to_server(const void* data, int32_t size, bool reliable);
  template <class MSG>
  bool send_message(const MSG& message, bool reliable);
  // A datagram straight on a channel.
  int send_raw(LINK_CHANNEL* channel, const void* data, int32_t size);

  // --- accessors ---
  OBJ_HANDLER* get_obj_handler() const { return obj_handler; }
  // The mirror entry of the own slot; null before the server gave one.
  PLAYER_INFO* get_local_player() override;
  PLAYER_INFO* get_player_table() { return mirror; }
  const PLAYER_INFO& get_own_record() const { return own; }
  int32_t get_state() const { return own.state; }
  bool is_connected() const { return connected != 0; }
  // Why the connection ended or the handshake failed; empty before either.
  const char* get_disconnect_reason() const { return reason.c_str(); }
  int32_t get_ticks_since_receive() const { return client_tick - last_data_tick; }
  bool is_rate_limited() const { return rate_limit_countdown > 0; }
  int32_t get_tick() const { return client_tick; }
  // The own ship, looked up by its ID; null without one.
  GAME_OBJECT* get_ship() const;
  // The ship of a mirror entry, looked up by its ID; null without one.
  GAME_OBJECT* get_player_ship(int32_t slot) const;
  int32_t get_spectated_slot() const { return spectated; }
  int32_t get_out_rate() const { return traffic.out_rate; }
  int32_t get_in_rate() const { return traffic.in_rate; }
  int32_t get_out_rate_max() const { return traffic.out_rate_max; }
  int32_t get_in_rate_max() const { return traffic.in_rate_max; }
  int32_t get_pending_count() const { return pending_count; }
  int32_t get_received_count() const { return received.get_count(); }
  // Datagrams dropped because the received list was full.
  int32_t get_dropped_datagrams() const { return dropped_datagrams; }

 private:
  // client_net.cpp
  void poll();
  // Splits a bundle into the received list; false when it doesn't fit.
  bool take_bundle(const uint8_t* data, int32_t size, bool reliable);
  // The next waiting message, at most max bytes; 0 when none.
  int32_t next_message(uint8_t* buffer, int32_t max);
  // Closes the connection and the channel without telling the server.
  void drop_connection();

  // client_handshake.cpp
  bool handshake_message(const uint8_t* data, int32_t size);
  // Logs and prints the line with the reason (the server's or our own), keeps
  // the reason and goes idle; false.
  bool end_handshake(const char* format, const char* why);
  bool handle_registration_request(const REGISTRATION_REQUEST_MSG& m);
  void handle_server_channel(const SERVER_CHANNEL_MSG& m);
  void handle_filecheck(const FILECHECK_MSG& m);
  void handle_level_name(const LEVEL_NAME_MSG& m);
  bool level_loaded() const;

  // client_game.cpp
  // False when the message ended the connection.
  bool game_message(const uint8_t* data, int32_t size);
  void handle_player_info(const PLAYERINFO_MSG& m);
  void handle_correction(const ADJUSTPOS_MSG& m);
  void send_controls();
  void move_camera();
  void keep_pending(const CONTROLS_MSG& m);

  BRISKEL* tiles = nullptr;
  GAME* game;
  std::string reason;
  uint8_t connected = 0;
  int32_t rate_limit_countdown = 0;
  int16_t spectated = 0;
  OBJ_HANDLER* obj_handler = nullptr;
  LEVEL* level = nullptr;
  PLAYER_INFO own;
  bool has_slot = false;
  PLAYER_INFO mirror[MAX_PLAYERS];
  int32_t client_tick = 0;
  char password[PASSWORD_SIZE] = {};
  int32_t driver_id;
  // The address connect was given, named in the reason when it fails.
  std::string connect_target;
  // Until the server names its channel, datagrams are taken from its
  // connection's host only; afterwards from that channel only.
  bool channel_target_set = false;
  TRAFFIC traffic;
  int32_t last_data_tick = 0;
  int32_t dropped_datagrams = 0;
  LIST<PACKET_RECORD> received;
  // A ring of the last control messages sent, oldest at pending_first.
  CONTROLS_MSG pending[PENDING_CONTROLS] = {};
  int32_t pending_first = 0;
  int32_t pending_count = 0;
};

template <class MSG>
bool CLIENT::send_message(const MSG& message, bool reliable)
{
  uint8_t buffer[MAX_GAME_MESSAGE];
  BYTE_WRITER out(buffer, sizeof buffer);
  if (!encode(out, message))
    return false;
  return send_to_server(buffer, int32_t(out.size()), reliable);
}
