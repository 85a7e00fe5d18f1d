/*
 * Runs a whole session by hand in one process. The constructor copies the program-wide game
 * settings and overrides them from the options. start makes a GAME, single-player over Local Host
 * and dedicated otherwise, and starts its server. Extra clients sit in seats, each with its own
 * control word. tick runs before_tick, the server and then every client, swapping each seat's word
 * into the global player_controls for that client's step; pick_port_pair probes UDP sockets for
 * two adjacent free ports.
 */
#include "session_harness.h"

#include <cstring>

#include "game/client.h"
#include "game/game.h"
#include "game/level.h"
#include "game/protocol.h"
#include "game/server.h"
#include "netlink/link.h"
#include "platform/net_socket.h"
#include "tiles/briskel.h"

SESSION_HARNESS::SESSION_HARNESS(const OPTIONS& given) : options(given)
{
  // Starts from the global settings, so anything the options don't set comes from there.
  settings = game_settings;
  set_text(settings.level_file, options.level.c_str());
  set_text(settings.password, options.password.c_str());
  settings.max_players = options.max_players;
  settings.game_port = options.game_port;
  settings.max_rate = options.max_rate;
  settings.netspeed = options.netspeed;
  settings.advertise = 0;
}

SESSION_HARNESS::~SESSION_HARNESS()
{
  clients.clear();
  game.reset();
}

bool SESSION_HARNESS::start()
{
  const bool in_process = options.driver == LINK_DRIVER_LOCAL_HOST;
  game = std::make_unique<GAME>(in_process ? SESSION_SINGLE : SESSION_DEDICATED, 1, &settings);
  if (!game->init() || !game->get_server()->start())
    return false;
  if (!in_process || !options.own_client)
    return true;
  game->get_client()->set_name(options.own_name.c_str());
  game->get_client()->set_password(options.password.c_str());
  // "0" is the in-process Local Host target, the same one add_client uses for that driver.
  return game->get_client()->connect("0");
}

SERVER* SESSION_HARNESS::get_server() const { return game ? game->get_server() : nullptr; }

LEVEL* SESSION_HARNESS::get_level() const { return game ? game->get_level() : nullptr; }

int SESSION_HARNESS::add_client(const std::string& name)
{
  SEAT seat;
  seat.client = std::make_unique<CLIENT>(options.driver, nullptr);
  seat.client->set_level(get_level());
  seat.client->set_netspeed(options.netspeed);
  seat.client->set_name(name.c_str());
  seat.client->set_password(options.password.c_str());
  const std::string target =
      options.driver == LINK_DRIVER_LOCAL_HOST ? "0" : "127.0.0.1:" + std::to_string(options.game_port);
  if (!seat.client->connect(target.c_str()))
    return -1;
  // A seat emptied by remove_client is reused first, so the other clients keep their indexes; the
  // soak test relies on a newcomer taking the leaver's index.
  for (size_t i = 0; i < clients.size(); i++) {
    if (!clients[i].client) {
      clients[i] = std::move(seat);
      return int(i);
    }
  }
  clients.push_back(std::move(seat));
  return int(clients.size()) - 1;
}

void SESSION_HARNESS::remove_client(int index)
{
  if (index >= 0 && index < client_count()) {
    clients[size_t(index)].client.reset();
    clients[size_t(index)].controls = 0;
  }
}

CLIENT* SESSION_HARNESS::client(int index) const
{
  return index >= 0 && index < client_count() ? clients[size_t(index)].client.get() : nullptr;
}

// at() throws for an index out of range, unlike client(), which returns null.
uint32_t& SESSION_HARNESS::controls(int index) { return clients.at(size_t(index)).controls; }

void SESSION_HARNESS::tick()
{
  if (before_tick)
    before_tick();
  tick_server();
  tick_clients();
}

void SESSION_HARNESS::tick_server()
{
  if (get_level() && get_level()->get_tile_engine())
    get_level()->get_tile_engine()->animate();
  get_server()->tick();
}

void SESSION_HARNESS::tick_clients()
{
  if (options.own_client && game->get_client())
    step(game->get_client());
  // The client reads the one program-wide control word: each gets its own
  // for its tick.
  const uint32_t kept = player_controls;
  for (SEAT& seat : clients) {
    if (!seat.client)
      continue;
    player_controls = seat.controls;
    step(seat.client.get());
    // The client may have cleared bits, such as the weapon bits once its ship took them, so the
    // word is read back into the seat.
    seat.controls = player_controls;
  }
  player_controls = kept;
}

void SESSION_HARNESS::step(CLIENT* client)
{
  const int32_t state = client->get_state();
  // From CONNECTING through GRANTED the client is still in its handshake; any other state gets the
  // regular game step.
  if (state >= CLIENT::CONNECTING && state <= CLIENT::GRANTED)
    client->check_connect();
  else
    client->handle();
}

bool SESSION_HARNESS::run_until(const std::function<bool()>& done, int ticks)
{
  for (int i = 0; i < ticks; i++) {
    if (done())
      return true;
    tick();
  }
  // done is checked before each tick and once after the last, so a ticks of 0 only tests it, and a
  // condition already met costs no tick.
  return done();
}

int pick_port_pair()
{
  for (int attempt = 0; attempt < 20; attempt++) {
    int first = net_udp_socket();
    NET_ADDRESS a = {0, 0};
    // Port 0xFFFF is rejected because its successor would not fit a 16-bit port.
    if (first < 0 || net_bind(first, a) != 0 || net_local_address(first, &a) != 0 || a.port == 0xFFFF) {
      if (first >= 0)
        net_close(first);
      continue;
    }
    int second = net_udp_socket();
    NET_ADDRESS b = {0, uint16_t(a.port + 1)};
    const bool free = second >= 0 && net_bind(second, b) == 0;
    if (second >= 0)
      net_close(second);
    net_close(first);
    if (free)
      return a.port;
  }
  return 0;
}
