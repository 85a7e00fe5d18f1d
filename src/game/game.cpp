#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/tick_step.h"
#include "game/client.h"
#include "game/hud_data.h"
#include "game/level.h"
#include "game/server.h"
#include "game/viewport.h"
#include "netlink/link.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"

GAME* GAME::current = nullptr;
uint32_t player_controls = 0;

namespace {
// Player ships are drawn at half their class's size.
constexpr float SHIP_SCALE = 0.5f;
// A ship spawned onto another would start inside it: no ship appears where
// one is this close.
constexpr int32_t SPAWN_CLEARANCE = 48;
// Without spawn points ships appear here, on map 0.
constexpr int32_t FALLBACK_SPAWN_X = 100;
constexpr int32_t FALLBACK_SPAWN_Y = 100;

void print(const char* text)
{
  if (console)
    console->print(text);
}

SESSION_FAILURE last_failure;

// The connection wait's screen is drawn again after this many ticks even when
// nothing it shows has changed.
constexpr int32_t WAIT_REFRESH_TICKS = 50;

// What the connection wait's screen depends on.
struct WAIT_SCREEN {
  uint32_t console_lines = 0;
  int32_t width = 0, height = 0;
  bool operator!=(const WAIT_SCREEN& o) const
  {
    return console_lines != o.console_lines || width != o.width || height != o.height;
  }
};

WAIT_SCREEN wait_screen_now()
{
  WAIT_SCREEN s;
  s.console_lines = console ? console->get_lines_added() : 0;
  s.width = screen_width;
  s.height = screen_height;
  return s;
}
}  // namespace

std::function<void(GAME*)> connection_wait_hook;

void note_session_failure(const SESSION_FAILURE& failure) { last_failure = failure; }

SESSION_FAILURE take_session_failure()
{
  SESSION_FAILURE failure = last_failure;
  last_failure = SESSION_FAILURE();
  return failure;
}

GAME::GAME(int32_t session_mode, int32_t session_flag, const GAME_SETTINGS* session_settings)
    : mode(session_mode), flag(session_flag)
{
  std::memset(&server_info, 0, sizeof server_info);
  if (session_settings)
    settings = *session_settings;
  else
    std::memset(&settings, 0, sizeof settings);
  // Only the network hears a password: a single player's server admits its
  // own client without one, whatever the host form holds.
  if (mode == SESSION_SINGLE)
    settings.password[0] = 0;
  last_failure = SESSION_FAILURE();
  switch (mode) {
    case SESSION_DEDICATED:
      server = new (std::nothrow) SERVER(SERVER::NO_LOCAL_LISTENER, this);
      break;
    case SESSION_HOST:
      server = new (std::nothrow) SERVER(0, this);
      client = new (std::nothrow) CLIENT(LINK_DRIVER_LOCAL_HOST, this);
      break;
    case SESSION_JOIN:
      client = new (std::nothrow) CLIENT(LINK_DRIVER_WINSOCK_WIN, this);
      break;
    case SESSION_SINGLE:
      server = new (std::nothrow) SERVER(SERVER::NO_NETWORK_LISTENER, this);
      client = new (std::nothrow) CLIENT(LINK_DRIVER_LOCAL_HOST, this);
      break;
    default:
      break;
  }
  viewport = new (std::nothrow) VIEWPORT;
  if (((mode == SESSION_DEDICATED || mode == SESSION_HOST || mode == SESSION_SINGLE) && !server) ||
      ((mode == SESSION_HOST || mode == SESSION_JOIN || mode == SESSION_SINGLE) && !client) || !viewport)
    fatal_error("GAME::GAME: out of memory");
  players = server ? server->get_player_table() : client ? client->get_player_table() : nullptr;
  current = this;
  valid = 1;
}

GAME::~GAME()
{
  delete server;
  server = nullptr;
  delete client;
  client = nullptr;
  delete level;
  level = nullptr;
  delete viewport;
  viewport = nullptr;
  HUD_DATA::unload();
  if (current == this)
    current = nullptr;
}

bool GAME::init()
{
  if (state > NEW)
    return false;
  set_text(server_info.server_name, settings.server_name);
  set_text(server_info.level_file, settings.level_file);
  server_info.players = 0;
  server_info.max_players = settings.max_players;
  server_info.password_required = settings.password[0] ? 1 : 0;
  server_info.reserved = settings.reserved;
  server_info.port = settings.game_port;

  char path[512];
  data_path(path, sizeof path, "gfx", "hud_data.vrn");
  HUD_DATA::load(path);

  level = new (std::nothrow) LEVEL;
  if (!level || !level->create_level()) {
    delete level;
    level = nullptr;
    failed("unable to create the level");
    return false;
  }
  if (server) {
    if (!level->load_level(settings.level_file)) {
      delete level;
      level = nullptr;
      failed(std::string("unable to load the level <") + settings.level_file + ">");
      return false;
    }
    server->set_map(level->get_tile_engine());
    server->set_obj_handler(level->get_obj_handler());
    level->get_obj_handler()->set_server(server);
    server->set_info(&server_info, &settings);
    server->build_resource_list("maps", settings.level_file);
    players = server->get_player_table();
  }
  if (client) {
    client->set_level(level);
    client->set_netspeed(settings.netspeed);
    if (!server)
      players = client->get_player_table();
  }
  viewport->set_world(level->get_tile_engine(), client ? client->get_obj_handler() : level->get_obj_handler());
  viewport->set_rect(0, 0, screen_width, screen_height);
  if (gfx_control)
    gfx_control->upload_textures();
  state = READY;
  return true;
}

