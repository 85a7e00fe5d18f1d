#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_settings.h"

class CLIENT;
class GAME;
class LEVEL;
class SERVER;

// A whole session in one process, ticked by hand: a server with its level
// (made by a GAME, which also turns player events into ships) and any number
// of clients connecting to it on one driver, each with a control word of its
// own. For tests, the soak run and the server benchmark.
//
// The caller has the object system (classes, sprites) and the link layer
// running, and data_dir naming a data set. Over the Local Host driver the
// server listens in-process only (as single player has it, its own client
// left idle); over any other driver it listens on game_port of 127.0.0.1 as
// a dedicated server does. Main thread only.
class SESSION_HARNESS {
 public:
  struct OPTIONS {
    // The clients' driver: Local Host (2), the Internet driver (4) or a test
    // driver around it, whose datagrams the server's Internet driver takes.
    int driver = 2;
    std::string level = "duel.vrm";
    uint8_t max_players = 16;
    uint32_t game_port = 0;
    uint32_t max_rate = 0;
    uint8_t netspeed = 4;
    std::string password;
    // Over Local Host: the session's own client (the single player's) joins
    // too, named own_name, reading the program-wide control word.
    bool own_client = false;
    std::string own_name = "solo";
  };

  explicit SESSION_HARNESS(const OPTIONS& options);
  ~SESSION_HARNESS();
  SESSION_HARNESS(const SESSION_HARNESS&) = delete;
  SESSION_HARNESS& operator=(const SESSION_HARNESS&) = delete;

  // Loads the level and starts the server (and connects the own client);
  // false when any of it fails.
  bool start();

  // A new client that starts connecting; its index, or -1 when it can't.
  int add_client(const std::string& name);
  // The client goes, telling the server it quits.
  void remove_client(int index);
  int client_count() const { return int(clients.size()); }
  // Null for a removed client.
  CLIENT* client(int index) const;
  // The control word the client sends; the client clears the weapon bits
  // once its ship took them, as the player's own word.
  uint32_t& controls(int index);

  // One session tick: before_tick, tick_server, tick_clients.
  void tick();
  // The tile animation and the server's tick.
  void tick_server();
  // Every client's handshake step or game tick, the own client's first.
  void tick_clients();
  // Ticks until done holds; false when it didn't within ticks.
  bool run_until(const std::function<bool()>& done, int ticks);
  // Run before every tick (a test's clock).
  std::function<void()> before_tick;

  GAME* get_game() const { return game.get(); }
  SERVER* get_server() const;
  LEVEL* get_level() const;
  const GAME_SETTINGS& get_settings() const { return settings; }

 private:
  static void step(CLIENT* client);

  struct SEAT {
    std::unique_ptr<CLIENT> client;
    uint32_t controls = 0;
  };

  OPTIONS options;
  GAME_SETTINGS settings;
  std::unique_ptr<GAME> game;
  std::vector<SEAT> clients;
};

// A port P on this machine with P + 1 free as well, as a server's game port
// and info port need; 0 when none was found. Another process may still take
// them before the server does: callers try again once.
int pick_port_pair();
