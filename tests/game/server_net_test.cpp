#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "handshake_fixture.h"
#include "netlink/link_reliable.h"
#include "platform/clock.h"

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

  // Given a slot: the server asked it to register.
  static bool admitted(const RAW_PEER& p) { return slot_of(p) >= 0; }
  // What the log holds since its mark, in bytes with the line feeds.
  size_t log_bytes() const
  {
    size_t bytes = 0;
    for (const std::string& line : log.since_mark())
      bytes += line.size() + 1;
    return bytes;
  }
  // What the server's reports since the mark say the log left out, by what:
  // "connection" (its hosts' counts too), "refused connection", "repeated
  // line".
  std::map<std::string, long> left_out() const
  {
    std::map<std::string, long> counts;
    const std::string head = "server: ", tail = " not logged";
    for (std::string line : log.matching(tail)) {
      long count = 0;
      if (line.find(" more connections from ") != std::string::npos &&
          std::sscanf(line.c_str(), "server: %ld more", &count) == 1) {
        counts["connection"] += count;
        continue;
      }
      if (line.rfind(head, 0) != 0)
        continue;
      line = line.substr(head.size(), line.size() - head.size() - tail.size());
      for (size_t at; (at = line.find(" and ")) != std::string::npos;)
        line.replace(at, 5, ", ");
      std::istringstream parts(line);
      for (std::string part; std::getline(parts, part, ',');) {
        std::istringstream words(part);
        long count = 0;
        std::string what, word;
        words >> count;
        while (words >> word)
          what += (what.empty() ? "" : " ") + word;
        if (count != 1 && !what.empty() && what.back() == 's')
          what.pop_back();
        counts[what] += count;
      }
    }
    return counts;
  }
  int held_slots() const
  {
    int held = 0;
    for (int32_t i = 0; i < MAX_PLAYERS; i++)
      held += state(i) != 0 ? 1 : 0;
    return held;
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
// the join, down to a byte a second, below what the console lets sv_maxrate
// be; one too large for a 16-bit count still holds.
class ServerRate : public SERVER_NET_TEST, public testing::WithParamInterface<uint32_t> {};

TEST_P(ServerRate, NewcomerJoinsWhateverTheBudget)
{
  settings.max_rate = GetParam();
  start_network_server();
  reach(PLAYING);
  EXPECT_EQ(peer->received.reason(), "");
}

INSTANTIATE_TEST_SUITE_P(Budgets, ServerRate, testing::Values(1u, 300u, 100000u));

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

// Newcomers that never finish the handshake, however often they speak, hold
// no slot past the deadline; the way is then free for a player.
TEST_F(SERVER_NET_TEST, NewcomersThatNeverFinishHoldNoSlotPastTheDeadline)
{
  start_network_server();
  // Four from each of two hosts: every slot the server gives.
  int32_t first_admitted = -1;
  for (const char* host : {"127.0.0.1", "127.0.0.2"}) {
    for (int i = 0; i < SERVER::HANDSHAKES_PER_HOST; i++) {
      RAW_PEER* p = newcomer(host);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(run([&] { return p->connected() && admitted(*p); }));
      if (first_admitted < 0)
        first_admitted = server->get_tick();
      REGISTRATION_MSG registration = {};
      set_text(registration.name, "dawdler");
      registration.netspeed = 1;
      ASSERT_TRUE(p->send_message(registration));
    }
  }
  const int32_t last_admitted = server->get_tick();
  ASSERT_EQ(held_slots(), int(info.max_players));
  // A message from each every five seconds.
  auto speak = [&] {
    if (server->get_tick() % 250 == 0) {
      for (auto& p : crowd)
        ASSERT_TRUE(p->send_message(CLIENT_CHANNEL_MSG{"1"}));
    }
    tick();
  };
  while (server->get_tick() < first_admitted + SERVER::HANDSHAKE_DEADLINE - 10)
    speak();
  EXPECT_EQ(held_slots(), int(info.max_players));
  while (server->get_tick() < last_admitted + SERVER::HANDSHAKE_DEADLINE)
    speak();
  EXPECT_EQ(held_slots(), 0);
  EXPECT_TRUE(run([&] {
    return std::all_of(crowd.begin(), crowd.end(), [](auto& p) { return p->received.reason() == "connect timeout"; });
  }, 20));
  reach(PLAYING);
}

// A player whose program was killed keeps its slot until the server gives
// up on it. Run again from the same address and port (a fixed client port, a
// NAT that keeps ports), it joins at once, in a slot of its own.
TEST_F(SERVER_NET_TEST, PlayerRunAgainFromTheSamePortJoinsAtOnceBesideItsOldSlot)
{
  start_network_server();
  const std::time_t first_second = std::time(nullptr);
  crowd.push_back(std::make_unique<RAW_PEER>());
  RAW_PEER& first = *crowd.back();
  ASSERT_TRUE(first.start_connect(connect_driver, connect_target.c_str(), "127.0.0.1"));
  const std::string local = link_get_local_address(link_reliable_channel(first.conn));
  const std::string from = "127.0.0.1" + local.substr(local.rfind(':'));
  reach_with(first, PLAYING, "first");
  const int32_t old_slot = slot_of(first);
  // Killed: the server is told nothing, and nothing of the first run lingers
  // on the port.
  ASSERT_TRUE(run([&] {
    int out = 0;
    link_conn_counts(first.conn, nullptr, &out);
    return out == 0;
  }));
  link_close_channel(first.channel);
  link_close_conn(first.conn);
  first.channel = nullptr;
  first.conn = nullptr;
  ASSERT_EQ(link_reliable_lingering_count(), 0);

  // The program's next run stamps its request with a later second.
  for (int i = 0; i < 400 && std::time(nullptr) == first_second; i++)
    platform_sleep_ms(5);
  crowd.push_back(std::make_unique<RAW_PEER>());
  RAW_PEER& again = *crowd.back();
  ASSERT_TRUE(again.start_connect(connect_driver, connect_target.c_str(), from.c_str()));
  EXPECT_STREQ(link_get_local_address(link_reliable_channel(again.conn)), local.c_str());
  reach_with(again, PLAYING, "again");
  EXPECT_NE(slot_of(again), old_slot);
  EXPECT_EQ(state(old_slot), 6);
}

TEST_F(SERVER_NET_TEST, FifthNewcomerFromOneHostIsRefusedAndItsSlotStaysFree)
{
  info.max_players = 16;
  start_network_server();
  // A player in the game doesn't count against its host.
  reach(PLAYING);
  for (int i = 0; i < SERVER::HANDSHAKES_PER_HOST; i++) {
    RAW_PEER* p = newcomer("127.0.0.1");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(run([&] { return p->connected() && admitted(*p); }));
  }
  ASSERT_EQ(held_slots(), 1 + SERVER::HANDSHAKES_PER_HOST);
  RAW_PEER* fifth = newcomer("127.0.0.1");
  ASSERT_NE(fifth, nullptr);
  // Slots are free: it is told what it met, which a full server isn't.
  EXPECT_TRUE(run([&] { return fifth->received.reason() != ""; }));
  EXPECT_EQ(fifth->received.reason(), "too many joins from your address, try again");
  EXPECT_TRUE(log.has("server: refused connection from 127.0.0.1:"));
  EXPECT_TRUE(log.has("( too many joins from its address )"));
  EXPECT_FALSE(log.has("server full"));
  EXPECT_FALSE(admitted(*fifth));
  EXPECT_EQ(held_slots(), 1 + SERVER::HANDSHAKES_PER_HOST);
  EXPECT_EQ(server->get_player_count(), 1 + SERVER::HANDSHAKES_PER_HOST);
  RAW_PEER* other = newcomer("127.0.0.2");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(run([&] { return other->connected() && admitted(*other); }));
  EXPECT_EQ(server->get_player_table()[1 + SERVER::HANDSHAKES_PER_HOST].state, 1);
}

// Three players who send a chat line every tick beside an honest player
// whose client reads only every 200 ms: it stays, with a short queue, and
// hears only what the limit lets through; the flooders are told.
TEST_F(SERVER_NET_TEST, ChatFloodersCantPushASlowHonestPlayerOut)
{
  start_network_server();
  reach(PLAYING);
  for (int i = 0; i < 3; i++) {
    RAW_PEER* flooder = newcomer();
    ASSERT_NE(flooder, nullptr);
    reach_with(*flooder, PLAYING, "flooder");
  }
  int longest_queue = 0;
  int t = 0;
  auto step = [&] {
    for (auto& flooder : crowd) {
      flooder->send_message(SAY_MSG{SAY_EVERYBODY, "buy cheap credits, buy cheap credits, buy"});
      flooder->pump(true);
    }
    if (t++ % 10 == 0) {
      peer->pump(true);
      peer->send_message(VIEW_MSG{0, 0}, false);
    }
    server->tick();
    longest_queue = std::max(longest_queue, server->get_queue_sizes(0).reliable);
  };
  const int seconds = 60;
  run_until([&] { return state(0) != 6; }, step, seconds * 50);
  RecordProperty("longest_queue", longest_queue);
  EXPECT_EQ(state(0), 6);
  EXPECT_LT(longest_queue, SERVER::CHAT_BACKLOG);
  peer->pump(true);
  EXPECT_EQ(peer->received.reason(), "");
  const int lines = peer->received.count_text("flooder> ");
  RecordProperty("lines_heard", lines);
  const int per_second = 50 / SERVER::CHAT_INTERVAL;
  EXPECT_LE(lines, 3 * (SERVER::CHAT_BURST + per_second * seconds));
  EXPECT_GE(lines, 3 * per_second * (seconds - 1));
  EXPECT_EQ(peer->received.count_text("chat: slow down"), 0);
  for (auto& flooder : crowd)
    EXPECT_GE(flooder->received.count_text("chat: slow down"), 1);
  EXPECT_TRUE(log.has("server: chat from flooder <1> dropped: more than 2 lines a second"));
}

// A player who leaves and joins again, ten times in ten seconds, sending a
// line every tick while in: its host keeps the credit it spent, so the others
// hear no more than one burst and two lines a second.
TEST_F(SERVER_NET_TEST, ChatCreditSurvivesRejoining)
{
  start_network_server();
  reach(PLAYING);
  const int32_t start = server->get_tick();
  const int rounds = 10;
  for (int round = 1; round <= rounds; round++) {
    RAW_PEER* chatter = newcomer("127.0.0.5");
    ASSERT_NE(chatter, nullptr);
    reach_with(*chatter, PLAYING, "chatter");
    const int32_t slot = slot_of(*chatter);
    while (server->get_tick() < start + round * 50 - 5) {
      ASSERT_TRUE(chatter->send_message(SAY_MSG{SAY_EVERYBODY, "hello"}));
      tick();
    }
    ASSERT_TRUE(chatter->send_message(QUIT_MSG{"again"}));
    ASSERT_TRUE(run([&] { return state(slot) == 0; }));
  }
  const int32_t seconds = (server->get_tick() - start + 49) / 50;
  ASSERT_LE(seconds, rounds + 1);
  for (int i = 0; i < 10; i++)
    tick();
  const int heard = peer->received.count_text("chatter> hello");
  RecordProperty("lines_heard", heard);
  EXPECT_LE(heard, SERVER::CHAT_BURST + (50 / SERVER::CHAT_INTERVAL) * seconds);
  EXPECT_GE(heard, (50 / SERVER::CHAT_INTERVAL) * (rounds - 1));
}

// Newcomers repeating what the handshake lets them repeat, and one that
// connects and quits over and over: the log grows by a bounded amount a
// second, however many lines they cause, and counts what it leaves out.
TEST_F(SERVER_NET_TEST, HandshakeFloodKeepsTheLogBounded)
{
  info.max_players = 16;
  start_network_server();
  std::vector<RAW_PEER*> naming, echoing;
  for (int i = 0; i < SERVER::HANDSHAKES_PER_HOST; i++) {
    naming.push_back(newcomer("127.0.0.2"));
    ASSERT_NE(naming.back(), nullptr);
    reach_with(*naming.back(), GRANTED, "namer");
    echoing.push_back(newcomer("127.0.0.3"));
    ASSERT_NE(echoing.back(), nullptr);
    reach_with(*echoing.back(), SYNCING, "echoer");
  }
  LIMITER_CLOCK clock;
  log.mark();
  std::unique_ptr<RAW_PEER> churner;
  int connections = 0;
  auto step = [&] {
    clock.advance(20);
    for (RAW_PEER* p : naming)
      p->send_message(CLIENT_CHANNEL_MSG{"1"});
    // Every echo is answered; every echo of the answer is off by far.
    for (RAW_PEER* p : echoing) {
      p->send_message(SYNC_ECHO_MSG{0});
      p->send_message(GAMETIME_ECHO_MSG{0});
    }
    if (!churner) {
      churner = std::make_unique<RAW_PEER>();
      churner->start_connect(connect_driver, connect_target.c_str(), "127.0.0.4");
    } else if (churner->pump(true), admitted(*churner)) {
      churner->send_message(QUIT_MSG{"again"});
      churner.reset();
      connections++;
    }
    tick();
  };
  const int seconds = 10;
  run_until([] { return false; }, step, seconds * 50);
  const size_t bytes = log_bytes();
  RecordProperty("log_bytes_per_second", int(bytes / seconds));
  RecordProperty("connections", connections);
  EXPECT_GE(connections, 50);
  EXPECT_LE(bytes / seconds, 1024u);
  EXPECT_GE(held_slots(), 2 * SERVER::HANDSHAKES_PER_HOST);
  // The churner's connections the log didn't tell of are counted within a
  // second (the last one may have been on its way).
  churner.reset();
  run_until([] { return false; }, [&] { tick(); }, 60);
  size_t accounted = log.matching("server: got connection from: 127.0.0.4:").size();
  for (const std::string& line : log.matching(" more connections from 127.0.0.4 not logged")) {
    int count = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "server: %d more", &count), 1) << line;
    accounted += size_t(count);
  }
  EXPECT_GE(accounted, size_t(connections));
  EXPECT_LE(accounted, size_t(connections) + 1);
}

