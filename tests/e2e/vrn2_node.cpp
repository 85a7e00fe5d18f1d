// A player of the game for end-to-end tests: the program's own start-up and
// shutdown in the current directory, without a display, around one session
// in join, host or single-player mode, steered and watched through the
// session's tick hook.
//
//   vrn2-node --mode join|host|single [--windowed] [--ticks N] [--trace FILE]
//             [--password WORD] [--at connected|ship|others|alone+N LINE] ...
//
// --password is the host's password in host mode and the one the server is
// given in join mode, as the host and join forms set them.
//
// --windowed runs the session in the program's 800 x 600 window, drawing
// every pass, and adds to the trace
//
//   font HEIGHT                             (once)
//   glerror FRAME CODE                      (each GL error, after its frame)
//   shot FRAME SX SY SW SH WX WY WW WH      (the frame a screenshot keeps)
//
// where S is the own ship's screen rectangle and W one wall field of layer 0
// wholly on screen, clear of the HUD and of every object (0 0 0 0 when there
// is none).
//
// --at runs a console line N ticks after the client is first connected,
// after its ship first arrives, after another player is first in the game
// (others), or after the last other player has left it again (alone):
// "+accelerate", "+accelerate 1" to let go, "quit". --ticks sets the quit
// flag once the session has run N ticks, a bound for runs whose peers go
// wrong. The trace names the level's maps, then records every tick:
//
//   map INDEX WIDTH HEIGHT                  (fields of layer 0)
//   event connected|ship|others|alone TICK MS   (when each first happened)
//   tick N MS CONNECTED STATE*16 SHIP OBJECTS [ship SLOT NAME SX SY CX CY]...
//
// MS is the monotonic clock (the same for every process of the machine),
// STATE the player table's states, SHIP the own ship's ID, OBJECTS the
// client's objects (the server's without a client); per slot with a ship its
// server copy's and client copy's positions, "-" where a copy isn't here.
// Before all of it comes
//
//   session MS                              (when the session starts)
//
// so that a join's time is the connected event's MS minus this one. The exit
// code is the program's.

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_module.h"
#include "base/console.h"
#include "base/drawer.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "game/client.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "game/level.h"
#include "game/server.h"
#include "game/viewport.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "platform/clock.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

namespace {

enum BASE { CONNECTED, SHIP, OTHERS, ALONE, BASES };
const char* const BASE_NAMES[BASES] = {"connected", "ship", "others", "alone"};

struct ACTION {
  BASE base;
  int32_t offset;
  std::string line;
  bool done = false;
};

struct NODE {
  int32_t mode = 0;
  bool windowed = false;
  int32_t tick_limit = 0;
  std::string password;
  std::vector<ACTION> actions;
  FILE* trace = nullptr;

  int32_t ticks = 0;
  // The tick at which each BASE first happened; -1 until then.
  int32_t at[BASES] = {-1, -1, -1, -1};
  bool maps_traced = false;
};

NODE node;

int usage()
{
  std::fprintf(stderr,
               "usage: vrn2-node --mode join|host|single [--windowed] [--ticks N] [--trace FILE] "
               "[--password WORD] [--at connected|ship|others|alone+N LINE]...\n");
  return 2;
}

bool parse_at(const char* when, const char* line)
{
  ACTION action;
  const char* plus = std::strchr(when, '+');
  if (!plus)
    return false;
  const std::string base(when, size_t(plus - when));
  int32_t b = 0;
  while (b < BASES && base != BASE_NAMES[b])
    b++;
  if (b == BASES)
    return false;
  action.base = BASE(b);
  action.offset = std::atoi(plus + 1);
  action.line = line;
  node.actions.push_back(action);
  return true;
}

bool parse(int argc, char** argv)
{
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--mode" && i + 1 < argc) {
      const std::string m = argv[++i];
      node.mode = m == "join" ? SESSION_JOIN : m == "host" ? SESSION_HOST : m == "single" ? SESSION_SINGLE : 0;
    } else if (a == "--password" && i + 1 < argc) {
      node.password = argv[++i];
    } else if (a == "--windowed") {
      node.windowed = true;
    } else if (a == "--ticks" && i + 1 < argc) {
      node.tick_limit = std::atoi(argv[++i]);
    } else if (a == "--trace" && i + 1 < argc) {
      node.trace = std::fopen(argv[++i], "w");
      if (!node.trace)
        return false;
    } else if (a == "--at" && i + 2 < argc) {
      if (!parse_at(argv[i + 1], argv[i + 2]))
        return false;
      i += 2;
    } else {
      return false;
    }
  }
  return node.mode != 0;
}

