#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/log_limiter.h"
#include "object/handler_links.h"
#include "object/packet_merger.h"
#include "object/player_info.h"
#include "game/protocol.h"
#include "game/server_hosts.h"
#include "game/server_log_budget.h"
#include "game/traffic.h"

class BRISKEL;
class GAME;
class GAME_OBJECT;
class INFO_RESPONDER;
class MASTER_ADVERTISER;
class OBJ_HANDLER;
struct GAME_SETTINGS;
struct LINK_CHANNEL;
struct LINK_CONN;

// A file every client must hold, by its name inside the data directory, with
// the CRC-32 of the server's copy.
struct RESOURCE_ENTRY {
  std::string name;  // at most 159 characters
  uint32_t crc = 0;
  int16_t index = 0;
};

// The authoritative side of a session: 16 player slots, the listeners, each
// newcomer's handshake (registration, password, file checks, level, clock
// check), the level's objects, the players' controls, replication paced per
// player, the player table, and the traffic limit per player.
//
// Time is counted in server ticks (50 a second). Everything a peer sends is
// bounded per tick and per queue; a peer that breaks the handshake's order or
// sends what no client sends is disconnected with "protocol error". Main
// thread only.
class SERVER : public OBJECT_SERVER {
 public:
  // Listener bits given at construction.
  enum : uint32_t {
    NO_NETWORK_LISTENER = 0x1,  // single player
    NO_LOCAL_LISTENER = 0x2,    // dedicated server
  };
  enum { RUN_STOPPED = 1, RUN_RUNNING = 2 };

  // Limits and intervals, in server ticks. A newcomer must reach the game
  // within the deadline of its connection, whatever it sends meanwhile.
  static constexpr int32_t HANDSHAKE_DEADLINE = 1000;
  static constexpr int32_t GAME_SILENCE = 800;
  static constexpr int32_t PING_INTERVAL = 250;
  static constexpr int32_t KEEPALIVE_AFTER = 15;
  static constexpr int32_t CHANNEL_AGAIN_AFTER = 25;
  // What one slot may cost per tick and hold.
  static constexpr int32_t RECEIVE_BUFFER = 16384;
  static constexpr int32_t RELIABLE_READS_PER_TICK = 32;
  static constexpr int32_t DATAGRAM_READS_PER_TICK = 32;
  static constexpr int32_t INCOMING_LIMIT = 64;
  static constexpr int32_t MESSAGES_PER_TICK = 6;
  // Slots in the handshake at once from one remote host; more are refused
  // (for what it is, not as a full server) and take no slot.
  static constexpr int32_t HANDSHAKES_PER_HOST = 4;
  // A peer can connect again and again at will, so the log tells of a remote
  // host's connections (each one's lines from its arrival to its departure)
  // up to CONNECTION_LOG_BURST at once, then one every CONNECTION_LOG_INTERVAL
  // ticks, and counts the rest once a second, naming at most
  // HOSTS_NAMED_PER_SECOND hosts. Two rounds of a host's handshakes fit the
  // burst. Many hosts together are bounded by the server's log budget
  // (server_log_budget.h). The in-process client's are always told.
  static constexpr int32_t CONNECTION_LOG_BURST = 2 * HANDSHAKES_PER_HOST;
  static constexpr int32_t CONNECTION_LOG_INTERVAL = 50;
  static constexpr int32_t HOSTS_NAMED_PER_SECOND = 3;
  // A reliable backlog beyond this is a client that stopped acknowledging.
  static constexpr int32_t RELIABLE_BACKLOG_LIMIT = 4096;
  static constexpr int32_t BUNDLE_SIZE = 256;
  // A player's ship events (weapon switches) become events to every client,
  // which leave one bundle a tick; while this many wait, the player's are
  // dropped, so a client sending faster than that can't grow the queue.
  static constexpr int32_t SHIP_EVENT_BACKLOG = 64;
  // A control word applied this often gives what any more applications give.
  static constexpr uint32_t MAX_CONTROL_REPLAYS = 11;
  // The least sv_maxrate besides 0 (no limit): a newcomer's handshake sends
  // some 530 bytes, a longer level name a few more, so with this budget a
  // second the handshake is never held back. Below it the first bundle of
  // each second still goes, but a player waits seconds to join and then
  // sees the game in jerks of a second.
  static constexpr uint32_t LEAST_MAX_RATE = 1024;
  // A player's chat: a line every CHAT_INTERVAL ticks (two a second), up to
  // CHAT_BURST at once after a pause; more are dropped. A player's host keeps
  // the credit it left with until it is back, so a rejoin brings no new
  // burst. Nobody is sent chat while this many reliable messages wait for it,
  // so others' chat can't push a slow player over its backlog limit.
  static constexpr int32_t CHAT_INTERVAL = 25;
  static constexpr int32_t CHAT_BURST = 5;
  static constexpr int32_t CHAT_BACKLOG = 256;

