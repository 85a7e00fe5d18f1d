#include <gtest/gtest.h>

#include <memory>

#include "base/system.h"
#include "game/client.h"
#include "game/game.h"
#include "netlink/link.h"
#include "platform/net_socket.h"
#include "session_fixture.h"

// The host's connection phase as run_session runs it, on the program's own
// clock: the server on the network and in-process, and its own client.

namespace {

class HostSession : public SESSION_TEST {
 protected:
  void SetUp() override
  {
    SESSION_TEST::SetUp();
    use_program_clock();
    settings = game_settings;
    set_text(settings.level_file, "duel.vrm");
    set_text(settings.player_name, "host");
  }

  void TearDown() override
  {
    game.reset();
    SESSION_TEST::TearDown();
  }

  GAME_SETTINGS settings;
  std::unique_ptr<GAME> game;
};

TEST_F(HostSession, PasswordOfTheHostLetsItsOwnClientIn)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  settings.game_port = uint32_t(port);
  set_text(settings.password, "secret");
  game = std::make_unique<GAME>(SESSION_HOST, 1, &settings);
  ASSERT_TRUE(game->init());
  ASSERT_TRUE(game->start()) << "port " << port;
  EXPECT_TRUE(game->get_client()->is_connected());
  EXPECT_EQ(game->get_server_info().password_required, 1);
  EXPECT_TRUE(console_has("connection established."));
}

TEST_F(HostSession, TakenPortFailsTheStartAtOnce)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  const int holder = net_udp_socket();
  ASSERT_GE(holder, 0);
  ASSERT_EQ(net_bind(holder, NET_ADDRESS{0, uint16_t(port)}), 0);
  settings.game_port = uint32_t(port);
  game = std::make_unique<GAME>(SESSION_HOST, 1, &settings);
  ASSERT_TRUE(game->init());
  EXPECT_FALSE(game->start());
  net_close(holder);
  // At once: the client never tries its handshake with a server that doesn't
  // listen, which would wait for the handshake's time to run out.
  EXPECT_FALSE(console_has("connecting to localhost..."));
  EXPECT_TRUE(console_has("failed."));
  EXPECT_TRUE(console_has("connection failed."));
  EXPECT_TRUE(log.has("SERVER: unable to create socket listening connection"));
}

}  // namespace