void trace_maps(GAME* game)
{
  BRISKEL* tiles = game->get_level() ? game->get_level()->get_tile_engine() : nullptr;
  if (!tiles)
    return;
  for (int32_t m = 0; m < tiles->get_map_count(); m++) {
    BRS_MAP* layer = tiles->get_map(m, 0);
    std::fprintf(node.trace, "map %d %d %d\n", int(m), layer ? int(layer->get_width()) : 0,
                 layer ? int(layer->get_height()) : 0);
  }
  node.maps_traced = true;
}

int32_t object_count(OBJ_HANDLER* handler)
{
  int32_t n = 0;
  for (int32_t m = 0; handler && m < handler->get_map_count(); m++)
    n += handler->get_object_count(m);
  return n;
}

void trace_tick(GAME* game)
{
  CLIENT* client = game->get_client();
  SERVER* server = game->get_server();
  const PLAYER_INFO* table = game->get_player_table();
  std::fprintf(node.trace, "tick %d %u %d", int(node.ticks), unsigned(platform_ms()),
               client && client->is_connected() ? 1 : 0);
  for (int32_t i = 0; i < MAX_PLAYERS; i++)
    std::fprintf(node.trace, " %d", table ? int(table[i].state) : 0);
  std::fprintf(node.trace, " %d %d", client ? int(client->get_own_record().ship_id) : -1,
               int(object_count(client ? client->get_obj_handler() : server ? server->get_obj_handler() : nullptr)));
  for (int32_t i = 0; i < MAX_PLAYERS; i++) {
    GAME_OBJECT* server_copy = server ? server->get_player_table()[i].ship : nullptr;
    GAME_OBJECT* client_copy = client ? client->get_player_ship(i) : nullptr;
    if (!server_copy && !client_copy)
      continue;
    std::fprintf(node.trace, " ship %d %s", int(i), table && table[i].name[0] ? table[i].name : "?");
    if (server_copy)
      std::fprintf(node.trace, " %d %d", int(server_copy->get_x()), int(server_copy->get_y()));
    else
      std::fprintf(node.trace, " - -");
    if (client_copy)
      std::fprintf(node.trace, " %d %d", int(client_copy->get_x()), int(client_copy->get_y()));
    else
      std::fprintf(node.trace, " - -");
  }
  std::fputc('\n', node.trace);
}

// Whether a player other than the client's own is in the game (state 6 or 7
// of the table).
bool others_in_game(GAME* game)
{
  CLIENT* client = game->get_client();
  const PLAYER_INFO* table = game->get_player_table();
  if (!client || !client->is_connected() || !table)
    return false;
  for (int32_t i = 0; i < MAX_PLAYERS; i++)
    if (i != client->get_own_record().slot && (table[i].state == 6 || table[i].state == 7))
      return true;
  return false;
}

// Notes the tick at which the base first happens; later calls change nothing.
void reached(BASE base)
{
  if (node.at[base] >= 0)
    return;
  node.at[base] = node.ticks;
  if (node.trace)
    std::fprintf(node.trace, "event %s %d %u\n", BASE_NAMES[base], int(node.ticks), unsigned(platform_ms()));
}

void on_tick(GAME* game)
{
  node.ticks++;
  CLIENT* client = game->get_client();
  if (client && client->is_connected())
    reached(CONNECTED);
  if (client && client->get_ship())
    reached(SHIP);
  if (others_in_game(game))
    reached(OTHERS);
  else if (node.at[OTHERS] >= 0)
    reached(ALONE);
  for (ACTION& a : node.actions) {
    const int32_t base = node.at[a.base];
    if (!a.done && base >= 0 && node.ticks >= base + a.offset) {
      a.done = true;
      console->execute(a.line.c_str());
    }
  }
  if (node.trace) {
    if (!node.maps_traced)
      trace_maps(game);
    trace_tick(game);
  }
  if (node.tick_limit > 0 && node.ticks >= node.tick_limit)
    quit_flag = 1;
}