  // session may be null (tests): then no player event reaches a session and
  // a registered player stays in state 6 without a ship.
  SERVER(uint32_t listener_bits, GAME* session);
  ~SERVER() override;
  SERVER(const SERVER&) = delete;
  SERVER& operator=(const SERVER&) = delete;

  // The level's tile engine, then its object handler (the fatal error routine
  // runs when the tile engine is missing). Neither is owned.
  void set_map(BRISKEL* tiles);
  void set_obj_handler(OBJ_HANDLER* handler);
  // The session's own copies, which outlive the server.
  void set_info(SERVER_INFO* info, GAME_SETTINGS* settings);
  // Adds the file name in the data directory's folder to what clients must
  // hold, named "<folder>/<name>", when it exists; a missing file adds
  // nothing.
  void build_resource_list(const char* folder, const char* name);
  void free_resource_list();
  const std::vector<RESOURCE_ENTRY>& get_resources() const { return resources; }

  // Opens the listeners and the game-info channel; false, with everything
  // opened here closed again, when one can't be opened or when running.
  // With a network listener and sv_advertise set, the server also announces
  // itself to the master server that vrn2.cfg names ([NET] MASTER), which
  // needs Allegro's configuration started.
  bool start();
  // Disconnects every player with "server down" and closes the listeners and
  // the master conn; false unless running.
  bool stop();
  // One server tick; runs whether started or not.
  void tick();

