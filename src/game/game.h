#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/game_settings.h"
#include "game/protocol.h"

class CLIENT;
class LEVEL;
class SERVER;
class VIEWPORT;
struct PLAYER_INFO;

// Session modes.
enum SESSION_MODE : int32_t {
  SESSION_DEDICATED = 1,
  SESSION_HOST = 2,
  SESSION_JOIN = 3,
  SESSION_SINGLE = 4,
};

// The player's control word (PLAYER_CONTROLS bits): the player commands write
// it, the client reads it every tick. Kept between sessions.
extern uint32_t player_controls;

// One run of the game from leaving the menu (or starting as a dedicated
// server) to leaving the game: owns the server, client, level and view of
// the mode, drives them one session tick at a time, keeps the scores and
// turns the server's player events into ships and chat lines. At most one
// exists at a time. Main thread only.
class GAME {
 public:
  enum STATE : int32_t { NEW = 0, READY = 1, RUNNING = 2, CONNECTION_FAILED = 4 };

  // Copies the settings; creates the mode's server and client and the view.
  GAME(int32_t mode, int32_t flag, const GAME_SETTINGS* settings);
  // Deletes server, client, level and view, in this order.
  ~GAME();
  GAME(const GAME&) = delete;
  GAME& operator=(const GAME&) = delete;

  // Fills the server's description and makes the level (the server's side
  // loads it); false when already done or the level can't be made or loaded.
  bool init();
  // The connection phase: starts the server, connects the client and runs the
  // handshake; true when the session may run.
  bool start();
  // One session tick.
  void update();
  void draw();

  // --- the server's player events ---
  void player_entered(int32_t slot);
  void player_left(int32_t slot);
  void player_input(int32_t slot, uint32_t controls);
  void player_spawn(int32_t slot);
  // killer_id: the ID of the destroying object, -1 without one.
  void player_killed(int32_t slot, int32_t killer_id);
  void player_scored(int32_t slot, int32_t victim_ship_id);

  // A chat line through the client; nothing without one.
  void say(bool team, const char* text);
  // A line in the message area and on the console.
  void add_message(const char* text);

  // The server's player count, -1 without a server.
  int32_t get_server_player_count() const;
  int32_t get_mode() const { return mode; }
  int32_t get_state() const { return state; }
  LEVEL* get_level() const { return level; }
  VIEWPORT* get_viewport() const { return viewport; }
  SERVER* get_server() const { return server; }
  CLIENT* get_client() const { return client; }
  // The server's table with a server, else the client's mirror.
  PLAYER_INFO* get_player_table() const { return players; }
  const SERVER_INFO& get_server_info() const { return server_info; }

  // The running session, null while none exists.
  static GAME* running() { return current; }
  // The player commands; once, at program start-up.
  static void register_commands();

 private:
  static GAME* current;

  // Where a ship may appear: the level's spawn points (centres) or, without
  // any, the corner of map 0; only those no ship stands on.
  struct SPAWN_SPOT {
    int32_t x, y, map;
  };
  std::vector<SPAWN_SPOT> free_spawn_spots() const;
  // Per elapsed tick the server's tick and the client's handshake step, until
  // the handshake ends, with a screen that tells the player what he waits
  // for, drawn when it changes; target is the address as shown.
  void run_handshake(const char* target);
  // The console, the address being connected to and how to cancel.
  void draw_connection_wait(const char* target) const;
  // Keeps the reason this session couldn't start for the menu.
  void failed(const std::string& reason) const;

  uint8_t valid = 0;
  int32_t mode;
  int32_t flag;
  SERVER_INFO server_info;
  GAME_SETTINGS settings;
  int32_t state = NEW;
  CLIENT* client = nullptr;
  SERVER* server = nullptr;
  PLAYER_INFO* players = nullptr;
  LEVEL* level = nullptr;
  VIEWPORT* viewport = nullptr;
};

// How run_session went: the session ran, or why it never did.
enum SESSION_RESULT : int32_t {
  SESSION_RAN = 0,
  // The level couldn't be made or loaded.
  SESSION_NO_LEVEL = 1,
  // The server couldn't listen, or the client didn't get in.
  SESSION_NOT_STARTED = 2,
};

// Runs one whole session and returns when it ends.
SESSION_RESULT run_session(int32_t mode, int32_t flag, GAME_SETTINGS* settings);

// Why the last session couldn't start: the server's refusal, no answer, a
// level or server that didn't load or start. A session that starts, or that
// the player leaves while connecting, leaves none.
struct SESSION_FAILURE {
  std::string heading;  // what failed: joining, or starting the game
  std::string reason;   // empty when nothing failed
};
// Kept by a session that couldn't start, replacing any earlier one.
void note_session_failure(const SESSION_FAILURE& failure);
// The last session's failure, forgotten as it is handed out: the player is
// told once.
SESSION_FAILURE take_session_failure();

// Escape held down on the keyboard: it ends the connection phase and the
// session.
bool escape_held();

// Run after every session tick with the session; null in the program. Test
// programs watch and steer a running session through it.
extern std::function<void(GAME*)> session_tick_hook;
// Run once per pass of the connection phase's wait, after its ticks and
// before its screen is drawn; null in the program. Test programs steer the
// wait through it.
extern std::function<void(GAME*)> connection_wait_hook;
