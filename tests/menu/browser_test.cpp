/*
 * Drives browser_search against in-process peers: game servers with real info responders, a master
 * stub, and a raw UDP socket that answers with hand-built bytes. Time runs on a fake clock that
 * the search reads. Each pass of the search's loops calls pump, which serves every peer and then
 * advances the clock by one millisecond, so the elapsed times checked here are exact counts of
 * passes. Results are read back from the shared list as rows or names, and from the log. The
 * hostile cases feed malformed or endless input and require the search to end within a time cap
 * with the expected rows.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log_limiter.h"
#include "discovery_fixture.h"
#include "game/info_responder.h"
#include "game/protocol.h"
#include "master_stub.h"
#include "menu/browser.h"
#include "menu/menu_servers.h"
#include "platform/net_socket.h"

namespace {

using BYTES = std::vector<uint8_t>;
using LISTED = MASTER_STUB::LISTED;

// A game server as browsers see it: its info channel on a free port of any
// address, answered by the server's own responder.
struct TEST_SERVER {
  LINK_CHANNEL* channel = nullptr;
  SERVER_INFO info{};
  std::unique_ptr<INFO_RESPONDER> responder;
  int info_port = 0;
  int game_port() const { return info_port - 1; }
  std::string text() const { return "127.0.0.1:" + std::to_string(game_port()); }
  LISTED listed() const { return {{127, 0, 0, 1}, uint16_t(game_port())}; }
};

// A server that answers every info request with bytes of the test's
// choosing, and, flooding, sends more replies at every pass on its own. Its
// socket listens on any address, so it hears the broadcast.
struct RAW_LAN_SERVER {
  RAW_SOCKET socket{0};
  std::function<std::vector<BYTES>()> replies;
  std::function<std::vector<BYTES>()> flood;
  int browser_port = 0;  // the requests' source port, once one came
  int requests = 0;

  int port() const { return socket.local.port; }
  // Reads at most 64 datagrams per call without blocking and stops at the first empty or failed
  // read. Only datagrams starting with MSG_GAMEINFO_REQUEST count, and each one moves browser_port
  // to its sender's port before the scripted replies go there. Flood replies go out once per call
  // after the loop, and only once some request has set browser_port.
  void poll()
  {
    BYTES buffer(2048);
    for (int i = 0; i < 64; i++) {
      NET_ADDRESS from;
      bool would_block = false;
      const int n = net_receive_from(socket.fd, buffer.data(), int(buffer.size()), &from, &would_block);
      if (n <= 0)
        break;
      if (buffer[0] != MSG_GAMEINFO_REQUEST)
        continue;
      requests++;
      browser_port = from.port;
      if (replies)
        for (const BYTES& r : replies())
          socket.send(browser_port, r);
    }
    if (flood && browser_port)
      for (const BYTES& r : flood())
        socket.send(browser_port, r);
  }
};

// MSG_GAMEINFO written out by hand: the name fills its 32 bytes as given.
BYTES gameinfo_reply(const std::string& name, uint8_t max_players, uint32_t port)
{
  // Layout: the message byte, a 32-byte name cut at 32 and zero-padded (with no terminator when
  // the name has 32 or more characters), 32 zero bytes, eight bytes starting with 1 and
  // max_players, then the port. That makes 77 bytes in all.
  BYTES r = {MSG_GAMEINFO};
  BYTES text(32, 0);
  std::memcpy(text.data(), name.data(), std::min<size_t>(name.size(), 32));
  r.insert(r.end(), text.begin(), text.end());
  r.insert(r.end(), 32, 0);  // level file
  r.insert(r.end(), {1, max_players, 0, 0, 0, 0, 0, 0});
  // The port is written low byte first: 14200 (0x3778) gives 0x78, 0x37, 0, 0.
  for (int k = 0; k < 4; k++)
    r.push_back(uint8_t(port >> (8 * k)));
  return r;
}

// Ports below the system's ephemeral range, where no test binds, so that
// requests to made-up servers reach nobody.
int unused_port_base()
{
  // Only the first number of the range is read. If it is unreadable or below 4000, 32768 is used,
  // so the base is 31268.
  std::ifstream f("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 32768;
  if (!(f >> low) || low < 4000)
    low = 32768;
  return low - 1500;
}

class BrowserTest : public DISCOVERY_TEST {
 protected:
  void SetUp() override
  {
    DISCOVERY_TEST::SetUp();
    // The log limiter follows the same fake clock as the search; TearDown sets it back to nullptr.
    log_limiter_set_clock(fake_timer_now);
  }
  void TearDown() override
  {
    browser_clear(list);
    for (auto& s : servers) {
      // Each responder is destroyed before the channel it was built on is closed.
      s->responder.reset();
      link_close_channel(s->channel);
    }
    servers.clear();
    master.reset();
    log_limiter_set_clock(nullptr);
    DISCOVERY_TEST::TearDown();
  }

  TEST_SERVER& add_server(const char* name, uint8_t max_players = 8)
  {
    auto s = std::make_unique<TEST_SERVER>();
    s->channel = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
    EXPECT_NE(s->channel, nullptr);
    s->info_port = std::atoi(std::strrchr(link_get_local_address(s->channel), ':') + 1);
    std::snprintf(s->info.server_name, sizeof s->info.server_name, "%s", name);
    std::snprintf(s->info.level_file, sizeof s->info.level_file, "duel.vrm");
    s->info.max_players = max_players;
    s->info.port = uint32_t(s->game_port());
    s->responder = std::make_unique<INFO_RESPONDER>(s->channel, &s->info);
    servers.push_back(std::move(s));
    return *servers.back();
  }

  MASTER_STUB& start_master()
  {
    master = std::make_unique<MASTER_STUB>();
    EXPECT_TRUE(master->ok());
    master_address = "127.0.0.1:" + std::to_string(master->port());
    return *master;
  }

  // Once per pass of the search's loops: the peers are served, then a
  // millisecond passes. Servers tick at 50 Hz of the fake clock.
  void pump()
  {
    if (master)
      master->poll();
    for (auto& s : servers)
      s->responder->tick(int32_t(fake_timer_now() / 20));
    if (raw)
      raw->poll();
    // Sampled once per pass, before the clock moves, so hostile cases can check the most rows the
    // list ever held.
    peak_rows = std::max(peak_rows, int(list.get_count()));
    fake_timer_advance(1);
  }

  bool search(bool lan, bool internet, int lan_port)
  {
    started = fake_timer_now();
    // The fake clock and pump are passed in as callbacks, and started and ended bracket the call,
    // so ended - started is the search's length in fake milliseconds.
    const bool result = browser_search(
        lan, internet, master_address.c_str(), lan_port, [] { return fake_timer_now(); }, [this] { pump(); },
        list);
    ended = fake_timer_now();
    return result;
  }

  // Each row as "text|name".
  std::vector<std::string> rows()
  {
    std::vector<std::string> out;
    // When nothing is found, the list holds one row with empty text named "no servers found",
    // which reads here as "|no servers found".
    for (LIST_NODE<SERVER_ENTRY>* n = list.first(); n; n = n->next)
      out.push_back(std::string(n->get_data()->text) + "|" + n->get_data()->info.server_name);
    return out;
  }
  std::vector<std::string> names()
  {
    std::vector<std::string> out;
    for (LIST_NODE<SERVER_ENTRY>* n = list.first(); n; n = n->next)
      out.push_back(n->get_data()->info.server_name);
    return out;
  }
  bool logged(const std::string& text) const { return !log_lines(text).empty(); }

  std::vector<std::unique_ptr<TEST_SERVER>> servers;
  std::unique_ptr<MASTER_STUB> master;
  std::unique_ptr<RAW_LAN_SERVER> raw;
  std::string master_address = "127.0.0.1:1";
  LIST<SERVER_ENTRY> list;
  uint32_t started = 0, ended = 0;
  int peak_rows = 0;
};

TEST_F(BrowserTest, ALanServerIsOneRowUnderItsGamePort)
{
  TEST_SERVER& alpha = add_server("Alpha", 8);
  // The LAN search is aimed straight at the server's info port, yet the row shows the game port
  // one below it.
  EXPECT_TRUE(search(true, false, alpha.info_port));
  EXPECT_EQ(rows(), std::vector<std::string>{alpha.text() + "|Alpha"});
  EXPECT_TRUE(logged("...found 1 games"));
}

// With the loopback guard, "*" is the loopback network's broadcast address,
// and the request goes there once.
TEST_F(BrowserTest, TheLanRequestIsOneBroadcastDatagram)
{
  RAW_SOCKET listener(0);
  ASSERT_TRUE(listener.ok);
  const int on = 1;
  // IP_PKTINFO makes each datagram carry its destination address, so the test can see where the
  // request was sent.
  ASSERT_EQ(setsockopt(listener.fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on), 0);
  EXPECT_TRUE(search(true, false, listener.local.port));

  std::vector<std::pair<BYTES, uint32_t>> received;  // bytes, destination
  for (int i = 0; i < 100; i++) {
    uint8_t data[2048];
    char control[256];
    iovec io = {data, sizeof data};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    // Drains without blocking, taking up to 100 datagrams, until the socket is empty.
    const ssize_t n = recvmsg(listener.fd, &m, MSG_DONTWAIT);
    if (n < 0)
      break;
    uint32_t destination = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        destination = ntohl(info.ipi_addr.s_addr);
      }
    received.push_back({BYTES(data, data + n), destination});
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, BYTES{0x17});
  EXPECT_EQ(received[0].second, 0x7FFFFFFFu);
  EXPECT_EQ(rows(), std::vector<std::string>{"|no servers found"});
}

TEST_F(BrowserTest, ListedServersThatAnswerBecomeRows)
{
  TEST_SERVER& a = add_server("Alpha");
  TEST_SERVER& b = add_server("Bravo");
  RAW_SOCKET silent;  // listed, never answers
  ASSERT_TRUE(silent.ok);
  // The silent socket is listed one below its own port, so the info request derived from the entry
  // lands on it and is never answered.
  start_master().set_list({a.listed(), {{127, 0, 0, 1}, uint16_t(silent.local.port - 1)}, b.listed()});

  EXPECT_TRUE(search(false, true, 1));
  ASSERT_EQ(master->list_requests().size(), 1u);
  EXPECT_EQ(master->list_requests()[0].bytes, BYTES{0x01});
  EXPECT_EQ(rows(), (std::vector<std::string>{a.text() + "|Alpha", b.text() + "|Bravo"}));
  EXPECT_EQ(silent.receive_waiting(), std::vector<BYTES>{BYTES{0x17}});
  for (const char* line : {"...connected...sending request...", "...end of list", "...closing link", "...found 2 games"})
    EXPECT_TRUE(logged(line)) << line;
  // One "game received" line per listed entry, including the silent one.
  EXPECT_EQ(log_lines("...game received: 127.0.0.1:").size(), 3u);
}

TEST_F(BrowserTest, AServerOnTheLanAndOnTheListIsOneRow)
{
  TEST_SERVER& a = add_server("Alpha");
  start_master().set_list({a.listed()});
  EXPECT_TRUE(search(true, true, a.info_port));
  EXPECT_EQ(rows(), std::vector<std::string>{a.text() + "|Alpha"});
}

TEST_F(BrowserTest, AMasterSilentAfterConnectTimesOutAfter3001Ms)
{
  // The master connects but the empty script sends nothing, so the search ends exactly the silence
  // limit after the list request.
  start_master().set_script({});
  EXPECT_TRUE(search(false, true, 1));
  ASSERT_EQ(master->list_requests().size(), 1u);
  EXPECT_EQ(ended - master->list_requests()[0].time, BROWSER_SILENCE_LIMIT_MS);
  EXPECT_TRUE(logged("...response timeout"));
  EXPECT_EQ(rows(), std::vector<std::string>{"|no servers found"});
}

TEST_F(BrowserTest, NoMasterTimesOutAfter2000MsAndTheLanIsStillSearched)
{
  RAW_SOCKET nobody;  // hears the connect requests, never answers
  ASSERT_TRUE(nobody.ok);
  // A socket that receives the connect requests but never replies, so the search ends at the
  // connect limit.
  master_address = "127.0.0.1:" + std::to_string(nobody.local.port);
  EXPECT_TRUE(search(false, true, 1));
  EXPECT_EQ(ended - started, BROWSER_CONNECT_LIMIT_MS);
  EXPECT_TRUE(logged("...connection timeout"));

  TEST_SERVER& a = add_server("Alpha");
  EXPECT_TRUE(search(true, true, a.info_port));
  // The second search also times out on the master, yet it still reports the LAN server.
  EXPECT_EQ(log_lines("...connection timeout").size(), 2u);
  EXPECT_EQ(rows(), std::vector<std::string>{a.text() + "|Alpha"});
}

TEST_F(BrowserTest, NeitherBoxFindsNothingAtOnce)
{
  TEST_SERVER& a = add_server("Alpha");
  EXPECT_TRUE(search(false, false, a.info_port));
  // Equal clock readings mean pump never ran: with both boxes off, the search returns without a
  // single pass.
  EXPECT_EQ(ended, started);
  EXPECT_EQ(rows(), std::vector<std::string>{"|no servers found"});
  EXPECT_TRUE(logged("...nothing found"));
}

// Hostile and malformed input, from the master or from the local network.
// Servers A and B answer; every case must end within the caps.
struct HOSTILE_CASE {
  const char* name;
  std::function<void(BrowserTest& t, MASTER_STUB& m, RAW_LAN_SERVER& raw, const TEST_SERVER& a,
                     const TEST_SERVER& b)>
      setup;
  bool lan;  // the raw server is searched on the LAN; else the master is
  std::vector<std::string> names;  // the rows at the end, by name
  int peak;                        // the most rows the list ever held
  const char* log;                 // a line that must be logged, or null
  uint32_t limit_ms;               // the longest the search may take
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const HOSTILE_CASE& c, std::ostream* out) { *out << c.name; }

// Concatenation, used to append stray bytes after a master message.
BYTES operator+(BYTES a, const BYTES& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Cases that end with answered servers must finish within two query waits.
const uint32_t ANSWERED_LIMIT = 2 * BROWSER_QUERY_WAIT_MS;
// The expected name when a 32-byte name arrives with no terminator.
const std::string NAME_31(31, 'N');

std::vector<HOSTILE_CASE> hostile_cases()
{
  return {
      {"CountZeroRestartsTheSilenceTimer",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER& a, const TEST_SERVER&) {
         // The silence limit is 3001 ms, and the second message comes 4000 ms in. Alpha can appear
         // only if the empty message at 2000 ms restarted the silence timer.
         m.set_script({{2000, MASTER_STUB::list_message(2, 0, {})}, {4000, MASTER_STUB::list_message(3, 1, {a.listed()})}});
       },
       false, {"Alpha"}, 1, nullptr, 4000 + ANSWERED_LIMIT},
      {"ACountAboveTheEntriesReadsThoseThere",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER& a, const TEST_SERVER& b) {
         // The message claims five entries but carries two, and both become rows.
         m.set_script({{0, MASTER_STUB::list_message(2, 5, {a.listed(), b.listed()})},
                       {0, MASTER_STUB::list_message(3, 0, {})}});
       },
       false, {"Alpha", "Bravo"}, 2, nullptr, ANSWERED_LIMIT},
      // The 1-byte part follows a full one, whose count and entry a reader
      // without a length check would take again.
      {"AOneByteMessageIsIgnored",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER& a, const TEST_SERVER& b) {
         m.set_script({{0, MASTER_STUB::list_message(2, 1, {b.listed()})},
                       {0, {2}},
                       {0, MASTER_STUB::list_message(3, 1, {a.listed()})}});
       },
       false, {"Bravo", "Alpha"}, 2, nullptr, ANSWERED_LIMIT},
      {"AnOversizedMessageIsSkipped",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER& a, const TEST_SERVER& b) {
         // With the four extra bytes the message is the 1200 bytes named in the expected log line.
         // It is skipped whole, so Bravo's 199 entries give no row and only Alpha remains.
         BYTES big = MASTER_STUB::list_message(2, 199, std::vector<LISTED>(199, b.listed())) + BYTES(4, 0);
         m.set_script({{0, big}, {0, MASTER_STUB::list_message(3, 1, {a.listed()})}});
       },
       false, {"Alpha"}, 1, "...master message of 1200 bytes skipped", ANSWERED_LIMIT},
      {"AnEndlessStreamEndsWithTheMasterPhase",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER&, const TEST_SERVER&) {
         // The list reaches the row cap during the stream, yet only the "no servers found" row is
         // left at the end.
         m.set_script({});
         m.set_endless(true);
       },
       false, {"no servers found"}, BROWSER_MAX_ROWS, "...response timeout",
       BROWSER_MASTER_LIMIT_MS + BROWSER_QUERY_WAIT_MS + 2},
      {"EntriesThatNameNoServerAreNeverAsked",
       [](BrowserTest&, MASTER_STUB& m, RAW_LAN_SERVER&, const TEST_SERVER& a, const TEST_SERVER&) {
         // Unspecified, broadcast, multicast and guarded addresses, plus port 0 and 65535 on
         // loopback, all give no row; only Alpha survives.
         m.set_list({{{0, 0, 0, 0}, 14200},
                     {{255, 255, 255, 255}, 14200},
                     {{224, 1, 2, 3}, 14200},
                     {{192, 0, 2, 7}, 14200},  // refused by the loopback guard
                     {{127, 0, 0, 1}, 0},
                     {{127, 0, 0, 1}, 65535},
                     a.listed()});
       },
       false, {"Alpha"}, 2, "...game refused, no server address: 0.0.0.0:14200", ANSWERED_LIMIT},
      {"AShortReplyIsIgnored",
       [](BrowserTest&, MASTER_STUB&, RAW_LAN_SERVER& raw, const TEST_SERVER&, const TEST_SERVER&) {
         BYTES reply = gameinfo_reply("Short", 8, uint32_t(raw.port() - 1));
         // Cut to 20 bytes, the reply is logged with its length and dropped, so the list never
         // holds a row.
         reply.resize(20);
         raw.replies = [reply] { return std::vector<BYTES>{reply}; };
       },
       true, {"no servers found"}, 0, "...reply of 20 bytes from 127.0.0.1:", ANSWERED_LIMIT},
      {"AnUnterminatedNameIsCutAt31Characters",
       [](BrowserTest&, MASTER_STUB&, RAW_LAN_SERVER& raw, const TEST_SERVER&, const TEST_SERVER&) {
         // 32 'N's fill the name field with no zero byte, and the row keeps 31 of them.
         BYTES reply = gameinfo_reply(std::string(32, 'N'), 8, uint32_t(raw.port() - 1));
         raw.replies = [reply] { return std::vector<BYTES>{reply}; };
       },
       true, {NAME_31}, 1, nullptr, ANSWERED_LIMIT},
      {"RepliesWithEverNewPortsStopAtTheRowCap",
       [](BrowserTest&, MASTER_STUB&, RAW_LAN_SERVER& raw, const TEST_SERVER&, const TEST_SERVER&) {
         // The shared counter gives each pass eight new ports, counting up from below the
         // ephemeral range. Flooding goes on until the 1024-row cap is logged, with one extra
         // millisecond allowed per row.
         auto next = std::make_shared<int>(unused_port_base());
         raw.flood = [next] {
           std::vector<BYTES> out;
           for (int k = 0; k < 8; k++)
             out.push_back(gameinfo_reply("Flood", 8, uint32_t((*next)++)));
           return out;
         };
       },
       true, std::vector<std::string>(BROWSER_MAX_ROWS, "Flood"), BROWSER_MAX_ROWS, "...server list full at 1024 games",
       2 * BROWSER_QUERY_WAIT_MS + BROWSER_MAX_ROWS},
  };
}

class BrowserHostileTest : public BrowserTest, public testing::WithParamInterface<HOSTILE_CASE> {};

TEST_P(BrowserHostileTest, EndsWithinTheCaps)
{
  const HOSTILE_CASE& c = GetParam();
  const TEST_SERVER& a = add_server("Alpha");
  const TEST_SERVER& b = add_server("Bravo");
  MASTER_STUB& m = start_master();
  raw = std::make_unique<RAW_LAN_SERVER>();
  ASSERT_TRUE(raw->socket.ok);
  // Setup runs after both servers, the master and the raw socket exist, so a case can script any
  // of them.
  c.setup(*this, m, *raw, a, b);

  // LAN cases search only the LAN on the raw socket's port; the other cases search only the
  // master.
  EXPECT_TRUE(search(c.lan, !c.lan, raw->port()));
  EXPECT_LE(ended - started, c.limit_ms);
  EXPECT_EQ(names(), c.names);
  EXPECT_EQ(peak_rows, c.peak);
  if (c.log) {
    EXPECT_TRUE(logged(c.log)) << c.log;
  }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Browser, BrowserHostileTest, testing::ValuesIn(hostile_cases()),
                         [](const testing::TestParamInfo<HOSTILE_CASE>& info) { return info.param.name; });

}  // namespace