  // Queues a message for a slot on its reliable or unreliable path; false,
  // with a log line, for a slot outside 0..15, a free slot, or a slot
  // without that path.
  bool send_to_client(int32_t slot, const void* data, int32_t size, bool reliable);
  // Encodes a message of the protocol and queues it.
  template <class MSG>
  bool send_message(int32_t slot, const MSG& message, bool reliable);
  // Every slot in the game, in slot order, until one fails.
  bool send_to_all(const void* data, int32_t size, bool reliable);
  // MSG_TEXT to every in-game slot of the team, or to all for team -1;
  // with a backlog cap, only to those with fewer reliable messages waiting.
  void broadcast_message(const char* text, int32_t team, int32_t backlog_cap = INT32_MAX);
  // Gives an in-game player its ship.
  void assign_ship(int32_t slot, GAME_OBJECT* ship);
  // A ship was destroyed (the object handler's notice): its owner dies, the
  // owner of the attacker's creator scores.
  void object_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker) override;

  void send_player_info(bool forced);
  void send_all_player_info() { send_player_info(true); }
  void send_replication(int32_t slot, int32_t object_id);
  void send_all_replications(int32_t slot);
  void send_new_replications();
  void replicate();

  // Ends the slot: the session hears of it, the client gets the reason
  // unless quiet, its host keeps its chat credit, the slot is zeroed.
  void disconnect(int32_t slot, const char* reason, bool quiet);

  // --- accessors ---
  OBJ_HANDLER* get_obj_handler() const { return obj_handler; }
  PLAYER_INFO* get_player_table() { return players; }
  // The player count of the server's description, -1 without one.
  int32_t get_player_count() const;
  int32_t get_run_state() const { return run_state; }
  int32_t get_tick() const { return server_tick; }
  int32_t get_out_rate() const { return traffic.out_rate; }
  int32_t get_in_rate() const { return traffic.in_rate; }
  int32_t get_out_rate_max() const { return traffic.out_rate_max; }
  int32_t get_in_rate_max() const { return traffic.in_rate_max; }
  // The listeners (the Local Host one first when both are open).
  const std::vector<LINK_CONN*>& get_listeners() const { return listeners; }

  // A slot's queues, for diagnostics and tests.
  struct QUEUE_SIZES {
    int32_t incoming;
    int32_t reliable;
    int32_t unreliable;
  };
  QUEUE_SIZES get_queue_sizes(int32_t slot) const;
  // Datagrams dropped because the slot's incoming queue was full.
  int32_t get_dropped_datagrams(int32_t slot) const;

 private:
  // Lines a player can cause again and again within one connection; each is
  // logged at most once a second per slot, and a remote player's repeats
  // spend the server's budget of repeated lines too.
  enum REPEATED_LINE {
    LINE_CHANNEL_ADDRESS,
    LINE_BAD_CHANNEL_ADDRESS,
    LINE_MALFORMED,
    LINE_PING,
    LINE_SYNC_AGAIN,
    LINE_EVENT_BACKLOG,
    LINE_CHAT_DROPPED,
    REPEATED_LINES
  };

  // What the handshake and the sending keep per slot beside its PLAYER_INFO.
  struct SLOT_BOOK {
    LIST<PACKET_RECORD> incoming;
    LIST<PACKET_RECORD> reliable;
    LIST<PACKET_RECORD> unreliable;
    // The player information last sent for the slot.
    int32_t sent_state = 0;
    uint8_t sent_team = 0;
    char sent_name[PLAYER_NAME_SIZE] = {};
    int32_t sent_deaths = 0;
    int32_t sent_kills = 0;
    uint16_t sent_ping = 0;
    int32_t sent_ship_id = -1;
    // Handshake progress.
    int32_t connect_tick = 0;
    bool registered = false;
    int32_t file_index = -1;  // the index of the last MSG_FILECHECK sent
    bool level_name_sent = false;
    bool channel_target_set = false;
    // Where the queued MSG_RATE_LIMIT stands in the reliable queue; -1 none.
    int32_t rate_limit_position = -1;
    int32_t dropped_datagrams = 0;
    // The player's chat credit, and whether it was told to slow down since
    // its last line went out.
    CREDIT chat;
    bool chat_warned = false;
    // Whether the log tells of this connection (CONNECTION_LOG_BURST), and
    // the limits of its repeated lines.
    bool logged = false;
    LOG_LIMITER repeated[REPEATED_LINES];
    // Set by a reader that found the peer breaking the protocol; the slot is
    // disconnected at the next safe point of the tick.
    bool protocol_error = false;
  };

  bool valid_slot(int32_t slot) const { return slot >= 0 && slot < MAX_PLAYERS; }
  bool in_game(int32_t slot) const { return players[slot].state == 6 || players[slot].state == 7; }
  void clear_queues(int32_t slot);
  void close_listeners();
  void start_advertising();
  // What the log left out since the last report: the hosts with the most
  // named, the rest in one count.
  void report_unlogged();
  // A line of the slot's player, written when its connection is logged.
  void log_player(int32_t slot, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // A line the player can repeat at will: also at most one a second, and
  // a remote player's repeats only while the server's budget lasts.
  void log_repeated(int32_t slot, REPEATED_LINE line, int level, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  // server_net.cpp
  void poll_packets();
  void poll_slot(int32_t slot, uint8_t* buffer);
  // The next ready incoming message, at most max bytes; 0 when none.
  int32_t receive_packet(int32_t slot, uint8_t* buffer, int32_t max);
  void send_queued();
  // Bundles what the slot's queues hold onto its connection and channel;
  // unbudgeted, the reason of a refusal or disconnection goes out whatever
  // the period's sv_maxrate budget left.
  void send_slot_queues(int32_t slot, bool budgeted);
  // Every 50 ticks: each slot's budget starts afresh.
  void new_rate_period();
  void queue_rate_limit(int32_t slot);
  // Disconnects slots a reader flagged and slots whose backlog overflowed.
  void drop_misbehaving_slots();

  // server_handshake.cpp
  void handle_connecting();
  void handle_handshake(int32_t slot);
  // False when the slot is gone or must go.
  bool handshake_message(int32_t slot, const uint8_t* data, int32_t size);
  void handle_registration(int32_t slot, const REGISTRATION_MSG& m);
  // An answer to the file check last sent, in the state that waits for it.
  bool file_answer_expected(int32_t slot, uint16_t index) const;
  // Slots in the handshake whose connection comes from the host of peer.
  int32_t handshakes_from(const char* peer) const;
  // Whether the log tells of a new connection from a remote peer: its host's
  // credit, then the server's for connections or for refusals.
  bool connection_logged(const char* peer, bool refused);
  void handle_file_answer(int32_t slot, uint8_t type, uint16_t index, uint32_t crc);
  void send_filecheck(int32_t slot, int32_t index);
  void send_level_name(int32_t slot);
  void accept(LINK_CONN* conn);

  // server_game.cpp
  void handle_clients();
  void handle_client(int32_t slot);
  void handle_controls(int32_t slot, const CONTROLS_MSG& m);
  void relay_chat(int32_t slot, const SAY_MSG& m);
  void raise_netspeed(int32_t slot);
  void replicate_to(int32_t slot);

  uint32_t listener_bits;
  GAME* game;
  PLAYER_INFO players[MAX_PLAYERS];
  SLOT_BOOK books[MAX_PLAYERS];
  std::vector<LINK_CONN*> listeners;
  std::vector<LINK_CHANNEL*> channels;
  int32_t run_state = RUN_STOPPED;
  OBJ_HANDLER* obj_handler = nullptr;
  BRISKEL* tiles = nullptr;
  int32_t server_tick = 0;
  int32_t last_player_info_tick = 0;
  TRAFFIC traffic;
  SERVER_INFO* info = nullptr;
  GAME_SETTINGS* settings = nullptr;
  std::vector<RESOURCE_ENTRY> resources;
  SERVER_HOSTS hosts;
  SERVER_LOG_BUDGET log_budget;
  // While running with a network listener: the answers to browsers on the
  // game-info channel, and the announcements to the master server.
  std::unique_ptr<INFO_RESPONDER> info_responder;
  std::unique_ptr<MASTER_ADVERTISER> advertiser;
};

template <class MSG>
bool SERVER::send_message(int32_t slot, const MSG& message, bool reliable)
{
  uint8_t buffer[MAX_GAME_MESSAGE];
  BYTE_WRITER out(buffer, sizeof buffer);
  if (!encode(out, message))
    return false;
  return send_to_client(slot, buffer, int32_t(out.size()), reliable);
}