bool GAME::start()
{
  if (console) {
    console->open_instantly();
    console->set_immediate_output(true);
  }
  const bool single = mode == SESSION_SINGLE;
  print(single ? "starting singleplayer session:" : "starting multiplayer session:");
  print("------------------------------");
  bool may_run = false;
  if (server)
    print("starting server...");
  if (mode == SESSION_DEDICATED) {
    may_run = server->start();
    print(may_run ? "ok." : "failed.");
  } else if (client) {
    // The weapon keys are bound everywhere: digits typed into the menu's
    // fields, the editor's mode keys or a spectator's choice in an earlier
    // session would otherwise pick the first ship's weapon.
    player_controls &= ~CONTROL_WEAPONS;
    bool connecting = true;
    if (server && !server->start()) {
      // A port already taken would otherwise leave the client waiting for a
      // server that never listens.
      print("failed.");
      char reason[64];
      if (mode == SESSION_HOST)
        std::snprintf(reason, sizeof reason, "the server could not start on port %u", unsigned(settings.game_port));
      else
        std::snprintf(reason, sizeof reason, "the server could not start");
      failed(reason);
      connecting = false;
    }
    const char* shown_target = server ? "localhost" : settings.target;
    if (connecting) {
      client->set_name(settings.player_name);
      // Each server hears only the password meant for it: the host's own
      // client the host's, a joining one what the join form holds. A host's
      // password sent to the next server joined would give it away.
      client->set_password(mode == SESSION_JOIN ? settings.join_password : settings.password);
      char line[192];
      std::snprintf(line, sizeof line, "connecting to %s...", shown_target);
      print(line);
      connecting = client->connect(server ? "0" : settings.target);
    }
    if (connecting)
      run_handshake(shown_target);
    may_run = client->is_connected();
    print(may_run ? "connection established." : "connection failed.");
    // A handshake still under way was cancelled by the player, who needs no
    // word of it.
    if (!may_run && client->get_state() == CLIENT::IDLE && client->get_disconnect_reason()[0])
      failed(client->get_disconnect_reason());
  }
  print("------------------------------");
  if (console) {
    console->set_immediate_output(false);
    console->toggle();
  }
  if (!may_run)
    return false;
  state = RUNNING;
  return true;
}

void GAME::run_handshake(const char* target)
{
  // The waiting screen draws the console with it; a line drawn on its own
  // would flicker over the screen.
  if (console)
    console->set_immediate_output(false);
  TICK_STEP step;
  bool handshaking = true;
  bool drawn = false;
  WAIT_SCREEN shown;
  int32_t ticks_since_drawn = 0;
  while (handshaking && !quit_flag && !escape_held()) {
    while (handshaking && !escape_held() && step.due()) {
      if (server)
        server->tick();
      handshaking = client->check_connect();
      ++ticks_since_drawn;
    }
    link_service();
    const bool ticked = step.end_pass();
    if (connection_wait_hook)
      connection_wait_hook(this);
    // The screen is the console and two fixed lines: drawn at once, again
    // when the console has a new line or the mode changed, and once a second
    // for a window that was covered meanwhile (AllegroGL tells of no
    // exposure). Drawn every tick, the wait took most of a core on software
    // GL for a picture that doesn't change.
    const WAIT_SCREEN now = wait_screen_now();
    if (!drawn || now != shown || ticks_since_drawn >= WAIT_REFRESH_TICKS) {
      draw_connection_wait(target);
      drawn = true;
      shown = now;
      ticks_since_drawn = 0;
    }
    if (!ticked)
      tick_idle();
  }
  if (console)
    console->set_immediate_output(true);
}

void GAME::failed(const std::string& reason) const
{
  SESSION_FAILURE failure;
  failure.heading = mode == SESSION_JOIN ? "Unable to join the game:" : "Unable to start the game:";
  failure.reason = reason;
  system_log_level(LOG_LEVEL_INFO, "GAME: %s %s", failure.heading.c_str(), reason.c_str());
  note_session_failure(failure);
}

void GAME::update()
{
  if (level && level->get_tile_engine())
    level->get_tile_engine()->animate();
  if (server)
    server->tick();
  if (client) {
    client->handle();
    if (!client->is_connected())
      state = CONNECTION_FAILED;
  }
  viewport->update();
}