// Four hundred addresses join and quit, 150 connections a second: each host
// keeps within its own credit, so only the server's budget bounds the log.
// After the first ten seconds the log grows by at most 1 KB a second, and
// every connection is either told of or counted.
TEST_F(SERVER_NET_TEST, JoinAndQuitFloodFromManyAddressesKeepsTheLogBounded)
{
  info.max_players = 16;
  start_network_server();
  LIMITER_CLOCK clock;
  struct JOINER {
    std::unique_ptr<RAW_PEER> peer;
    int32_t started;
  };
  std::vector<JOINER> joining;
  const int addresses = 400, per_tick = 3;
  int next = 0, started = 0, joined = 0, refused = 0;
  bool starting = true;
  auto step = [&] {
    clock.advance(20);
    for (int k = 0; starting && k < per_tick; k++, next++) {
      const std::string host = "127.0." + std::to_string(1 + next % addresses / 200) + "." +
                               std::to_string(1 + next % addresses % 200);
      auto p = std::make_unique<RAW_PEER>();
      ASSERT_TRUE(p->start_connect(connect_driver, connect_target.c_str(), host.c_str())) << host;
      joining.push_back(JOINER{std::move(p), server->get_tick()});
      started++;
    }
    for (auto it = joining.begin(); it != joining.end();) {
      RAW_PEER& p = *it->peer;
      p.pump(true);
      if (admitted(p)) {
        REGISTRATION_MSG registration = {};
        set_text(registration.name, "joiner");
        registration.netspeed = 1;
        p.send_message(registration);
        p.send_message(QUIT_MSG{"again"});
        joined++;
      } else if (p.received.reason() != "") {
        refused++;
      } else if (server->get_tick() - it->started < 250) {
        ++it;
        continue;
      }
      it = joining.erase(it);
    }
    tick();
  };
  const int seconds = 10;
  run_until([] { return false; }, step, seconds * 50);
  const size_t before = log_bytes();
  const int joined_before = joined;
  run_until([] { return false; }, step, seconds * 50);
  const size_t bytes = log_bytes() - before;
  const int rate = (joined - joined_before) / seconds;
  RecordProperty("log_bytes_per_second", int(bytes / seconds));
  RecordProperty("connections_per_second", rate);
  EXPECT_GE(rate, 100);
  EXPECT_LE(bytes / seconds, 1024u);
  // The last ones finish and the counts are told.
  starting = false;
  run_until([&] { return joining.empty(); }, step, 300);
  run_until([] { return false; }, [&] { tick(); }, 60);
  const std::map<std::string, long> counts = left_out();
  auto counted = [&](const char* what) { return counts.count(what) ? counts.at(what) : 0L; };
  const long told = long(log.matching("server: got connection from: 127.0.").size());
  const long accounted = told + counted("connection") + counted("refused connection");
  RecordProperty("connections_told", int(told));
  EXPECT_GE(accounted, long(joined + refused));
  EXPECT_LE(accounted, long(started));
}

