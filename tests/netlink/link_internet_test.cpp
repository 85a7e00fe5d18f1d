#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link_test_tools.h"
#include "platform/clock.h"
#include "platform/net_socket.h"

namespace {

int port_of(const char* text)
{
  const char* colon = std::strrchr(text, ':');
  return colon ? std::atoi(colon + 1) : -1;
}

class Internet : public LINK_FIXTURE {
 protected:
  void SetUp() override
  {
    setenv("VRN2_NET_LOOPBACK_ONLY", "1", 1);
    LINK_FIXTURE::SetUp();
  }
  LINK_DRIVER* driver() { return link_driver_by_id(LINK_DRIVER_WINSOCK_WIN); }

  // Waits a bounded while until the channel holds a datagram.
  bool wait_readable(LINK_CHANNEL* ch)
  {
    for (int i = 0; i < 400; i++) {
      if (link_query(ch))
        return true;
      platform_sleep_ms(5);
    }
    return false;
  }

  // Polls until the conn has a message or the bound runs out.
  int wait_message(LINK_CONN* c)
  {
    for (int i = 0; i < 400; i++) {
      int n = link_query_reliable(c);
      if (n > 0)
        return n;
      platform_sleep_ms(5);
    }
    return 0;
  }
};

TEST_F(Internet, BindingsAndLocalAddresses)
{
  LINK_CHANNEL* any = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_NE(any, nullptr);
  const char* local = link_get_local_address(any);
  ASSERT_EQ(local[0], ':');  // the any address shows as its port only
  int port = port_of(local);
  EXPECT_GT(port, 0);

  // No address reuse: a port in use can't be bound again, "+" or not.
  for (const char* prefix : {"+", "-", ""}) {
    LINK_CHANNEL scratch = {};
    std::string binding = std::string(prefix) + "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(driver()->open_channel(&scratch, binding.c_str()), 4) << binding;
  }
  EXPECT_EQ(link_close_channel(any), 0);
  LINK_CHANNEL* again = link_open_channel(LINK_DRIVER_WINSOCK_WIN, ("+127.0.0.1:" + std::to_string(port)).c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(link_get_local_address(again)), "127.0.0.1:" + std::to_string(port));

  // A host that isn't an address is refused rather than bound to any.
  for (const char* binding : {"1.2.3", "no.such.name:5000", "127.0.0.1:70000"}) {
    LINK_CHANNEL scratch = {};
    EXPECT_EQ(driver()->open_channel(&scratch, binding), 4) << binding;
  }
}

TEST_F(Internet, EmptyBindingTakesTheDefaultPort)
{
  LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_WINSOCK_WIN, "");
  if (!ch)
    GTEST_SKIP() << "port 24785 is in use on this machine";
  EXPECT_STREQ(link_get_local_address(ch), ":24785");
  LINK_CHANNEL scratch = {};
  EXPECT_EQ(driver()->open_channel(&scratch, "+:24785"), 4);
  EXPECT_EQ(link_close_channel(ch), 0);
}

TEST_F(Internet, TargetsAreResolvedAndGuarded)
{
  LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(link_send(ch, "x", 1), 1);  // no target yet
  struct ROW {
    const char* target;
    int result;
    const char* written;
  };
  const ROW rows[] = {
      {"127.0.0.1", 0, "127.0.0.1:24785"},
      {"localhost:5000", 0, "127.0.0.1:5000"},
      {"127.0.1.300:7", 0, "127.0.1.44:7"},
      {"*:9000", 0, "127.255.255.255:9000"},
      {"1.2.3", 1, nullptr},
      {"10.0.0.1:5", 1, nullptr},
      {"example.org:5", 1, nullptr},
      {"127.0.0.1:65536", 1, nullptr},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.target);
    EXPECT_EQ(link_set_target(ch, r.target), r.result);
    if (r.written) {
      EXPECT_STREQ(ch->target, r.written);
    }
  }
  EXPECT_EQ(link_set_target(ch, "127.0.0.1:4000"), 0);
  EXPECT_EQ(driver()->same_address(ch, "127.0.0.1:4000"), 1);
  EXPECT_EQ(driver()->same_address(ch, "127.0.0.1:4001"), 0);
  EXPECT_EQ(driver()->same_address(ch, "127.0.0.2:4000"), 0);
  EXPECT_EQ(driver()->same_address(ch, "localhost:4000"), 0);
  EXPECT_EQ(driver()->max_datagram, 16384);
}