void GAME::player_entered(int32_t slot)
{
  if (!server)
    return;
  PLAYER_INFO& p = server->get_player_table()[slot];
  char line[MSG_TEXT_SIZE];
  std::snprintf(line, sizeof line, "<%s> has entered the game.", p.name);
  server->broadcast_message(line, -1);
  p.state = 7;
}

void GAME::player_left(int32_t slot)
{
  if (!server)
    return;
  PLAYER_INFO& p = server->get_player_table()[slot];
  char line[MSG_TEXT_SIZE];
  std::snprintf(line, sizeof line, "<%s> has left the game.", p.name);
  server->broadcast_message(line, -1);
  if (p.ship)
    p.ship->request_removal();
}

void GAME::player_input(int32_t slot, uint32_t controls)
{
  if (!server)
    return;
  if (server->get_player_table()[slot].ship_id < 0 && (controls & CONTROL_ATTACK1))
    player_spawn(slot);
}

void GAME::player_spawn(int32_t slot)
{
  if (!server)
    fatal_error("GAME::player_spawn(): should be called by server, but server doesn't exist!");
  std::vector<SPAWN_SPOT> spots = free_spawn_spots();
  // Every spot is taken: no ship yet, the trigger asks again next tick.
  if (spots.empty())
    return;
  const SPAWN_SPOT spot = spots[size_t(std::rand() % int(spots.size()))];
  const uint32_t ship_class = std::rand() % 2000 >= 1000 ? four_cc('S', 'F', '0', '2') : four_cc('S', 'F', '0', '1');
  OBJ_HANDLER* handler = server->get_obj_handler();
  GAME_OBJECT* ship = handler ? handler->create_object(ship_class, AUTH, spot.x, spot.y, spot.map, -1) : nullptr;
  if (!ship) {
    system_log_level(LOG_LEVEL_ERROR, "GAME::player_spawn(): unable to create a ship for slot %d", int(slot));
    return;
  }
  ship->set_scale(SHIP_SCALE);
  ship->add_flags(OBJF_PLAYER);
  ship->reset();
  server->assign_ship(slot, ship);
  server->get_player_table()[slot].state = 6;
}

std::vector<GAME::SPAWN_SPOT> GAME::free_spawn_spots() const
{
  std::vector<SPAWN_SPOT> spots;
  LIST<GAME_OBJECT>* points = level->get_spawn_points();
  for (LIST_NODE<GAME_OBJECT>* n = points ? points->first() : nullptr; n; n = n->next)
    spots.push_back(SPAWN_SPOT{n->get_data()->get_center_x(), n->get_data()->get_center_y(), n->get_data()->get_map()});
  if (spots.empty())
    spots.push_back(SPAWN_SPOT{FALLBACK_SPAWN_X, FALLBACK_SPAWN_Y, 0});
  OBJ_HANDLER* handler = server->get_obj_handler();
  auto taken = [&](const SPAWN_SPOT& spot) {
    for (LIST_NODE<GAME_OBJECT>* o = handler ? handler->first_object_node(spot.map) : nullptr; o; o = o->next) {
      const GAME_OBJECT* ship = o->get_data();
      if (ship->get_class() && ship->get_class()->get_group() == four_cc('S', 'H', 'I', 'P') && !ship->is_removed() &&
          std::abs(ship->get_center_x() - spot.x) < SPAWN_CLEARANCE &&
          std::abs(ship->get_center_y() - spot.y) < SPAWN_CLEARANCE)
        return true;
    }
    return false;
  };
  spots.erase(std::remove_if(spots.begin(), spots.end(), taken), spots.end());
  return spots;
}

void GAME::player_killed(int32_t slot, int32_t killer_id)
{
  if (!server)
    return;
  PLAYER_INFO* table = server->get_player_table();
  PLAYER_INFO& victim = table[slot];
  victim.deaths++;
  victim.state = 7;
  OBJ_HANDLER* handler = server->get_obj_handler();
  GAME_OBJECT* killer = killer_id >= 0 && handler ? handler->get_object_by_id(killer_id) : nullptr;
  GAME_OBJECT* creator = killer ? killer->get_creator() : nullptr;
  if (!creator)
    return;
  char line[MSG_TEXT_SIZE];
  const PLAYER_INFO* owner = creator->get_owner();
  if (owner)
    std::snprintf(line, sizeof line, "<%s> was killed by <%s>", victim.name, owner->name);
  else
    std::snprintf(line, sizeof line, "<%s> was killed", victim.name);
  server->broadcast_message(line, -1);
}

void GAME::player_scored(int32_t slot, int32_t)
{
  if (server)
    server->get_player_table()[slot].kills++;
}

void GAME::say(bool team, const char* text)
{
  if (client)
    client->say(team, text);
}

void GAME::add_message(const char* text) { viewport->add_message(text); }

int32_t GAME::get_server_player_count() const { return server ? server->get_player_count() : -1; }