// Twelve players from one address, each sending a malformed message and a
// chat line every tick: each stays within its own limit of a line a second
// per kind, and the server's budget bounds what they add up to. After the
// first ten seconds the log grows by at most 1 KB a second.
TEST_F(SERVER_NET_TEST, PlayersRepeatingMalformedMessagesAndChatKeepTheLogBounded)
{
  info.max_players = 16;
  start_network_server();
  std::vector<RAW_PEER*> players;
  for (int i = 0; i < 12; i++) {
    players.push_back(newcomer("127.0.0.2"));
    ASSERT_NE(players.back(), nullptr);
    reach_with(*players.back(), PLAYING, "spammer");
    // A join a second past the host's burst, so every player's lines are
    // told: the host's own credit is not what this measures.
    if (i >= SERVER::CONNECTION_LOG_BURST - 1)
      run([] { return false; }, SERVER::CONNECTION_LOG_INTERVAL);
  }
  LIMITER_CLOCK clock;
  const BYTES malformed = {MSG_CONTROLS, 1, 2, 3};
  auto step = [&] {
    clock.advance(20);
    for (RAW_PEER* p : players) {
      p->send(malformed, true);
      p->send_message(SAY_MSG{SAY_EVERYBODY, "buy cheap credits, buy cheap credits, buy"});
    }
    tick();
  };
  const int seconds = 10;
  run_until([] { return false; }, step, seconds * 50);
  const size_t before = log_bytes();
  run_until([] { return false; }, step, seconds * 50);
  const size_t bytes = log_bytes() - before;
  RecordProperty("log_bytes_per_second", int(bytes / seconds));
  EXPECT_LE(bytes / seconds, 1024u);
  // Each one's first line of each kind is its own step, told whatever the
  // others spent.
  for (int32_t slot = 0; slot < 12; slot++) {
    EXPECT_EQ(state(slot), 6) << slot;
    const std::string id = "<" + std::to_string(slot) + ">";
    EXPECT_TRUE(log.has("server: malformed message 31 from ID " + id + " ignored")) << slot;
    EXPECT_TRUE(log.has("server: chat from spammer " + id + " dropped")) << slot;
  }
  // What the budget kept out is counted: some twenty lines a second.
  const std::map<std::string, long> counts = left_out();
  ASSERT_EQ(counts.count("repeated line"), 1u);
  EXPECT_GE(counts.at("repeated line"), 15L * seconds);
}

