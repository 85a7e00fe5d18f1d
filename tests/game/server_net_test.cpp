#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "handshake_fixture.h"

namespace {

// Over the network, where a reliable message may be far larger than any game
// message.
class ServerOversized : public SERVER_HANDSHAKE_TEST, public testing::WithParamInterface<int> {};

TEST_P(ServerOversized, ReliableMessageOverTheGameLimitIsAProtocolError)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  settings.game_port = uint32_t(port);
  start_server("", SERVER::NO_LOCAL_LISTENER);
  connect_driver = LINK_DRIVER_WINSOCK_WIN;
  connect_target = "127.0.0.1:" + std::to_string(port);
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
TEST_F(SERVER_HANDSHAKE_TEST, RateLimitedPlayerIsToldOnceWhileTheNoticeWaits)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  settings.game_port = uint32_t(port);
  start_server("", SERVER::NO_LOCAL_LISTENER);
  connect_driver = LINK_DRIVER_WINSOCK_WIN;
  connect_target = "127.0.0.1:" + std::to_string(port);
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

}  // namespace