TEST_F(Internet, DatagramsCarryTheirSender)
{
  LINK_CHANNEL* a = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  LINK_CHANNEL* b = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_TRUE(a && b);
  char buf[64];
  char from[LINK_ADDRESS_SIZE];
  EXPECT_EQ(link_query(b), 0);
  EXPECT_EQ(link_receive(b, buf, sizeof buf, from), 0);
  ASSERT_EQ(link_set_target(a, ("127.0.0.1" + std::string(link_get_local_address(b))).c_str()), 0);
  EXPECT_EQ(link_send(a, "hello", 5), 0);
  ASSERT_TRUE(wait_readable(b));
  EXPECT_EQ(link_receive(b, buf, sizeof buf, from), 5);
  EXPECT_EQ(std::string(from), "127.0.0.1" + std::string(link_get_local_address(a)));
}

TEST_F(Internet, OversizedDatagramIsRefusedAndTheNextReadsWhole)
{
  LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_NE(ch, nullptr);
  RAW_SOCKET raw;
  ASSERT_TRUE(raw.ok);
  int port = port_of(link_get_local_address(ch));
  raw.send(port, std::vector<uint8_t>(20000, 1));
  raw.send(port, std::vector<uint8_t>(16384, 2));
  raw.send(port, std::vector<uint8_t>(10, 3));
  std::vector<uint8_t> buf(16384);
  ASSERT_TRUE(wait_readable(ch));
  EXPECT_EQ(link_receive(ch, buf.data(), 16384, nullptr), -1);
  ASSERT_TRUE(wait_readable(ch));
  EXPECT_EQ(link_receive(ch, buf.data(), 16384, nullptr), 16384);
  ASSERT_TRUE(wait_readable(ch));
  EXPECT_EQ(link_receive(ch, buf.data(), 16384, nullptr), 10);
  EXPECT_EQ(buf[9], 3);
}

