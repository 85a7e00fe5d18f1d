// The server's tick with sixteen players on 127.0.0.1 and 300 ships circling
// on test.vrm: what one session tick costs the server, and the bytes it sends
// each player, at the default netspeed (4) and the fastest (1).
// Run: scripts/bench.sh (which builds build/bench with the tests' harness).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/system.h"
#include "bench_start.h"
#include "game/client.h"
#include "game/game.h"
#include "game/level.h"
#include "game/protocol.h"
#include "game/server.h"
#include "mkdata/object_system.h"
#include "netlink/link.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/clock.h"
#include "session_harness.h"
#include "tiles/briskel.h"

namespace {

constexpr int PLAYERS = 16;
constexpr int SHIPS = 300;
constexpr uint32_t SHIP_CLASS = four_cc('S', 'F', '0', '1');
constexpr uint32_t CIRCLING = CONTROL_ACCELERATE | CONTROL_TURNLEFT;

// The dedicated server's start as far as a session needs it: the object
// system over the data set, and the link layer with the Local Host and
// Internet drivers on the real clock. Once per run.
void start_world()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  bench_start_headless("vrn2-server-bench");
  new MKDATA_OBJECT_SYSTEM(data_dir);  // for the whole run
  if (link_init() != 0)
    std::abort();
  LINK_DRIVER_LIST* wanted = link_driver_list_create();
  link_driver_list_add(wanted, LINK_DRIVER_LOCAL_HOST);
  link_driver_list_add(wanted, LINK_DRIVER_WINSOCK_WIN);
  link_init_drivers(wanted);
  link_driver_list_destroy(wanted);
}

// Sixteen players in the game, each with a ship of its own, and 300 more
// ships, player-controlled so that no bot steers them, spread over the
// level's open space.
std::unique_ptr<SESSION_HARNESS> make_session(int netspeed, benchmark::State& state)
{
  SESSION_HARNESS::OPTIONS options;
  options.driver = LINK_DRIVER_WINSOCK_WIN;
  options.level = "test.vrm";
  options.netspeed = uint8_t(netspeed);
  options.game_port = uint32_t(pick_port_pair());
  auto session = std::make_unique<SESSION_HARNESS>(options);
  if (options.game_port == 0 || !session->start()) {
    state.SkipWithError("the server didn't start");
    return nullptr;
  }
  // Connecting waits on the link layer's real resend clock, so set-up ticks
  // are paced; 10,000 of them is 20 s at most.
  session->before_tick = [] { platform_sleep_ms(2); };
  // Every player comes from this host, which the server lets only a few
  // newcomers at a time into the handshake: they come a few at a time.
  for (int i = 0; i < PLAYERS; i++) {
    if (session->add_client("player" + std::to_string(i)) != i) {
      state.SkipWithError("a player couldn't connect");
      return nullptr;
    }
    // Flying on makes room on the spawn point for the next ship.
    session->controls(i) = CONTROL_ATTACK1 | CONTROL_ACCELERATE;
    const int added = i + 1;
    auto all_in = [&] {
      for (int j = 0; j < added; j++) {
        if (!session->client(j)->is_connected())
          return false;
      }
      return true;
    };
    if ((added % SERVER::HANDSHAKES_PER_HOST == 0 || added == PLAYERS) && !session->run_until(all_in, 10000)) {
      state.SkipWithError("the players didn't get into the game");
      return nullptr;
    }
  }
  auto all_have_ships = [&] {
    for (int i = 0; i < PLAYERS; i++) {
      if (!session->client(i)->get_ship())
        return false;
    }
    return true;
  };
  if (!session->run_until(all_have_ships, 10000)) {
    state.SkipWithError("the players didn't get their ships");
    return nullptr;
  }
  for (int i = 0; i < PLAYERS; i++)
    session->controls(i) = 0;
  OBJ_HANDLER* handler = session->get_server()->get_obj_handler();
  for (int i = 0; i < SHIPS; i++) {
    const int32_t x = 96 + (i % 20) * 144;
    const int32_t y = 96 + (i / 20) * 120;
    GAME_OBJECT* ship = handler->create_object(SHIP_CLASS, AUTH, x, y, 0, -1);
    if (!ship) {
      state.SkipWithError("a ship couldn't be made");
      return nullptr;
    }
    ship->set_scale(0.5f);
    ship->add_flags(OBJF_PLAYER);
    ship->reset();
  }
  // The announcements of the new ships go out before the timing starts.
  for (int i = 0; i < 100; i++)
    session->tick();
  session->before_tick = nullptr;
  return session;
}

void server_tick(benchmark::State& state)
{
  start_world();
  std::unique_ptr<SESSION_HARNESS> session = make_session(int(state.range(0)), state);
  if (!session)
    return;
  SERVER* server = session->get_server();
  OBJ_HANDLER* handler = server->get_obj_handler();
  BRISKEL* tiles = session->get_level()->get_tile_engine();
  double rate_sum = 0;
  int rate_samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t m = 0; m < handler->get_map_count(); m++) {
      for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(m); n; n = n->next) {
        GAME_OBJECT* object = n->get_data();
        if (object->get_class()->get_id() == SHIP_CLASS && !object->get_owner())
          object->control(CIRCLING);
      }
    }
    tiles->animate();
    state.ResumeTiming();
    server->tick();
    state.PauseTiming();
    session->tick_clients();
    if (server->get_tick() % 50 == 0) {
      rate_sum += server->get_out_rate();
      rate_samples++;
    }
    state.ResumeTiming();
  }
  // The outgoing rate is counted in bytes per 50 ticks: per second.
  state.counters["bytes_per_second_per_client"] = rate_samples ? rate_sum / rate_samples / PLAYERS : 0;
}

BENCHMARK(server_tick)->Arg(4)->Arg(1)->ArgName("n_speed")->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