// A flood of joins a full server refuses, from sixty addresses, spends the
// refusals' own credit: the player who gets in afterwards is logged from its
// arrival to its departure, and every refusal is told of or counted.
TEST_F(SERVER_NET_TEST, RefusedJoinFloodLeavesTheLinesOfThoseWhoGetIn)
{
  info.max_players = 1;
  start_network_server();
  reach(PLAYING);
  // Six a tick: all of it within the time the server's credits take to give
  // back one connection, so none but their own could pay for the latecomer.
  std::vector<RAW_PEER*> refused;
  const int flood = 60;
  for (int i = 0; i < flood; i++) {
    refused.push_back(newcomer(("127.0.3." + std::to_string(i + 1)).c_str()));
    ASSERT_NE(refused.back(), nullptr);
    if (i % 6 == 5)
      run([] { return false; }, 1);
  }
  ASSERT_TRUE(run([&] {
    return std::all_of(refused.begin(), refused.end(), [](RAW_PEER* p) { return p->received.reason() != ""; });
  }, 1000));
  for (RAW_PEER* p : refused)
    EXPECT_EQ(p->received.reason(), "server full");
  ASSERT_TRUE(peer->send_message(QUIT_MSG{"making room"}));
  ASSERT_TRUE(run([&] { return state(0) == 0; }));
  RAW_PEER* latecomer = newcomer("127.0.4.1");
  ASSERT_NE(latecomer, nullptr);
  reach_with(*latecomer, GRANTED, "latecomer");
  ASSERT_TRUE(latecomer->send_message(QUIT_MSG{"bye"}));
  ASSERT_TRUE(run([&] { return state(0) == 0; }));
  EXPECT_TRUE(log.has("server: got connection from: 127.0.4.1:"));
  EXPECT_TRUE(log.has("server: latecomer <0> connected"));
  EXPECT_TRUE(log.has("server: latecomer <0> disconnected - reason: 'bye'"));
  run([] { return false; }, 60);
  const std::map<std::string, long> counts = left_out();
  const long told = long(log.matching("server: refused connection ( server full )").size());
  EXPECT_LT(told, flood);
  EXPECT_EQ(told + (counts.count("refused connection") ? counts.at("refused connection") : 0L), long(flood));
}

