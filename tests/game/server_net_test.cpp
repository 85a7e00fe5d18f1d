#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "handshake_fixture.h"

namespace {

// The server as a dedicated one has it: a network listener only, which the
// client reaches on loopback.
class SERVER_NET_TEST : public SERVER_HANDSHAKE_TEST {
 protected:
  void start_network_server(const char* password = "")
  {
    const int port = pick_port_pair();
    ASSERT_GT(port, 0);
    settings.game_port = uint32_t(port);
    start_server(password, SERVER::NO_LOCAL_LISTENER);
    connect_driver = LINK_DRIVER_WINSOCK_WIN;
    connect_target = "127.0.0.1:" + std::to_string(port);
  }
};

// Over the network, where a reliable message may be far larger than any game
// message.
class ServerOversized : public SERVER_NET_TEST, public testing::WithParamInterface<int> {};

TEST_P(ServerOversized, ReliableMessageOverTheGameLimitIsAProtocolError)
{
  start_network_server();
  reach(ACCEPTED);
  BYTES big(size_t(GetParam()), 0);
  big[0] = MSG_REGISTRATION;
  ASSERT_TRUE(peer->send(big, true));
  EXPECT_TRUE(run([&] { return state() == 0; }));
  EXPECT_TRUE(run([&] { return peer->received.reason() == "protocol error"; }));
  EXPECT_TRUE(log.has("bytes from <0> dropped"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ServerOversized, testing::Values(600, 16000));

}  // namespace

namespace {

// A player over the network whose byte budget is spent: the datagrams over it
// are dropped, and the player hears of it once, not once per bundle.
TEST_F(SERVER_NET_TEST, RateLimitedPlayerIsToldOnceWhileTheNoticeWaits)
{
  start_network_server();
  reach(PLAYING);
  // The server reads its settings where the session keeps them.
  settings.max_rate = 200;
  // Some 1200 bytes a tick in bundles of at most 256: most bundles of the
  // 150 ticks are over the budget of 200 bytes per 50 ticks.
  const BYTES update(60, MSG_UPDATE);
  int most_reliable = 0;
  for (int t = 0; t < 150; t++) {
    for (int i = 0; i < 20; i++)
      ASSERT_TRUE(server->send_to_client(0, update.data(), int32_t(update.size()), false));
    tick();
    most_reliable = std::max(most_reliable, server->get_queue_sizes(0).reliable);
  }
  EXPECT_LT(most_reliable, 10);
  // One notice per budget period at most: it waits in the reliable queue,
  // which the spent budget holds back too, until the period starts afresh.
  EXPECT_GE(peer->received.count(MSG_RATE_LIMIT), 1);
  EXPECT_LE(peer->received.count(MSG_RATE_LIMIT), 4);
  EXPECT_EQ(state(), 6);
}

// A budget too small for the handshake's messages in one period only slows
// the join; one too large for a 16-bit count still holds.
class ServerRate : public SERVER_NET_TEST, public testing::WithParamInterface<uint32_t> {};

TEST_P(ServerRate, NewcomerJoinsWhateverTheBudget)
{
  settings.max_rate = GetParam();
  start_network_server();
  reach(PLAYING);
  EXPECT_EQ(peer->received.reason(), "");
}

INSTANTIATE_TEST_SUITE_P(Budgets, ServerRate, testing::Values(300u, 100000u));

TEST_F(SERVER_NET_TEST, BudgetAboveSixteenBitsStillLowersAFloodedPlayersNetspeed)
{
  settings.max_rate = 100000;
  start_network_server();
  reach(PLAYING);
  ASSERT_EQ(server->get_player_table()[0].netspeed, 1);
  // 2,400 bytes a tick: 120,000 a period, over the budget within each.
  const BYTES update(60, MSG_UPDATE);
  for (int t = 0; t < 120; t++) {
    for (int i = 0; i < 40; i++)
      ASSERT_TRUE(server->send_to_client(0, update.data(), int32_t(update.size()), false));
    tick();
  }
  EXPECT_GE(server->get_player_table()[0].netspeed, 2);
  EXPECT_TRUE(log.has("server: decreased netspeed of <pilot> to <DSL_CABLE>"));
}

// With the period's budget spent the newcomer still hears why it must go.
TEST_F(SERVER_NET_TEST, RefusalReasonGoesOutWithTheBudgetSpent)
{
  settings.max_rate = 1;
  start_network_server("secret");
  reach(ACCEPTED);
  REGISTRATION_MSG registration = {};
  set_text(registration.name, "pilot");
  set_text(registration.password, "guess");
  registration.netspeed = 1;
  ASSERT_TRUE(peer->send_message(registration));
  EXPECT_TRUE(run([&] { return peer->received.reason() == "wrong password"; }, 10));
}

TEST_F(SERVER_NET_TEST, TimeoutReasonGoesOutWithTheBudgetSpent)
{
  settings.max_rate = 1;
  start_network_server();
  // Registered, then silent: the channel is asked for again and again, which
  // keeps the budget spent.
  reach(GRANTED);
  const int32_t joined = server->get_tick();
  EXPECT_TRUE(run([&] { return peer->received.reason() == "connect timeout"; }, 1100));
  EXPECT_LE(server->get_tick() - joined, 1050);
}

}  // namespace
