/*
 * Checks how the server treats a newcomer and a player through a hand-driven RAW_PEER. Each
 * fixture test starts a server, walks the peer to a handshake stage with reach, sends crafted
 * bytes, runs ticks, then inspects the slot's state, what the peer received and the server's log.
 * Parameterised suites run one body over tables of rows: messages out of order, passwords,
 * handshake deadlines and chat rates. The last tests use SERVER_HOSTS and TRAFFIC directly; the
 * sweep test still borrows the fixture for its captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/server_hosts.h"
#include "game/traffic.h"
#include "handshake_fixture.h"
#include "netlink/link.h"

namespace {

// Adds fill_window on top of the handshake fixture; its other helpers (start_server, reach, tick,
// state, got, run) come from SERVER_HANDSHAKE_TEST.
class ServerHandshake : public SERVER_HANDSHAKE_TEST {
 protected:
  // Fills the slot's connection window with bundles its client, which reads
  // no more, never acknowledges; what is queued after them stays queued.
  void fill_window(int32_t slot)
  {
    // A 200-byte reliable message headed as MSG_UPDATE; 64 of them are more than the
    // unacknowledged window carries, so one tick leaves part in the queue, which the assertion
    // below requires.
    BYTES bundle_sized(200, 0);
    bundle_sized[0] = MSG_UPDATE;
    for (int i = 0; i < 64; i++)
      ASSERT_TRUE(server->send_to_client(slot, bundle_sized.data(), int32_t(bundle_sized.size()), true));
    // A single server tick hands the messages to the connection without pumping the peer, so
    // nothing is acknowledged.
    server->tick();
    ASSERT_GT(server->get_queue_sizes(slot).reliable, 0);
  }
};

TEST_F(ServerHandshake, WellBehavedClientReachesTheGame)
{
  start_server();
  reach(PLAYING);
  // The name and an unset ship id show the registration was taken as sent.
  EXPECT_STREQ(server->get_player_table()[0].name, "pilot");
  EXPECT_EQ(server->get_player_table()[0].ship_id, -1);
  EXPECT_EQ(server->get_player_count(), 1);
  LEVEL_NAME_MSG name;
  // Decodes with the message's fixed SIZE from the last MSG_LEVEL_NAME; the dereference needs that
  // message to have arrived.
  ASSERT_TRUE(decode(peer->received.last(MSG_LEVEL_NAME)->data(), LEVEL_NAME_MSG::SIZE, name));
  EXPECT_STREQ(name.text, "test.vrm");
  FILECHECK_MSG check;
  ASSERT_TRUE(decode(peer->received.last(MSG_FILECHECK)->data(), FILECHECK_MSG::SIZE, check));
  EXPECT_EQ(check.index, 0);
  EXPECT_STREQ(check.name, "maps/test.vrm");
}

// One row: the stage reached first, the raw bytes to send there, whether they go on the connection
// or the channel, and the slot state expected after 60 ticks.
struct OUT_OF_ORDER_ROW {
  const char* name;
  STAGE stage;
  BYTES message;
  bool reliable;
  int32_t end_state;
  // Compared with the text of a MSG_DISCONNECT or MSG_REFUSED received after the send, or "" when
  // neither came.
  const char* reason;  // what the client is told; "" for nothing
};

class ServerHandshakeOrder : public SERVER_HANDSHAKE_TEST, public testing::WithParamInterface<OUT_OF_ORDER_ROW> {};

TEST_P(ServerHandshakeOrder, EachStepCountsOnlyWhereTheHandshakeExpectsIt)
{
  const OUT_OF_ORDER_ROW& row = GetParam();
  start_server();
  reach(row.stage);
  // A datagram needs the channel aimed at the server's first; reliable rows go on the connection
  // and skip this.
  if (!row.reliable)
    aim_channel();
  // Only what arrives after this index is searched, so refusals or notices from the stages before
  // can't satisfy the row.
  const size_t before = peer->received.messages.size();
  ASSERT_TRUE(peer->send(row.message, row.reliable));
  for (int i = 0; i < 60; i++)
    tick();
  EXPECT_EQ(state(), row.end_state);
  std::string reason;
  for (size_t i = before; i < peer->received.messages.size(); i++) {
    const BYTES& m = peer->received.messages[i];
    if (m[0] == MSG_DISCONNECT || m[0] == MSG_REFUSED)
      reason = RECEIVED{{m}}.reason();
  }
  EXPECT_EQ(reason, row.reason);
  // No row may move the handshake on to the point of MSG_SYNCED, even those that keep the slot.
  EXPECT_EQ(peer->received.count(MSG_SYNCED), 0);
}

// A checksum the row sends in place of the file's own.
const uint32_t WRONG_CRC = 0x12345678;

// The lambda gives each instantiated test the row's name, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerHandshakeOrder,
    testing::Values(
        OUT_OF_ORDER_ROW{"FileAckUnregistered", ACCEPTED, encoded(FILEACK_MSG{0, 0}), true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"FirstChannelUnregisteredWaits", ACCEPTED, encoded(FIRST_CHANNEL_MSG()), false, 1, ""},
        OUT_OF_ORDER_ROW{"LevelLoadedUnregistered", ACCEPTED, encoded(LEVEL_LOADED_MSG()), true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"GametimeEchoUnregistered", ACCEPTED, encoded(GAMETIME_ECHO_MSG{0}), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"SecondRegistration", GRANTED, encoded(REGISTRATION_MSG{"again", "", 1}), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"LevelLoadedBeforeItsName", CHANNELS, encoded(LEVEL_LOADED_MSG()), true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"FileAckOfAnotherIndex", CHANNELS, encoded(FILEACK_MSG{1, 0}), true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"FileAckWithAnotherChecksum", CHANNELS, encoded(FILEACK_MSG{0, WRONG_CRC}), true, 0,
                         "version mismatch for <maps/test.vrm>"},
        OUT_OF_ORDER_ROW{"FileFail", CHANNELS, encoded(FILEFAIL_MSG{0, 0}), true, 0, "missing file: <maps/test.vrm>"},
        OUT_OF_ORDER_ROW{"SyncEchoBeforeSync", CHANNELS, encoded(SYNC_ECHO_MSG{0}), true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"GametimeEchoBeforeSync", LEVEL_NAMED, encoded(GAMETIME_ECHO_MSG{0}), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"ChannelNamedWhileSyncing", SYNCING, encoded(CLIENT_CHANNEL_MSG{"1"}), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"FileAckAfterTheLevelName", LEVEL_NAMED, encoded(FILEACK_MSG{0, 0}), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"QuitIsQuiet", CHANNELS, encoded(QUIT_MSG{"bye"}), true, 0, ""},
        OUT_OF_ORDER_ROW{"UnknownTypeIsAProtocolError", CHANNELS, BYTES{200, 0, 0}, true, 0, "protocol error"},
        OUT_OF_ORDER_ROW{"ServersMessageIsAProtocolError", ACCEPTED, encoded(GRANTED_MSG()), true, 0,
                         "protocol error"},
        OUT_OF_ORDER_ROW{"ChatWhileLoadingIsIgnored", CHANNELS, encoded(SAY_MSG{SAY_EVERYBODY, "hello"}), true, 2,
                         ""}),
    [](const testing::TestParamInfo<OUT_OF_ORDER_ROW>& info) { return info.param.name; });

struct PASSWORD_ROW {
  const char* name;
  const char* given;
  // A null reason means the row expects MSG_GRANTED and slot state 1.
  const char* reason;  // of the refusal; null when granted
};

class ServerPassword : public SERVER_HANDSHAKE_TEST, public testing::WithParamInterface<PASSWORD_ROW> {};

TEST_P(ServerPassword, OnlyTheRightPasswordIsGranted)
{
  // The server requires "secret"; the rows try empty, one wrong letter case, and a longer string
  // beginning with it.
  start_server("secret");
  reach(ACCEPTED);
  // Zeroed so name and password fields hold only what set_text writes.
  REGISTRATION_MSG registration = {};
  set_text(registration.name, "pilot");
  set_text(registration.password, GetParam().given);
  registration.netspeed = 1;
  ASSERT_TRUE(peer->send_message(registration));
  for (int i = 0; i < 30; i++)
    tick();
  if (!GetParam().reason) {
    EXPECT_TRUE(got(MSG_GRANTED));
    EXPECT_EQ(state(), 1);
    return;
  }
  EXPECT_FALSE(got(MSG_GRANTED));
  ASSERT_TRUE(got(MSG_REFUSED));
  REFUSED_MSG refused;
  ASSERT_TRUE(decode(peer->received.last(MSG_REFUSED)->data(), REFUSED_MSG::SIZE, refused));
  EXPECT_STREQ(refused.text, GetParam().reason);
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(server->get_player_count(), 0);
  // The log line carries the player's name and slot 0 followed by the same reason the client was
  // sent.
  EXPECT_TRUE(log.has(std::string("server: connection refused for pilot <0>, ") + GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Table, ServerPassword,
                         testing::Values(PASSWORD_ROW{"Empty", "", "password required"},
                                         PASSWORD_ROW{"Wrong", "secreT", "wrong password"},
                                         PASSWORD_ROW{"LongerWithTheRightStart", "secretsecr", "wrong password"},
                                         PASSWORD_ROW{"Right", "secret", nullptr}),
                         [](const testing::TestParamInfo<PASSWORD_ROW>& info) { return info.param.name; });

TEST_F(ServerHandshake, DatagramsFromAnotherPortDontCountOnceTheChannelIsNamed)
{
  start_server();
  reach(GRANTED);
  aim_channel();
  // Another channel of the same process aims at the slot's channel too.
  intruder = std::make_unique<RAW_PEER>();
  // A channel opened with no binding speaks from a port of its own, unlike the peer's aimed
  // channel.
  intruder->channel = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(intruder->channel, nullptr);
  SERVER_CHANNEL_MSG address;
  ASSERT_TRUE(decode(peer->received.last(MSG_SERVER_CHANNEL)->data(), SERVER_CHANNEL_MSG::SIZE, address));
  ASSERT_EQ(link_set_target(intruder->channel, address.text), 0);
  ASSERT_TRUE(intruder->send_message(FIRST_CHANNEL_MSG(), false));
  for (int i = 0; i < 30; i++)
    tick();
  // The intruder's MSG_FIRST_CHANNEL, though well formed, leaves the slot at state 1 and brings no
  // file check.
  EXPECT_EQ(state(), 1);
  EXPECT_FALSE(got(MSG_FILECHECK));
  ASSERT_TRUE(peer->send_message(FIRST_CHANNEL_MSG(), false));
  // The same message from the peer's own channel is then accepted and the file check follows.
  EXPECT_TRUE(run([&] { return state() == 2 && got(MSG_FILECHECK); }));
}

TEST_F(ServerHandshake, ChannelIsAskedForAgainUntilItsFirstDatagram)
{
  start_server();
  reach(GRANTED);
  // Nothing is sent on the channel, so the server's request is repeated; two or more in 60 ticks
  // shows the repetition.
  for (int i = 0; i < 60; i++)
    tick();
  EXPECT_GE(peer->received.count(MSG_CHANNEL_AGAIN), 2);
  EXPECT_EQ(state(), 1);
}

TEST_F(ServerHandshake, SilentNewcomerTimesOut)
{
  start_server();
  reach(ACCEPTED);
  // Five ticks past the deadline the slot of a newcomer that never registered has been freed and
  // logged as a connect timeout.
  for (int i = 0; i < SERVER::HANDSHAKE_DEADLINE + 5; i++)
    server->tick();
  EXPECT_EQ(state(), 0);
  EXPECT_TRUE(log.has("<0> disconnected - reason: 'connect timeout'"));
}

struct DAWDLER_ROW {
  const char* name;
  STAGE stage;
  // Resent on a schedule so the newcomer is never silent, which must not extend the deadline.
  BYTES message;  // sent again every five seconds
};

class ServerHandshakeDeadline : public SERVER_HANDSHAKE_TEST, public testing::WithParamInterface<DAWDLER_ROW> {};

TEST_P(ServerHandshakeDeadline, NewcomerThatKeepsTalkingIsDroppedAtTheDeadline)
{
  start_server();
  const int32_t before = server->get_tick();
  reach(GetParam().stage);
  // Stops at the tick the slot is freed, or after a hundred ticks past the deadline; sends happen
  // whenever the tick is a multiple of 250.
  while (state() != 0 && server->get_tick() - before < SERVER::HANDSHAKE_DEADLINE + 100) {
    if (server->get_tick() % 250 == 0) {
      ASSERT_TRUE(peer->send(GetParam().message, true));
    }
    tick();
  }
  // The connection came within the first ticks.
  EXPECT_EQ(state(), 0);
  // With the connection made in the first few ticks, the drop must land in the window deadline
  // plus one to deadline plus ten, counted from before reach.
  EXPECT_GT(server->get_tick() - before, SERVER::HANDSHAKE_DEADLINE);
  EXPECT_LE(server->get_tick() - before, SERVER::HANDSHAKE_DEADLINE + 10);
  EXPECT_EQ(peer->received.reason(), "connect timeout");
}

INSTANTIATE_TEST_SUITE_P(Table, ServerHandshakeDeadline,
                         testing::Values(DAWDLER_ROW{"NamingItsChannel", GRANTED, encoded(CLIENT_CHANNEL_MSG{"1"})},
                                         DAWDLER_ROW{"EchoingTheClock", SYNCING, encoded(SYNC_ECHO_MSG{0})}),
                         [](const testing::TestParamInfo<DAWDLER_ROW>& info) { return info.param.name; });

TEST_F(ServerHandshake, FullServerRefusesWithReason)
{
  // With no player allowed, the very first connection is refused, so the peer is created here
  // instead of through reach.
  info.max_players = 0;
  start_server();
  peer = std::make_unique<RAW_PEER>();
  ASSERT_TRUE(peer->start_connect(LINK_DRIVER_LOCAL_HOST, "0"));
  ASSERT_TRUE(run([&] { return got(MSG_REFUSED); }));
  EXPECT_EQ(peer->received.reason(), "server full");
  EXPECT_EQ(state(), 0);
}

TEST_F(ServerHandshake, BacklogOfAClientThatStopsAcknowledgingEndsIt)
{
  start_server();
  reach(PLAYING);
  // The client reads nothing from here on, so nothing is acknowledged.
  fill_window(0);
  const BYTES keepalive = encoded(KEEPALIVE_MSG());
  // With the window full, these keepalives all wait in the queue; RELIABLE_BACKLOG_LIMIT plus 65
  // of them put it over the limit, and one tick ends the player.
  for (int i = 0; i <= SERVER::RELIABLE_BACKLOG_LIMIT + 64; i++)
    ASSERT_TRUE(server->send_to_client(0, keepalive.data(), int32_t(keepalive.size()), true));
  server->tick();
  EXPECT_EQ(state(), 0);
  EXPECT_TRUE(log.has("disconnected - reason: 'overflow'"));
  // The reason comes ahead of what fills the connection's window.
  peer->pump(true);
  // Read with split set since the server bundles its messages; the reason must get through despite
  // the full window.
  EXPECT_EQ(peer->received.reason(), "overflow");
}

struct CHAT_ROW {
  const char* name;
  int every;     // a line every this many ticks
  int lines;     // sent
  // A lower bound; the test also caps it at the burst plus two a second plus one.
  int relayed;   // of them, at least (all of them when equal to lines)
  bool told;     // the sender hears "chat: slow down"
};

class ServerChat : public SERVER_HANDSHAKE_TEST, public testing::WithParamInterface<CHAT_ROW> {};

TEST_P(ServerChat, PlayersChatIsLimitedToTwoLinesASecondAfterABurst)
{
  const CHAT_ROW& row = GetParam();
  start_server();
  reach(PLAYING);
  for (int i = 0; i < row.lines; i++) {
    ASSERT_TRUE(peer->send_message(SAY_MSG{SAY_EVERYBODY, "hello"}));
    for (int k = 0; k < row.every; k++)
      tick();
  }
  for (int k = 0; k < 10; k++)
    tick();
  const int relayed = peer->received.count_text("pilot> hello");
  EXPECT_GE(relayed, row.relayed);
  // The burst, then two a second.
  const int seconds = row.lines * row.every / 50;
  EXPECT_LE(relayed, std::min(row.lines, SERVER::CHAT_BURST + 2 * seconds + 1));
  EXPECT_EQ(peer->received.count_text("chat: slow down") > 0, row.told);
  // Sending too fast is never grounds for dropping the sender; it stays at state 6.
  EXPECT_EQ(state(), 6);
}

INSTANTIATE_TEST_SUITE_P(Table, ServerChat,
                         testing::Values(CHAT_ROW{"BurstOfFivePasses", 0, 5, 5, false},
                                         CHAT_ROW{"SixthOfABurstIsDropped", 0, 6, 5, true},
                                         CHAT_ROW{"TwoASecondAllPass", 25, 20, 20, false},
                                         CHAT_ROW{"OneATickIsCutToTwoASecond", 1, 500, 5 + 2 * 10 - 1, true}),
                         [](const testing::TestParamInfo<CHAT_ROW>& info) { return info.param.name; });

// A player that stopped reading, with its queue just under the limit: the
// others' chat passes it by instead of pushing it out.
TEST_F(ServerHandshake, OthersChatNeverPushesAPlayerOverItsBacklog)
{
  start_server();
  reach(PLAYING);
  RAW_PEER* chatter = newcomer();
  ASSERT_NE(chatter, nullptr);
  reach_with(*chatter, PLAYING, "chatter");
  // From here on the first player reads nothing, so nothing is acknowledged.
  fill_window(0);
  const BYTES keepalive = encoded(KEEPALIVE_MSG());
  // Brings player 0's queue to two below the limit, where any burst pushed onto it would go over.
  while (server->get_queue_sizes(0).reliable < SERVER::RELIABLE_BACKLOG_LIMIT - 2)
    ASSERT_TRUE(server->send_to_client(0, keepalive.data(), int32_t(keepalive.size()), true));
  for (int i = 0; i < SERVER::CHAT_BURST; i++)
    ASSERT_TRUE(chatter->send_message(SAY_MSG{SAY_EVERYBODY, "hello"}));
  for (int i = 0; i < 10; i++) {
    server->tick();
    chatter->pump(true);
  }
  EXPECT_EQ(state(0), 6);
  EXPECT_LE(server->get_queue_sizes(0).reliable, SERVER::RELIABLE_BACKLOG_LIMIT);
  // The chatter hears its whole burst, so the lines were relayed to it while passing player 0 by.
  EXPECT_EQ(chatter->received.count_text("chatter> hello"), SERVER::CHAT_BURST);
}

// A table full of hosts whose chat credit is spent: a new host takes the place
// of the one whose credit is back soonest, and every other keeps what it
// spent, whatever port it comes back from.
TEST(ServerHosts, NewHostInAFullTableTakesThePlaceOfTheOneBackSoonest)
{
  SERVER_HOSTS hosts;
  const int32_t now = 1000;
  // Hosts differ in the last dotted number; the port varies later to show the table ignores it.
  auto address = [](int host, int port) { return "127.0.1." + std::to_string(host) + ":" + std::to_string(port); };
  const int soonest = 5;
  // Host 5 is due ten ticks from now and every other a hundred or more, so host 5 is the one
  // replaced.
  auto due = [&](int host) { return now + (host == soonest ? 10 : 100 + host); };
  for (int i = 0; i < SERVER_HOSTS::CAPACITY; i++)
    hosts.get(address(i, 5000).c_str()).chat.due = due(i);
  hosts.get("127.0.2.1:5000").chat.due = now + 50;
  for (int i = 0; i < SERVER_HOSTS::CAPACITY; i++) {
    // Looking up the replaced host again would take another's place, so it is checked only after
    // the others.
    if (i != soonest) {
      EXPECT_EQ(hosts.get(address(i, 6000).c_str()).chat.due, due(i)) << i;
    }
  }
  EXPECT_EQ(hosts.get("127.0.2.1:6000").chat.due, now + 50);
  // The replaced host comes back as a fresh entry, its spent credit forgotten.
  EXPECT_TRUE(hosts.get(address(soonest, 5000).c_str()).chat.full(now));
}

// A full table of hosts whose connections went untold, and one more host that
// takes the place of one of them: a sweep names the three with the most and
// hands on the counts of the rest, the forgotten host's too, for the server
// to tell in all; what it handed on isn't handed on again.
TEST_F(ServerHandshake, SweepNamesTheHostsWithTheMostAndHandsOnTheRest)
{
  SERVER_HOSTS hosts;
  const int32_t now = 1000;
  int32_t total = 0;
  for (int i = 0; i < SERVER_HOSTS::CAPACITY; i++) {
    SERVER_HOSTS::HOST& host = hosts.get(("127.0.1." + std::to_string(i) + ":5000").c_str());
    // Host 0's log credit is due soonest, so the newcomer below takes its place and its count of
    // one goes into what sweep hands on.
    host.log.due = now + 100 + i;
    host.unlogged = i + 1;
    total += i + 1;
  }
  // Host 0's credit is back soonest: its place goes.
  hosts.get("127.0.2.1:5000").log.due = now + 500;
  // The expected lines imply a capacity of 64: hosts 63, 62 and 61 hold 64, 63 and 62, so rest is
  // 2080 − 189 = 1891, host 0's one among them.
  const int32_t rest = hosts.sweep(now, 3);
  const std::vector<std::string> named = log.matching(" more connections from ");
  ASSERT_EQ(named.size(), 3u);
  EXPECT_NE(named[0].find("server: 64 more connections from 127.0.1.63 not logged"), std::string::npos);
  EXPECT_NE(named[1].find("server: 63 more connections from 127.0.1.62 not logged"), std::string::npos);
  EXPECT_NE(named[2].find("server: 62 more connections from 127.0.1.61 not logged"), std::string::npos);
  EXPECT_EQ(rest, total - 64 - 63 - 62);
  // The counts were cleared by the first sweep, so a second names nothing and returns zero.
  EXPECT_EQ(hosts.sweep(now, 3), 0);
  EXPECT_EQ(log.matching(" more connections from ").size(), 3u);
}

// A server at LAN speed passes 2^31 bytes within the hour; its rates stay
// right beyond that.
TEST(Traffic, TotalsPastTwoGigabytesKeepTheirRates)
{
  TRAFFIC traffic;
  // Three of these come to 3,221,225,472, past the largest 32-bit signed value.
  const int64_t gigabyte = int64_t(1) << 30;
  for (int i = 0; i < 3; i++) {
    traffic.sent += gigabyte;
    traffic.received += gigabyte;
    traffic.sample();
  }
  traffic.sent += 1000;
  traffic.received += 2000;
  traffic.sample();
  EXPECT_EQ(traffic.sent, 3 * gigabyte + 1000);
  EXPECT_EQ(traffic.received, 3 * gigabyte + 2000);
  // Each rate is the growth since the previous sample, 1000 and 2000, not a quotient of the
  // totals.
  EXPECT_EQ(traffic.out_rate, 1000);
  EXPECT_EQ(traffic.in_rate, 2000);
}

}  // namespace
