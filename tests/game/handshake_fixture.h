#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_settings.h"
#include "game/protocol.h"
#include "game/server.h"
#include "game_net_fixture.h"
#include "netlink/link.h"
#include "raw_peer.h"

// A server driven tick by tick against a client made of raw messages, which
// follows the handshake as far as a test says and then does what it says.
// The server has no session: a player who finishes the handshake stays in
// state 6 without a ship.

// How far the well-behaved client goes: accepted into slot 0 (state 1),
// granted, its channel named and its first datagram in (state 2, the file
// check asked), the file acknowledged (the level named), the level loaded
// (state 5, syncing), in the game (state 6).
enum STAGE { ACCEPTED, GRANTED, CHANNELS, LEVEL_NAMED, SYNCING, PLAYING };

class SERVER_HANDSHAKE_TEST : public GAME_NET_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;

  // With bits, the listeners the server opens; by default only the
  // in-process one, as single player has it.
  void start_server(const char* password = "", uint32_t bits = SERVER::NO_NETWORK_LISTENER);
  // One server tick, then the client and the crowd read what came.
  void tick();
  bool run(const std::function<bool()>& done, int ticks = 300);

  int32_t state(int32_t slot = 0) const { return server->get_player_table()[slot].state; }
  bool got(uint8_t type) const { return peer->received.last(type) != nullptr; }

  // The client connects and goes as far as the stage.
  void reach(STAGE stage, const char* password = "");
  // A peer that started connecting goes as far as the stage, under the name.
  void reach_with(RAW_PEER& who, STAGE stage, const char* name = "pilot", const char* password = "");
  // Opens the client's channel, aims it at the slot's and names it to the
  // server, which then takes datagrams only from there.
  void aim_channel();
  void aim_channel_of(RAW_PEER& who);
  // The slot the server gave the peer; -1 before it asked it to register.
  static int32_t slot_of(const RAW_PEER& who);
  // A peer of the crowd starts connecting, from host (127.0.0.x) or from
  // wherever the driver sends; null when it can't.
  RAW_PEER* newcomer(const char* host = nullptr);

  GAME_SETTINGS settings;
  SERVER_INFO info;
  std::unique_ptr<SERVER> server;
  std::unique_ptr<RAW_PEER> peer;
  std::unique_ptr<RAW_PEER> intruder;
  // More peers, which every tick lets read too.
  std::vector<std::unique_ptr<RAW_PEER>> crowd;
  // Where the client connects: the in-process server unless a test says.
  int connect_driver = LINK_DRIVER_LOCAL_HOST;
  std::string connect_target = "0";
};