struct JOIN_LOG_ROW {
  const char* name;
  const char* password;  // the server's is "secret"
  const char* answer;    // the line each registration gets
  const char* left;      // why each leaves: refused, or the stop
};

class ServerJoinLog : public SERVER_NET_TEST, public testing::WithParamInterface<JOIN_LOG_ROW> {};

// Eight players from two hosts register in one tick, while the log's clock
// stands still; then the server stops. The log tells of each one's arrival,
// answer and departure.
TEST_P(ServerJoinLog, EveryPlayerJoiningTogetherIsLogged)
{
  const JOIN_LOG_ROW& row = GetParam();
  start_network_server("secret");
  LIMITER_CLOCK clock;
  std::vector<RAW_PEER*> players;
  for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < SERVER::HANDSHAKES_PER_HOST; i++) {
      players.push_back(newcomer(host));
      ASSERT_NE(players.back(), nullptr);
    }
  }
  ASSERT_TRUE(run([&] {
    return std::all_of(players.begin(), players.end(), [](RAW_PEER* p) { return p->connected() && admitted(*p); });
  }));
  for (size_t i = 0; i < players.size(); i++) {
    REGISTRATION_MSG registration = {};
    set_text(registration.name, ("pilot" + std::to_string(i)).c_str());
    set_text(registration.password, row.password);
    registration.netspeed = 1;
    ASSERT_TRUE(players[i]->send_message(registration));
  }
  ASSERT_TRUE(run([&] {
    return std::all_of(players.begin(), players.end(),
                       [](RAW_PEER* p) { return p->received.last(MSG_GRANTED) || p->received.reason() != ""; });
  }));
  server->stop();
  const size_t n = players.size();
  EXPECT_EQ(log.matching("server: got connection from: 127.0.0.").size(), n);
  EXPECT_EQ(log.matching("server: new player got ID <").size(), n);
  EXPECT_EQ(log.matching("server: got registration from ID <").size(), n);
  EXPECT_EQ(log.matching(row.answer).size(), n);
  EXPECT_EQ(log.matching(std::string("disconnected - reason: '") + row.left + "'").size(), n);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerJoinLog,
    testing::Values(JOIN_LOG_ROW{"Granted", "secret", "> connected", "server down"},
                    JOIN_LOG_ROW{"Refused", "guess", "server: connection refused for pilot", "wrong password"}),
    [](const testing::TestParamInfo<JOIN_LOG_ROW>& info) { return info.param.name; });

// Every player over the budget is slowed in the same tick; the log tells of
// each one.
TEST_F(SERVER_NET_TEST, PlayersSlowedTogetherAreEachLogged)
{
  settings.max_rate = 2000;
  start_network_server();
  reach(PLAYING);
  RAW_PEER* second = newcomer();
  ASSERT_NE(second, nullptr);
  reach_with(*second, PLAYING, "wingman");
  LIMITER_CLOCK clock;
  const BYTES update(60, MSG_UPDATE);
  for (int t = 0; t < 60; t++) {
    for (int32_t slot : {0, 1}) {
      for (int i = 0; i < 40; i++)
        ASSERT_TRUE(server->send_to_client(slot, update.data(), int32_t(update.size()), false));
    }
    tick();
  }
  ASSERT_GE(server->get_player_table()[0].netspeed, 2);
  ASSERT_GE(server->get_player_table()[1].netspeed, 2);
  EXPECT_TRUE(log.has("server: decreased netspeed of <pilot> to <DSL_CABLE>"));
  EXPECT_TRUE(log.has("server: decreased netspeed of <wingman> to <DSL_CABLE>"));
}

}  // namespace