struct SCREEN_RECT {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool overlaps(const SCREEN_RECT& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// What the HUD covers: the top rows (messages, scoreboard), the minimap and
// the bottom bar.
bool clear_of_hud(const SCREEN_RECT& r)
{
  const SCREEN_RECT minimap{screen_width - 160, 0, 160, 128};
  return r.x >= 0 && r.x + r.w <= screen_width && r.y >= 80 && r.y + r.h <= screen_height - 40 && !r.overlaps(minimap);
}

SCREEN_RECT on_screen(const VIEWPORT* view, const GAME_OBJECT* o)
{
  return SCREEN_RECT{view->world_to_screen_x(o->get_x()), view->world_to_screen_y(o->get_y()), o->get_scaled_width(),
                     o->get_scaled_height()};
}

// One wall field of layer 0 wholly on screen with nothing over it.
SCREEN_RECT free_wall_field(GAME* game)
{
  const VIEWPORT* view = game->get_viewport();
  BRISKEL* tiles = game->get_level() ? game->get_level()->get_tile_engine() : nullptr;
  BRS_MAP* walls = tiles ? tiles->get_map(0, 0) : nullptr;
  BRS_MAP* top = tiles ? tiles->get_map(0, 1) : nullptr;
  OBJ_HANDLER* objects = view->get_obj_handler();
  if (!walls)
    return SCREEN_RECT{};
  const int32_t size = walls->get_field_size();
  for (int32_t fy = 0; fy < walls->get_height(); fy++)
    for (int32_t fx = 0; fx < walls->get_width(); fx++) {
      const SCREEN_RECT r{view->world_to_screen_x(fx * size), view->world_to_screen_y(fy * size), size, size};
      if (!clear_of_hud(r) || !walls->get_fieldm(fx, fy, false) || (top && top->get_fieldm(fx, fy, false)))
        continue;
      bool covered = false;
      for (LIST_NODE<GAME_OBJECT>* n = objects ? objects->first_object_node(0) : nullptr; n && !covered; n = n->next)
        covered = on_screen(view, n->get_data()).overlaps(r);
      if (!covered)
        return r;
    }
  return SCREEN_RECT{};
}

// A drawer, so it runs in every frame of a windowed run after the session's
// own drawing: GL's errors of the frame, and where the frame a screenshot
// keeps shows what.
class FRAME_WATCH : public DRAWER {
 public:
  void draw() override
  {
    frame++;
    if (!node.trace)
      return;
    if (!font_traced && default_font) {
      std::fprintf(node.trace, "font %d\n", int(default_font->get_height()));
      font_traced = true;
    }
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
      std::fprintf(node.trace, "glerror %d %u\n", int(frame), unsigned(e));
    GAME* game = GAME::running();
    if (!screenshot_pending || !game || !game->get_client())
      return;
    const GAME_OBJECT* ship = game->get_client()->get_ship();
    const SCREEN_RECT s = ship ? on_screen(game->get_viewport(), ship) : SCREEN_RECT{};
    const SCREEN_RECT w = free_wall_field(game);
    std::fprintf(node.trace, "shot %d %d %d %d %d %d %d %d %d\n", int(frame), int(s.x), int(s.y), int(s.w), int(s.h),
                 int(w.x), int(w.y), int(w.w), int(w.h));
  }

 private:
  int32_t frame = 0;
  bool font_traced = false;
};

FRAME_WATCH frame_watch;

}  // namespace

int main(int argc, char** argv)
{
  if (!parse(argc, argv))
    return usage();
  logging_enabled = 1;
  quick_start = node.windowed ? 0 : 1;
  main_init();
  if (node.windowed)
    gfx_control->add_drawer(&frame_watch);
  session_tick_hook = on_tick;
  char* password = node.mode == SESSION_JOIN ? game_settings.join_password : game_settings.password;
  std::snprintf(password, sizeof game_settings.password, "%s", node.password.c_str());
  if (node.trace)
    std::fprintf(node.trace, "session %u\n", unsigned(platform_ms()));
  if (!quit_flag)
    run_session(node.mode, 1, &game_settings);
  session_tick_hook = nullptr;
  if (node.windowed)
    gfx_control->remove_drawer(&frame_watch);
  if (node.trace)
    std::fclose(node.trace);
  main_shutdown();
  return 0;
}
