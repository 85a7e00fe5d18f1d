#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "discovery_fixture.h"
#include "game/info_responder.h"
#include "game/protocol.h"

namespace {
const std::vector<uint8_t> REQUEST = {0x17};

class InfoResponder : public DISCOVERY_TEST {
 protected:
  void SetUp() override
  {
    DISCOVERY_TEST::SetUp();
    channel = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
    ASSERT_NE(channel, nullptr);
    port = std::atoi(std::strrchr(link_get_local_address(channel), ':') + 1);
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.server_name, "Night Shift");
    std::strcpy(info.level_file, "duel.vrm");
    info.players = 3;
    info.max_players = 8;
    info.password_required = 1;
    info.port = 24785;
  }
  void TearDown() override
  {
    link_close_channel(channel);
    DISCOVERY_TEST::TearDown();
  }

  // MSG_GAMEINFO as it must be on the wire, written out by hand.
  std::vector<uint8_t> expected_reply() const
  {
    std::vector<uint8_t> r = {0x20};
    auto text = [&](const char* s) {
      std::vector<uint8_t> field(32, 0);
      std::memcpy(field.data(), s, std::strlen(s));
      r.insert(r.end(), field.begin(), field.end());
    };
    text(info.server_name);
    text(info.level_file);
    r.insert(r.end(), {info.players, info.max_players, info.password_required, 0, 0, 0, 0, 0});
    r.insert(r.end(), {uint8_t(info.port), uint8_t(info.port >> 8), uint8_t(info.port >> 16), uint8_t(info.port >> 24)});
    return r;
  }

  // How many of what waits on the socket are the expected reply; any other
  // datagram fails the test.
  int replies(RAW_SOCKET& s) const
  {
    std::vector<uint8_t> want = expected_reply();
    int n = 0;
    for (const std::vector<uint8_t>& d : s.receive_waiting()) {
      EXPECT_EQ(d, want);
      n++;
    }
    return n;
  }

  LINK_CHANNEL* channel = nullptr;
  int port = 0;
  SERVER_INFO info;
};

TEST_F(InfoResponder, RequestsAreAnsweredFourTimesOncePerSourcePerSecond)
{
  INFO_RESPONDER responder(channel, &info);
  RAW_SOCKET a, b(0x7F000002), c(0x7F000003);
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  ASSERT_EQ(expected_reply().size(), 77u);

  // Two browsers in one tick each get their own four.
  a.send(port, REQUEST);
  b.send(port, REQUEST);
  responder.tick(1);
  EXPECT_EQ(replies(a), 4);
  EXPECT_EQ(replies(b), 4);
  EXPECT_EQ(log_lines("server: gameinfo request").size(), 1u);  // a second line waits out the limiter

  // Another port of the same host is the same source.
  RAW_SOCKET a2;
  ASSERT_TRUE(a2.ok);
  a.send(port, REQUEST);
  a2.send(port, REQUEST);
  responder.tick(50);
  EXPECT_EQ(replies(a), 0);
  EXPECT_EQ(replies(a2), 0);

  // Fifty ticks on, with a player more: the count as it stands.
  info.players = 4;
  a.send(port, REQUEST);
  responder.tick(51);
  EXPECT_EQ(replies(a), 4);

  // Not a request, and an empty datagram right after a real one: nothing.
  c.send(port, {0x18});
  b.send(port, REQUEST);
  c.send(port, {});
  responder.tick(60);
  EXPECT_EQ(replies(b), 4);
  EXPECT_EQ(replies(c), 0);
  EXPECT_EQ(link_query(channel), 0);
}

TEST_F(InfoResponder, AFloodIsRead32DatagramsATick)
{
  INFO_RESPONDER responder(channel, &info);
  std::vector<std::unique_ptr<RAW_SOCKET>> sources;
  for (uint32_t i = 0; i < 100; i++) {
    sources.push_back(std::make_unique<RAW_SOCKET>(0x7F000100 + i));
    ASSERT_TRUE(sources.back()->ok);
    sources.back()->send(port, REQUEST);
  }
  const int answered_per_tick[] = {32, 32, 32, 4, 0};
  for (int t = 0; t < 5; t++) {
    responder.tick(t + 1);
    int answered = 0;
    for (auto& s : sources)
      answered += replies(*s) / 4;
    EXPECT_EQ(answered, answered_per_tick[t]) << "tick " << t + 1;
  }
}
}  // namespace