// The listener side of the exchange, byte for byte, against a raw socket.
TEST_F(Internet, ConnectExchangeOnTheWire)
{
  LINK_CONN* server = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_NE(server, nullptr);
  ASSERT_EQ(link_listen(server), 0);
  int listen_port = port_of(link_get_local_address(link_reliable_channel(server)));
  RAW_SOCKET raw;
  ASSERT_TRUE(raw.ok);

  std::vector<uint8_t> request = {'c', 'o', 'n', 'n', 'e', 'c', 't', 0, 0x01, 0x02, 0x03, 0x04};
  raw.send(listen_port, request);
  std::vector<uint8_t> reply;
  NET_ADDRESS from;
  for (int i = 0; i < 100 && reply.empty(); i++) {
    EXPECT_EQ(link_accept(server), nullptr);  // not before the requester is heard
    platform_sleep_ms(5);
    bool would_block;
    std::vector<uint8_t> buf(300);
    int n = net_receive_from(raw.fd, buf.data(), int(buf.size()), &from, &would_block);
    if (n > 0)
      reply.assign(buf.begin(), buf.begin() + n);
  }
  ASSERT_EQ(reply.size(), 136u);
  EXPECT_EQ(from.port, listen_port);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(reply[size_t(i)], 0);
  std::string text(reinterpret_cast<char*>(reply.data()) + 8);
  ASSERT_EQ(text[0], ':');
  for (size_t i = 8 + text.size(); i < 136; i++)
    EXPECT_EQ(reply[i], 0);
  int new_port = port_of(text.c_str());
  EXPECT_NE(new_port, listen_port);

  raw.send(new_port, {0x17, 0x20});
  LINK_CONN* accepted = nullptr;
  for (int i = 0; i < 100 && !accepted; i++) {
    accepted = link_accept(server);
    platform_sleep_ms(5);
  }
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(std::string(link_get_peer(accepted)), "127.0.0.1:" + std::to_string(raw.local.port));

  raw.send(new_port, {0x01, 0x00, 0x00, 0x00, 0x41});
  ASSERT_EQ(wait_message(accepted), 1);
  char got[4];
  EXPECT_EQ(link_receive_reliable(accepted, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'A');
  NET_ADDRESS ack_from;
  std::vector<uint8_t> ack = raw.receive(&ack_from);
  EXPECT_EQ(ack, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ack_from.port, new_port);
}

// The connecting side of the exchange against a raw socket.
TEST_F(Internet, ConnectingSideOnTheWire)
{
  RAW_SOCKET raw;
  ASSERT_TRUE(raw.ok);
  LINK_CONN* client = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
  ASSERT_NE(client, nullptr);
  uint32_t now = uint32_t(time(nullptr));
  ASSERT_EQ(link_connect(client, ("127.0.0.1:" + std::to_string(raw.local.port)).c_str()), 0);
  NET_ADDRESS from;
  std::vector<uint8_t> request = raw.receive(&from);
  ASSERT_EQ(request.size(), 12u);
  EXPECT_EQ(std::memcmp(request.data(), "connect", 8), 0);
  uint32_t stamp = uint32_t(request[8]) << 24 | uint32_t(request[9]) << 16 | uint32_t(request[10]) << 8 | request[11];
  EXPECT_LE(stamp - now, 2u);  // the calendar second, most significant byte first

  RAW_SOCKET channel;  // plays the listener's new channel
  std::vector<uint8_t> reply(136, 0);
  std::string text = ":" + std::to_string(channel.local.port);
  std::memcpy(reply.data() + 8, text.data(), text.size());
  net_send_to(raw.fd, reply.data(), 136, from);
  int status = 0;
  for (int i = 0; i < 400 && status == 0; i++) {
    status = link_check_connect(client);
    platform_sleep_ms(5);
  }
  ASSERT_EQ(status, 1);
  EXPECT_EQ(std::string(link_get_peer(client)), "127.0.0.1" + text);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(channel.receive(), (std::vector<uint8_t>{0x17, 0x20})) << i;
}

// A listener on the Internet driver that the tests feed spoofable requests.
class ConnectReplies : public Internet {
 protected:
  void SetUp() override
  {
    Internet::SetUp();
    server = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(link_listen(server), 0);
    port = port_of(link_get_local_address(link_reliable_channel(server)));
  }
  // Reads every request waiting (each accept reads a bounded number).
  void accept_waiting()
  {
    for (int i = 0; i < 20 && link_query(link_reliable_channel(server)); i++)
      EXPECT_EQ(link_accept(server), nullptr);
  }
  // The connect replies a socket has, and the ports they name.
  int replies(RAW_SOCKET& s, std::set<std::string>* named = nullptr)
  {
    int n = 0;
    for (const std::vector<uint8_t>& d : s.receive_waiting()) {
      EXPECT_EQ(d.size(), 136u);
      n++;
      if (named && d.size() == 136)
        named->insert(reinterpret_cast<const char*>(d.data()) + 8);
    }
    return n;
  }

  struct JOIN {
    int ticks = -1;
    uint32_t ms = 0;
  };
  // A client on the driver connects while something floods the listener.
  // The loop plays a server at 50 ticks a second, as the game polls its
  // listener, after warm_up ticks without the client; the client's first
  // request goes out just before the listener reads, the last of its tick's
  // requests. The ticks until the listener handed out the client's conn and
  // the client is connected (both conns are closed then), or -1 when
  // max_ticks ran out. A tick late on a busy machine is not made up, so the
  // bound counts ticks and stretches with them. Conns handed out to anyone
  // else are counted in forged_handed_out.
  JOIN join_through_flood(int client_driver, int warm_up, int max_ticks)
  {
    const auto TICK = std::chrono::milliseconds(20);
    JOIN join;
    LINK_CONN* client = nullptr;
    LINK_CONN* accepted = nullptr;
    std::string client_address;
    bool connected = false;
    uint32_t start = 0;
    auto next = std::chrono::steady_clock::now();
    for (int tick = 0; tick < warm_up + max_ticks && join.ticks < 0; tick++) {
      next = std::max(next + TICK, std::chrono::steady_clock::now());
      std::this_thread::sleep_until(next);
      if (tick == warm_up) {
        client = link_open_conn(client_driver, nullptr);
        if (!client || link_connect(client, ("127.0.0.1:" + std::to_string(port)).c_str()) != 0) {
          ADD_FAILURE() << "the client can't connect";
          break;
        }
        client_address = "127.0.0.1" + std::string(link_get_local_address(link_reliable_channel(client)));
        start = platform_ms();
      }
      for (int k = 0; k < 16; k++) {  // as many accepts as the server takes a tick
        LINK_CONN* conn = link_accept(server);
        if (!conn)
          break;
        if (client && !accepted && link_get_peer(conn) == client_address) {
          accepted = conn;
        } else {
          forged_handed_out++;
          link_close_conn(conn);
        }
      }
      if (client && !connected && link_check_connect(client) == 1)
        connected = true;
      if (connected)
        link_query_reliable(client);
      if (accepted && connected) {
        join.ticks = tick - warm_up;
        join.ms = platform_ms() - start;
      }
    }
    if (client)
      link_close_conn(client);
    if (accepted)
      link_close_conn(accepted);
    return join;
  }

  LINK_CONN* server = nullptr;
  int port = 0;
  int forged_handed_out = 0;
};

TEST_F(ConnectReplies, ARepeatedRequestIsAnsweredFourTimes)
{
  RAW_SOCKET raw;
  ASSERT_TRUE(raw.ok);
  for (int i = 0; i < 20; i++) {
    raw.send(port, connect_request(7));
    accept_waiting();
  }
  std::set<std::string> named;
  EXPECT_EQ(replies(raw, &named), 4);
  EXPECT_EQ(named.size(), 1u);
  EXPECT_EQ(link_reliable_pending_count(server), 1);
}

// An address and port has one entry whatever its stamps; one host, on as
// many ports as it likes, no more than four.
TEST_F(ConnectReplies, OneHostHoldsFourUnverifiedEntriesUntilTheyExpire)
{
  std::vector<std::unique_ptr<RAW_SOCKET>> ports;
  for (int i = 0; i < 6; i++) {
    ports.push_back(std::make_unique<RAW_SOCKET>());
    ASSERT_TRUE(ports.back()->ok);
  }
  RAW_SOCKET& a = *ports[0];
  RAW_SOCKET other(0x7F000002);
  ASSERT_TRUE(other.ok);
  for (uint32_t i = 0; i < ports.size(); i++)
    ports[i]->send(port, connect_request(100 * i + 1));
  accept_waiting();
  EXPECT_EQ(link_reliable_pending_count(server), 4);
  int answered = 0;
  for (auto& p : ports)
    answered += replies(*p);
  EXPECT_EQ(answered, 4);

  other.send(port, connect_request(1));
  accept_waiting();
  EXPECT_EQ(replies(other), 1);
  EXPECT_EQ(link_reliable_pending_count(server), 5);

  // Past the lifetime the entries go, and a requester whose replies were all
  // lost is answered afresh.
  fake_timer_advance(5001);
  link_accept(server);
  EXPECT_EQ(link_reliable_pending_count(server), 0);
  a.send(port, connect_request(1));
  accept_waiting();
  EXPECT_EQ(replies(a), 1);
  EXPECT_EQ(link_reliable_pending_count(server), 1);
}

// More new requests in a tick than the listener keeps: 32 get places, an
// even sample of them, and the rest go unanswered and ask again. Every
// requester that was answered is let in when it answers, so no later request
// of the tick pushed out an entry whose reply had gone; and a requester that
// always asks last in its tick gets in some time.
TEST_F(ConnectReplies, ATickOfMoreRequestsThanPlacesAnswersOnlyThoseItKeeps)
{
  std::vector<std::unique_ptr<RAW_SOCKET>> hosts;
  for (uint32_t i = 0; i < 41; i++) {
    hosts.push_back(std::make_unique<RAW_SOCKET>(RAW_SOCKET::LOOPBACK + 1 + i));
    ASSERT_TRUE(hosts.back()->ok);
  }
  int last_let_in = 0;
  for (uint32_t round = 0; round < 20; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    fake_timer_advance(20);
    for (uint32_t i = 0; i < hosts.size(); i++)
      hosts[i]->send(port, connect_request(round * 100 + i));
    accept_waiting();
    int answered = 0;
    for (uint32_t i = 0; i < hosts.size(); i++) {
      for (const std::vector<uint8_t>& reply : hosts[i]->receive_waiting()) {
        ASSERT_EQ(reply.size(), 136u);
        hosts[i]->send(port_of(reinterpret_cast<const char*>(reply.data()) + 8), {0x17, 0x20});
        answered++;
        last_let_in += i == hosts.size() - 1 ? 1 : 0;
      }
    }
    EXPECT_EQ(answered, 32);
    // Each accept hands out one requester whose answer has come.
    int let_in = 0;
    for (LINK_CONN* conn; let_in < 100 && (conn = link_accept(server)); let_in++)
      link_close_conn(conn);
    EXPECT_EQ(let_in, answered);
    EXPECT_EQ(link_reliable_pending_count(server), 0);
  }
  EXPECT_GT(last_let_in, 0);
}

// Entries that give way to newer requests must not let a forger draw more
// replies at one host than its four waiting entries could, four each: what
// one host was answered still counts against it for the entries' lifetime.
TEST_F(ConnectReplies, AHostWhoseEntriesGiveWayIsAnsweredNoMore)
{
  RAW_SOCKET victim(RAW_SOCKET::LOOPBACK + 1);
  ASSERT_TRUE(victim.ok);
  std::vector<std::unique_ptr<RAW_SOCKET>> others;
  for (uint32_t i = 0; i < 40; i++) {
    others.push_back(std::make_unique<RAW_SOCKET>(RAW_SOCKET::LOOPBACK + 2 + i));
    ASSERT_TRUE(others.back()->ok);
  }
  int victim_replies = 0;
  int other_replies = 0;
  for (uint32_t tick = 0; tick < 200; tick++) {  // 4 s, within an entry's lifetime
    fake_timer_advance(20);
    for (uint32_t k = 0; k < 4; k++)
      victim.send(port, connect_request(tick * 4 + k));
    for (uint32_t i = 0; i < others.size(); i++)
      others[i]->send(port, connect_request(tick * 100 + i));
    accept_waiting();
    victim_replies += replies(victim);
    for (auto& other : others)
      other_replies += replies(*other);
  }
  EXPECT_LE(victim_replies, 16);
  // The others' entries gave way tick after tick, each answered once.
  EXPECT_GT(other_replies, 40);
  EXPECT_LE(link_reliable_pending_count(server), 32);
}

// Forged requests from many hosts for 5 s, each sent blind four times (the
// request, and three repeats a tick apart): entries give way tick after
// tick, and each still counts against its host for its lifetime however many
// hosts there are, so no host draws more than four entries' four replies.
// With only so many remembered, a host that had been forgotten was answered
// afresh: up to 4,488 bytes per 5 s, where 2,176 was the bound. Rows: forged
// hosts and new requests a tick; in the second more give way than the
// listener can count, and it answers no more rather than forget a host.
struct FORGED_HOSTS {
  uint32_t hosts;
  uint32_t per_tick;  // new requests
};

void PrintTo(const FORGED_HOSTS& f, std::ostream* out) { *out << f.hosts << " hosts, " << f.per_tick << " a tick"; }

class ManyForgedHosts : public ConnectReplies, public ::testing::WithParamInterface<FORGED_HOSTS> {};

TEST_P(ManyForgedHosts, NoHostDrawsMoreThanSixteenRepliesInFiveSeconds)
{
  const uint32_t hosts = GetParam().hosts;
  const uint32_t per_tick = GetParam().per_tick;
  FORGED_SOCKET forger;
  ASSERT_TRUE(forger.ok);
  std::map<uint32_t, int> replies;  // by forged host
  int total = 0;
  for (uint32_t tick = 0; tick < 250; tick++) {
    fake_timer_advance(20);
    // A request n goes out in ticks n / per_tick to n / per_tick + 3; a
    // quarter of the tick's sends at a time, so the listener's socket holds
    // them all.
    const uint32_t first = tick >= 3 ? (tick - 3) * per_tick : 0;
    for (uint32_t part = 0; part < 4; part++) {
      for (uint32_t n = first + part; n < (tick + 1) * per_tick; n += 4)
        ASSERT_TRUE(forger.send(RAW_SOCKET::LOOPBACK + 1 + n % hosts, port, connect_request(0x40000000u + n)));
      accept_waiting();
      for (const FORGED_SOCKET::RECEIVED& r : forger.receive_waiting()) {
        EXPECT_EQ(r.data.size(), 136u);
        replies[r.to_ip]++;
        total++;
      }
    }
  }
  int most = 0;
  for (const auto& r : replies)
    most = std::max(most, r.second);
  EXPECT_LE(most, 16);
  EXPECT_LE(link_reliable_pending_count(server), 32);
  // Entries were made and gave way all along.
  EXPECT_GT(total, int(hosts));
}

INSTANTIATE_TEST_SUITE_P(Hosts, ManyForgedHosts, ::testing::Values(FORGED_HOSTS{1000, 40}, FORGED_HOSTS{2000, 160}));

class InternetPair : public Internet {
 protected:
  void SetUp() override
  {
    Internet::SetUp();
    server = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
    client = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
    ASSERT_TRUE(server && client);
    ASSERT_EQ(link_listen(server), 0);
    std::string target = "localhost" + std::string(link_get_local_address(link_reliable_channel(server)));
    ASSERT_EQ(link_connect(client, target.c_str()), 0);
    for (int i = 0; i < 400 && !(accepted && link_check_connect(client) == 1); i++) {
      fake_timer_advance(10);
      if (!accepted)
        accepted = link_accept(server);
      if (link_check_connect(client) == 1)
        link_query_reliable(client);
      platform_sleep_ms(2);
    }
    ASSERT_NE(accepted, nullptr);
    ASSERT_EQ(link_check_connect(client), 1);
  }
  LINK_CONN* server = nullptr;
  LINK_CONN* client = nullptr;
  LINK_CONN* accepted = nullptr;
};

TEST_F(InternetPair, NameIsResolvedOnceAndTheReplyJoinsItsHost)
{
  std::string peer = link_get_peer(client);
  EXPECT_EQ(peer.rfind("127.0.0.1:", 0), 0u) << peer;
  EXPECT_EQ(port_of(peer.c_str()), port_of(link_get_local_address(link_reliable_channel(accepted))));
}

TEST_F(InternetPair, StrangerOnAnotherAddressChangesNothing)
{
  RAW_SOCKET stranger(0x7F000002);
  ASSERT_TRUE(stranger.ok);
  ASSERT_EQ(link_send_reliable(client, "real", 4), 0);
  int client_port = port_of(link_get_local_address(link_reliable_channel(client)));
  int accepted_port = port_of(link_get_local_address(link_reliable_channel(accepted)));
  for (uint8_t seq = 1; seq <= 3; seq++) {
    stranger.send(accepted_port, {seq, 0, 0, 0, 'X'});
    stranger.send(client_port, {seq, 0, 0, 0, 'X'});
    stranger.send(client_port, {0, 0, 0, 0, seq, 0, 0, 0});
  }
  platform_sleep_ms(20);
  ASSERT_EQ(wait_message(accepted), 4);
  char buf[8];
  EXPECT_EQ(link_receive_reliable(accepted, buf, sizeof buf), 4);
  EXPECT_EQ(std::memcmp(buf, "real", 4), 0);
  EXPECT_EQ(link_query_reliable(client), 0);
  EXPECT_EQ(link_query_reliable(accepted), 0);
  // The stranger was not acknowledged.
  EXPECT_TRUE(stranger.receive().empty());
  // The real message is acknowledged once the client reads its ack.
  int out = -1;
  for (int i = 0; i < 200 && out != 0; i++) {
    link_conn_counts(client, nullptr, &out);
    platform_sleep_ms(5);
  }
  EXPECT_EQ(out, 0);
}

TEST_F(InternetPair, LargestMessageGoesAndOneByteMoreIsRefused)
{
  std::vector<uint8_t> big(16381, 7);
  EXPECT_EQ(link_send_reliable(client, big.data(), 16381), -1);
  big[16379] = 9;
  ASSERT_EQ(link_send_reliable(client, big.data(), 16380), 0);
  ASSERT_EQ(wait_message(accepted), 16380);
  std::vector<uint8_t> got(16380);
  EXPECT_EQ(link_receive_reliable(accepted, got.data(), 16380), 16380);
  EXPECT_EQ(got[16379], 9);
}

// 2,000 forged requests a second from 32 hosts keep every unverified entry a
// listener may hold taken. Read 10 datagrams a tick, the flood buried an
// honest request under its backlog, and with every entry taken the request
// found no room until entries expired: joins took 3 to 28 s.
TEST_F(ConnectReplies, AClientJoinsThroughAFloodOfForgedRequests)
{
  link_set_timer_hook(nullptr);  // the flood runs on the real clock, so the listener does too
  REQUEST_FLOOD flood(port, 2000, 32);
  ASSERT_TRUE(flood.ok());
  const JOIN join = join_through_flood(LINK_DRIVER_WINSOCK_WIN, 25, 500);
  EXPECT_EQ(forged_handed_out, 0);
  ASSERT_GE(join.ticks, 0) << "the client never got in; " << flood.sent() << " forged requests sent";
  std::printf("honest join under %d forged requests: %d ticks, %u ms\n", flood.sent(), join.ticks,
              unsigned(join.ms));
  // 3 s of ticks; a client that gets no place in a tick asks again after
  // 500 ms.
  EXPECT_LE(join.ticks, 150);
}

// With forged requests from hundreds of hosts the places turn over every
// tick, so an entry may live no longer than that: a client farther away
// than what is left of the tick answered a channel already closed, heard
// nothing, and waited for ever. It asks the listener again once its ready
// notices go unanswered. The client here answers each reply 60 ms late, as
// a player more than two ticks away.
TEST_F(ConnectReplies, AFarClientJoinsTenTimesThroughAFloodFromFourHundredHosts)
{
  link_set_timer_hook(nullptr);
  LOSSY_SETTINGS far;
  far.inner_id = LINK_DRIVER_WINSOCK_WIN;
  far.on_receive = true;
  far.receive_delay = 60;
  far.keep_log = false;
  const int driver = lossy_install(far);
  ASSERT_NE(driver, 0);
  REQUEST_FLOOD flood(port, 2000, 400);
  ASSERT_TRUE(flood.ok());
  std::vector<uint32_t> ms;
  for (int i = 0; i < 10; i++) {
    // 20 s of ticks, as long as the game's client waits.
    const JOIN join = join_through_flood(driver, i == 0 ? 25 : 0, 1000);
    ASSERT_GE(join.ticks, 0) << "join " << i << " never got in; " << flood.sent() << " forged requests sent";
    ms.push_back(join.ms);
  }
  EXPECT_EQ(forged_handed_out, 0);
  std::sort(ms.begin(), ms.end());
  std::printf("10 joins answering 60 ms late under %d forged requests from 400 hosts: median %u ms, longest %u ms\n",
              flood.sent(), unsigned(ms[4] + ms[5]) / 2, unsigned(ms.back()));
}

}  // namespace
