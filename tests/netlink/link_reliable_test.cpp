#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "link_test_tools.h"

namespace {
const int STEP_MS = 10;

struct PAIR {
  LINK_CONN* server = nullptr;
  LINK_CONN* client = nullptr;
  LINK_CONN* accepted = nullptr;
};

// Steps a fake 10 ms at a time until the listener has handed out the
// connecting client's conn and the client is connected.
bool complete_connect(PAIR* p, int max_steps)
{
  for (int step = 0; step < max_steps; step++) {
    fake_timer_advance(STEP_MS);
    if (!p->accepted)
      p->accepted = link_accept(p->server);
    if (link_check_connect(p->client) == 1) {
      link_query_reliable(p->client);
      if (p->accepted)
        return true;
    }
  }
  return false;
}

// Listens on port 0 and connects to it.
bool connect_pair(int driver_id, PAIR* p, int max_steps = 3000)
{
  p->server = link_open_conn(driver_id, "");
  p->client = link_open_conn(driver_id, nullptr);
  if (!p->server || !p->client || link_listen(p->server) != 0 || link_connect(p->client, "0") != 0)
    return false;
  return complete_connect(p, max_steps);
}

struct SIDE {
  LINK_CONN* conn;
  int stream;
  int sent = 0;
  int received = 0;
};

// Both sides send messages 0..count-1 of their stream and take what comes;
// every step the fake timer moves 10 ms and both sides are polled. Answers
// the steps taken, or -1 when the bound ran out or a message was wrong.
int exchange(LINK_CONN* a, LINK_CONN* b, int count, int max_size, int max_steps, int per_step,
             bool both_ways = true)
{
  SIDE sides[2] = {{a, 0}, {b, 1}};
  std::vector<uint8_t> buf(16384);
  for (int step = 0; step < max_steps; step++) {
    fake_timer_advance(STEP_MS);
    bool done = true;
    for (int s = 0; s < 2; s++) {
      SIDE& me = sides[s];
      SIDE& peer = sides[1 - s];
      bool sends = both_ways || s == 0;
      for (int k = 0; k < per_step && sends && me.sent < count; k++) {
        std::vector<uint8_t> m = test_message(me.stream, me.sent, max_size);
        if (link_send_reliable(me.conn, m.data(), int(m.size())) != 0)
          break;
        me.sent++;
      }
      for (int k = 0; k < 64; k++) {
        int n = link_receive_reliable(me.conn, buf.data(), int(buf.size()));
        if (n <= 0)
          break;
        std::vector<uint8_t> want = test_message(peer.stream, me.received, max_size);
        if (me.received >= count || size_t(n) != want.size() || std::memcmp(buf.data(), want.data(), want.size()) != 0) {
          ADD_FAILURE() << "side " << s << " message " << me.received << " wrong (" << n << " bytes)";
          return -1;
        }
        me.received++;
      }
      int in = 0, out = 0;
      link_conn_counts(me.conn, &in, &out);
      bool expects = both_ways || s == 1;
      if ((expects && me.received < count) || (sends && me.sent < count) || out != 0 || in != 0)
        done = false;
    }
    if (done)
      return step;
  }
  ADD_FAILURE() << "not done: sent " << sides[0].sent << "/" << sides[1].sent << " received " << sides[0].received
                << "/" << sides[1].received;
  return -1;
}

class Reliable : public LINK_FIXTURE {};

struct LOSS_ROW {
  double loss;
  bool on_receive;
  uint32_t seed;
};

class ReliableUnderLoss : public LINK_FIXTURE, public ::testing::WithParamInterface<LOSS_ROW> {};

TEST_P(ReliableUnderLoss, ThousandMessagesBothWaysArriveWholeAndInOrder)
{
  LOSSY_SETTINGS s;
  s.loss = GetParam().loss;
  s.duplicate = 0.1;
  s.reorder = 0.1;
  s.seed = GetParam().seed;
  s.on_receive = GetParam().on_receive;
  int id = lossy_install(s);
  ASSERT_NE(id, 0);
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  EXPECT_GE(exchange(p.client, p.accepted, 1000, 508, 200000, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ReliableUnderLoss,
                         ::testing::Values(LOSS_ROW{0.0, false, 1}, LOSS_ROW{0.1, false, 2}, LOSS_ROW{0.3, false, 3},
                                           LOSS_ROW{0.5, false, 4}, LOSS_ROW{0.3, true, 5}));

TEST_F(Reliable, WithoutLossEachMessageCostsOneDataAndOneAck)
{
  int id = lossy_install(LOSSY_SETTINGS());
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  lossy_reset_stats();
  EXPECT_GE(exchange(p.client, p.accepted, 1000, 508, 20000, 4), 0);
  EXPECT_EQ(lossy_stats().data, 2000);
  EXPECT_EQ(lossy_stats().acks, 2000);
}

TEST_F(Reliable, LostMessageIsResentEachIntervalAfterMoreThan500ms)
{
  int id = lossy_install(LOSSY_SETTINGS());
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  const char marker[] = "resend-me";
  int dropped = 0;
  auto is_marker = [&](const uint8_t* d, int n) {
    return n == 4 + int(sizeof marker) && std::memcmp(d + 4, marker, sizeof marker) == 0;
  };
  lossy_drop_if([&](const uint8_t* d, int n) { return is_marker(d, n) && dropped++ < 3; });
  ASSERT_EQ(link_send_reliable(p.client, marker, sizeof marker), 0);
  char buf[64];
  int got = 0;
  for (int step = 0; step < 300 && got <= 0; step++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(p.client);
    got = link_receive_reliable(p.accepted, buf, sizeof buf);
  }
  ASSERT_EQ(got, int(sizeof marker));
  std::vector<uint32_t> times;
  for (const LOSSY_RECORD& r : lossy_log()) {
    if (r.size == 4 + int(sizeof marker) && std::memcmp(r.head.data() + 4, marker, sizeof marker) == 0)
      times.push_back(r.time);
  }
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); i++)
    EXPECT_EQ(times[i] - times[i - 1], 510u) << i;  // the first step past 500 ms
}

TEST_F(Reliable, SixteenthUnacknowledgedSendIsRefused)
{
  PAIR p;
  ASSERT_TRUE(connect_pair(LINK_DRIVER_LOCAL_HOST, &p));
  for (int i = 0; i < 15; i++)
    EXPECT_EQ(link_send_reliable(p.client, "m", 1), 0) << i;
  EXPECT_EQ(link_send_reliable(p.client, "m", 1), -1);
  EXPECT_EQ(link_send_reliable(p.client, "", 0), -1);
  // The peer takes them and acknowledges; the window opens again.
  EXPECT_EQ(link_query_reliable(p.accepted), 1);
  // A send polls after its window test, so the acks are read by the next call.
  EXPECT_EQ(link_send_reliable(p.client, "m", 1), -1);
  EXPECT_EQ(link_send_reliable(p.client, "m", 1), 0);
}

TEST_F(Reliable, MessageLargerThanTheDriverCarriesIsRefused)
{
  PAIR p;
  ASSERT_TRUE(connect_pair(LINK_DRIVER_LOCAL_HOST, &p));
  std::vector<uint8_t> m(1021, 1);
  EXPECT_EQ(link_send_reliable(p.client, m.data(), 1021), -1);
  EXPECT_EQ(link_send_reliable(p.client, m.data(), 1020), 0);
  int in = 0, out = 0;
  link_conn_counts(p.client, &in, &out);
  EXPECT_EQ(out, 1);
}

TEST_F(Reliable, ForgedFutureAcksFromThePeersAddressDontStopDelivery)
{
  LOSSY_SETTINGS s;
  s.loss = 0.3;
  s.seed = 11;
  int id = lossy_install(s);
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  // Local Host ports can be shared, so a forger can send from the accepted
  // conn's own port number.
  LINK_CHANNEL* forger = link_open_channel(LINK_DRIVER_LOCAL_HOST, link_get_local_address(link_reliable_channel(p.accepted)));
  ASSERT_NE(forger, nullptr);
  ASSERT_EQ(link_set_target(forger, link_get_peer(p.accepted)), 0);

  const int count = 300;
  int sent = 0, received = 0;
  std::vector<uint8_t> buf(1024);
  for (int step = 0; step < 60000 && received < count; step++) {
    fake_timer_advance(STEP_MS);
    for (int k = 0; k < 4 && sent < count; k++) {
      std::vector<uint8_t> m = test_message(0, sent, 200);
      if (link_send_reliable(p.client, m.data(), int(m.size())) != 0)
        break;
      sent++;
    }
    link_query_reliable(p.client);
    // Numbers this run never reaches, on every entry of the out-queue in
    // turn; a few each step, since more would only flood the client's ring.
    // (An ack of a number in flight from the peer's own address can't be
    // told from a real one.)
    for (uint32_t a : {uint32_t(sent) + 400, uint32_t(sent) + 417, 0x80000000u + uint32_t(sent)}) {
      uint8_t ack[8] = {0, 0, 0, 0, uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24)};
      link_send(forger, ack, 8);
    }
    for (int k = 0; k < 64; k++) {
      int n = link_receive_reliable(p.accepted, buf.data(), int(buf.size()));
      if (n <= 0)
        break;
      std::vector<uint8_t> want = test_message(0, received, 200);
      ASSERT_EQ(size_t(n), want.size());
      ASSERT_EQ(std::memcmp(buf.data(), want.data(), want.size()), 0);
      received++;
    }
  }
  EXPECT_EQ(received, count);
}

TEST_F(Reliable, DroppedRepliesAndDuplicatedRequestsGiveOneConn)
{
  LOSSY_SETTINGS s;
  s.duplicate = 1.0;
  int id = lossy_install(s);
  int replies = 0;
  lossy_drop_if([&](const uint8_t*, int n) { return n == 136 && replies++ < 3; });
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  EXPECT_GE(replies, 4);
  int extra = 0;
  for (int step = 0; step < 300; step++) {
    fake_timer_advance(STEP_MS);
    if (link_accept(p.server))
      extra++;
    link_query_reliable(p.client);
    link_query_reliable(p.accepted);
  }
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(link_reliable_pending_count(p.server), 0);
  // And the one conn works.
  EXPECT_GE(exchange(p.client, p.accepted, 20, 100, 2000, 4), 0);
}

void make_request(uint8_t* r, uint32_t stamp)
{
  std::memcpy(r, "connect", 8);
  r[8] = uint8_t(stamp >> 24);
  r[9] = uint8_t(stamp >> 16);
  r[10] = uint8_t(stamp >> 8);
  r[11] = uint8_t(stamp);
}

TEST_F(Reliable, SilentRequestersGetNoConnAndExpire)
{
  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  ASSERT_NE(server, nullptr);
  ASSERT_EQ(link_listen(server), 0);
  std::vector<LINK_CHANNEL*> spoofers;
  for (int i = 0; i < 40; i++) {
    LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(link_set_target(ch, "0"), 0);
    spoofers.push_back(ch);
  }
  uint8_t request[12];
  make_request(request, 1234);
  int max_pending = 0;
  for (int step = 0; step < 100; step++) {
    fake_timer_advance(STEP_MS);
    // A few per step, so the listener's ring of 16 loses none.
    for (int i = step * 8; i < step * 8 + 8 && i < 40; i++)
      link_send(spoofers[size_t(i)], request, 12);
    EXPECT_EQ(link_accept(server), nullptr);
    max_pending = std::max(max_pending, link_reliable_pending_count(server));
  }
  // No more than 32 wait at once; once they do, the oldest of those an
  // earlier step made give way, so every requester is answered.
  EXPECT_EQ(max_pending, 32);
  int answered = 0;
  for (LINK_CHANNEL* ch : spoofers)
    answered += link_query(ch);
  EXPECT_EQ(answered, 40);

  for (int step = 0; step < 500; step++) {
    fake_timer_advance(STEP_MS);
    EXPECT_EQ(link_accept(server), nullptr);
  }
  EXPECT_EQ(link_reliable_pending_count(server), 0);

  LINK_CONN* client = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_EQ(link_connect(client, "0"), 0);
  LINK_CONN* accepted = nullptr;
  for (int step = 0; step < 200 && !accepted; step++) {
    fake_timer_advance(STEP_MS);
    accepted = link_accept(server);
    if (link_check_connect(client) == 1)
      link_query_reliable(client);
  }
  EXPECT_NE(accepted, nullptr);
}

TEST_F(Reliable, ListenerAnswersRepeatsAndIgnoresMalformedRequests)
{
  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  ASSERT_EQ(link_listen(server), 0);
  LINK_CHANNEL* a = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  LINK_CHANNEL* b = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  link_set_target(a, "0");
  link_set_target(b, "0");
  uint8_t request[14];
  make_request(request, 77);
  request[12] = request[13] = 0;
  uint8_t reply[600];

  // 8 and 13 bytes: not requests.
  link_send(a, request, 8);
  link_send(a, request, 13);
  link_accept(server);
  EXPECT_EQ(link_query(a), 0);
  EXPECT_EQ(link_reliable_pending_count(server), 0);

  link_send(a, request, 12);
  link_send(a, request, 12);
  link_accept(server);
  ASSERT_EQ(link_receive(a, reply, sizeof reply, nullptr), 136);
  std::string first(reinterpret_cast<char*>(reply) + 8);
  ASSERT_EQ(link_receive(a, reply, sizeof reply, nullptr), 136);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply) + 8), first);
  EXPECT_EQ(link_reliable_pending_count(server), 1);

  link_send(b, request, 12);  // the same stamp from someone else
  link_accept(server);
  ASSERT_EQ(link_receive(b, reply, sizeof reply, nullptr), 136);
  EXPECT_NE(std::string(reinterpret_cast<char*>(reply) + 8), first);
  EXPECT_EQ(link_reliable_pending_count(server), 2);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(reply[i], 0);
}

// Requests forged from a connecting side's address and port with other
// stamps opened an entry each; the side's ready notices verified every one,
// and a game server with one free slot refused the side as full, by its own
// ghosts. One address and port has one entry, answered from whatever stamp.
TEST_F(Reliable, OneAddressAndPortGetsOneEntryWhateverItsStamps)
{
  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  ASSERT_EQ(link_listen(server), 0);
  LINK_CHANNEL* a = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(a, nullptr);
  link_set_target(a, "0");
  uint8_t request[12];
  uint8_t reply[600];
  std::vector<std::string> named;
  auto replies = [&] {
    while (link_query(a)) {
      if (link_receive(a, reply, sizeof reply, nullptr) == 136)
        named.emplace_back(reinterpret_cast<char*>(reply) + 8);
    }
  };
  // Two in one read of the listener, one in the next.
  for (uint32_t stamp : {1000u, 2000u}) {
    make_request(request, stamp);
    link_send(a, request, 12);
  }
  EXPECT_EQ(link_accept(server), nullptr);
  make_request(request, 3000);
  link_send(a, request, 12);
  fake_timer_advance(STEP_MS);
  EXPECT_EQ(link_accept(server), nullptr);
  replies();
  ASSERT_EQ(named.size(), 3u);
  EXPECT_EQ(named[1], named[0]);
  EXPECT_EQ(named[2], named[0]);
  EXPECT_EQ(link_reliable_pending_count(server), 1);

  // Its ready notice hands out one conn. From then on the entry answers only
  // its own stamp: a fourth stamp is a new connection from that address and
  // port, which gets a place of its own; nothing is handed out for it until
  // it is heard there.
  link_set_target(a, named[0].c_str());
  const uint8_t ready[2] = {0x17, 0x20};
  link_send(a, ready, 2);
  link_set_target(a, "0");
  int accepted = 0;
  for (int step = 0; step < 100; step++) {
    fake_timer_advance(STEP_MS);
    if (step == 50) {
      make_request(request, 4000);
      link_send(a, request, 12);
    }
    if (step == 60) {
      make_request(request, 1000);
      link_send(a, request, 12);
    }
    accepted += link_accept(server) ? 1 : 0;
  }
  EXPECT_EQ(accepted, 1);
  replies();
  ASSERT_EQ(named.size(), 5u);
  EXPECT_NE(named[3], named[0]);
  EXPECT_EQ(named[4], named[0]);
  EXPECT_EQ(link_reliable_pending_count(server), 1);
}

// A client whose program was killed leaves its conn open on the server; its
// next run, from the same address and port (a fixed port, a NAT that keeps
// ports), connects with a new stamp and gets a conn of its own at once,
// beside the old one, which hears nothing of it.
TEST_F(Reliable, ANewStampFromAPortWhoseConnIsStillOpenGetsANewConnAtOnce)
{
  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  ASSERT_EQ(link_listen(server), 0);
  // The first run, by hand, so that its stamp is an older second than the
  // one the second run's conn will stamp.
  LINK_CHANNEL* first = link_open_channel(LINK_DRIVER_LOCAL_HOST, "45");
  ASSERT_NE(first, nullptr);
  link_set_target(first, "0");
  uint8_t request[12];
  make_request(request, uint32_t(std::time(nullptr)) - 100);
  link_send(first, request, 12);
  EXPECT_EQ(link_accept(server), nullptr);
  uint8_t reply[600];
  ASSERT_EQ(link_receive(first, reply, sizeof reply, nullptr), 136);
  const std::string old_channel = reinterpret_cast<char*>(reply) + 8;
  link_set_target(first, old_channel.c_str());
  const uint8_t ready[2] = {0x17, 0x20};
  link_send(first, ready, 2);
  LINK_CONN* old_conn = nullptr;
  for (int step = 0; step < 10 && !old_conn; step++) {
    fake_timer_advance(STEP_MS);
    old_conn = link_accept(server);
  }
  ASSERT_NE(old_conn, nullptr);
  ASSERT_EQ(link_close_channel(first), 0);  // killed: the server is not told

  LINK_CONN* client = link_open_conn(LINK_DRIVER_LOCAL_HOST, "45");
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(link_connect(client, "0"), 0);
  LINK_CONN* accepted = nullptr;
  int connected = 0;
  for (int step = 0; step < 5 && !(accepted && connected == 1); step++) {
    fake_timer_advance(STEP_MS);
    if (!accepted)
      accepted = link_accept(server);
    connected = link_check_connect(client);
    link_query_reliable(client);
  }
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(connected, 1);
  EXPECT_NE(accepted, old_conn);
  EXPECT_STREQ(link_get_peer(accepted), "45");
  EXPECT_NE(std::string(link_get_local_address(link_reliable_channel(accepted))), old_channel);
  EXPECT_GE(exchange(client, accepted, 5, 50, 200, 5), 0);
  EXPECT_EQ(link_query_reliable(old_conn), 0);
}

// A conn connected to a raw Local Host channel that plays the listener, so
// tests can put any datagram on the wire.
class RawPeer : public LINK_FIXTURE {
 protected:
  void SetUp() override
  {
    LINK_FIXTURE::SetUp();
    raw = link_open_channel(LINK_DRIVER_LOCAL_HOST, "60");
    conn = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
    ASSERT_TRUE(raw && conn);
    ASSERT_EQ(link_connect(conn, "60"), 0);
    uint8_t buf[64];
    char from[LINK_ADDRESS_SIZE];
    ASSERT_EQ(link_receive(raw, buf, sizeof buf, from), 12);
    ASSERT_EQ(link_set_target(raw, from), 0);
    send_reply("60");
    ASSERT_EQ(link_check_connect(conn), 1);
    drain();
  }

  void send_reply(const char* text, int size = 136)
  {
    uint8_t reply[200] = {};
    std::strncpy(reinterpret_cast<char*>(reply) + 8, text, 128);
    link_send(raw, reply, size);
  }

  void data(uint32_t seq, const char* payload)
  {
    std::vector<uint8_t> d(4 + std::strlen(payload));
    for (int i = 0; i < 4; i++)
      d[size_t(i)] = uint8_t(seq >> (8 * i));
    std::memcpy(d.data() + 4, payload, std::strlen(payload));
    link_send(raw, d.data(), int(d.size()));
  }

  void ack(uint32_t a)
  {
    uint8_t d[8] = {0, 0, 0, 0, uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24)};
    link_send(raw, d, 8);
  }

  // The acknowledgements the conn sent, in order; other datagrams dropped.
  std::vector<uint32_t> drain()
  {
    std::vector<uint32_t> acks;
    uint8_t buf[600];
    for (int i = 0; i < 32 && link_query(raw); i++) {
      int n = link_receive(raw, buf, sizeof buf, nullptr);
      if (n == 8 && buf[0] == 0 && buf[1] == 0 && buf[2] == 0 && buf[3] == 0)
        acks.push_back(uint32_t(buf[4]) | uint32_t(buf[5]) << 8 | uint32_t(buf[6]) << 16 | uint32_t(buf[7]) << 24);
    }
    return acks;
  }

  int out_count()
  {
    for (int i = 0; i < 3; i++)  // each poll reads at most 10 datagrams
      link_query_reliable(conn);
    int out = -1;
    link_conn_counts(conn, nullptr, &out);
    return out;
  }

  std::string take()
  {
    char buf[600];
    int n = link_receive_reliable(conn, buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string(n == 0 ? "" : "<error>");
  }

  LINK_CHANNEL* raw = nullptr;
  LINK_CONN* conn = nullptr;
};

TEST_F(RawPeer, AcknowledgementsMoveTheWindow)
{
  for (int i = 0; i < 15; i++)
    ASSERT_EQ(link_send_reliable(conn, "x", 1), 0);
  EXPECT_EQ(link_send_reliable(conn, "x", 1), -1);
  drain();
  struct STEP {
    uint32_t ack;
    int out_after;  // messages still unacknowledged
  };
  const STEP steps[] = {
      {3, 15},   // out of order: only marked
      {2, 15},   // still not the oldest
      {0, 15},   // below the oldest
      {16, 15},  // never sent
      {19, 15},  // never sent; its entry holds number 3
      {1, 12},   // the oldest: 1, 2 and 3 go
      {1, 12},   // a stale repeat
      {4, 11},
  };
  for (const STEP& s : steps) {
    ack(s.ack);
    EXPECT_EQ(out_count(), s.out_after) << "after ack " << s.ack;
  }
  EXPECT_EQ(link_send_reliable(conn, "y", 1), 0);
}

TEST_F(RawPeer, AckForANumberNotInItsEntryFreesNothing)
{
  // Numbers 1..15 in flight, then 1..14 acknowledged; 16..29 sent. Entry 0
  // holds 16, and a forged ack of 32 (also entry 0) must not free it.
  for (int i = 0; i < 15; i++)
    link_send_reliable(conn, "x", 1);
  for (uint32_t a = 1; a <= 14; a++)
    ack(a);
  EXPECT_EQ(out_count(), 1);
  for (int i = 0; i < 14; i++)
    ASSERT_EQ(link_send_reliable(conn, "x", 1), 0);
  ack(32);
  ack(15);
  EXPECT_EQ(out_count(), 14);  // 16..29 still wait
}

TEST_F(RawPeer, ReceiverDeliversInOrderAndAcknowledges)
{
  data(2, "two");
  data(3, "three");
  EXPECT_EQ(take(), "");
  EXPECT_EQ(drain(), (std::vector<uint32_t>{2, 3}));
  data(1, "one");
  EXPECT_EQ(take(), "one");
  EXPECT_EQ(take(), "two");
  EXPECT_EQ(take(), "three");
  EXPECT_EQ(take(), "");
  EXPECT_EQ(drain(), (std::vector<uint32_t>{1}));

  data(2, "two again");  // delivered before: acknowledged again only
  EXPECT_EQ(take(), "");
  EXPECT_EQ(drain(), (std::vector<uint32_t>{2}));

  data(20, "too far");  // next is 4: 16 ahead
  data(19, "in window");
  EXPECT_EQ(take(), "");
  EXPECT_EQ(drain(), (std::vector<uint32_t>{19}));

  // Not data: 4 bytes with a number, 6 bytes with 0, 3 bytes.
  uint8_t bad[6] = {4, 0, 0, 0, 0, 0};
  link_send(raw, bad, 4);
  uint8_t zero6[6] = {0, 0, 0, 0, 4, 0};
  link_send(raw, zero6, 6);
  link_send(raw, bad, 3);
  EXPECT_EQ(take(), "");
  EXPECT_TRUE(drain().empty());

  data(4, "four");
  char small[2];
  EXPECT_EQ(link_query_reliable(conn), 4);
  EXPECT_EQ(link_receive_reliable(conn, small, 2), -1);
  EXPECT_EQ(std::memcmp(small, "fo", 2), 0);
  EXPECT_EQ(take(), "four");  // still there
  int in = -1;
  link_conn_counts(conn, &in, nullptr);
  EXPECT_EQ(in, 1);  // 19 waits
}

TEST_F(RawPeer, DatagramsFromAnyoneButThePeerAreDropped)
{
  LINK_CHANNEL* stranger = link_open_channel(LINK_DRIVER_LOCAL_HOST, "61");
  ASSERT_EQ(link_set_target(stranger, link_get_local_address(link_reliable_channel(conn))), 0);
  uint8_t d[5] = {1, 0, 0, 0, 'S'};
  link_send(stranger, d, 5);
  ASSERT_EQ(link_send_reliable(conn, "m", 1), 0);
  uint8_t a[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  link_send(stranger, a, 8);
  EXPECT_EQ(take(), "");
  EXPECT_EQ(out_count(), 1);
  EXPECT_EQ(link_query(stranger), 0);  // and nothing was acknowledged to it
  data(1, "P");
  EXPECT_EQ(take(), "P");
}

TEST_F(RawPeer, SkipDropsTheNextMessage)
{
  EXPECT_EQ(link_skip_reliable(conn), 0);
  data(1, "first");
  data(2, "second");
  EXPECT_EQ(link_skip_reliable(conn), 1);
  EXPECT_EQ(take(), "second");
}

TEST_F(RawPeer, ConnectingSideRepeatsReadyNoticeUntilItHearsThePeer)
{
  int ready = 0;
  uint8_t buf[600];
  for (int step = 0; step < 120; step++) {  // 1.2 s
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
    while (link_query(raw)) {
      if (link_receive(raw, buf, sizeof buf, nullptr) == 2 && buf[0] == 0x17 && buf[1] == 0x20)
        ready++;
    }
  }
  EXPECT_EQ(ready, 2);
  data(1, "heard");
  EXPECT_EQ(take(), "heard");
  drain();
  for (int step = 0; step < 300; step++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
  }
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(link_query(raw), 0);
}

class ConnectReply : public LINK_FIXTURE {};

TEST_F(ConnectReply, OnlyAWellFormedReplyFromTheTargetCounts)
{
  LINK_CHANNEL* raw = link_open_channel(LINK_DRIVER_LOCAL_HOST, "70");
  LINK_CHANNEL* other = link_open_channel(LINK_DRIVER_LOCAL_HOST, "71");
  LINK_CONN* conn = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_EQ(link_connect(conn, "70"), 0);
  uint8_t buf[64];
  char from[LINK_ADDRESS_SIZE];
  ASSERT_EQ(link_receive(raw, buf, sizeof buf, from), 12);
  link_set_target(raw, from);
  link_set_target(other, from);

  struct BAD {
    const char* why;
    LINK_CHANNEL* via;
    int size;
    bool zero_prefix;
    std::string text;  // 128 bytes copied; longer means unterminated
  };
  const BAD bad[] = {
      {"another sender", other, 136, true, "72"},
      {"137 bytes", raw, 137, true, "72"},
      {"135 bytes", raw, 135, true, "72"},
      {"nonzero prefix", raw, 136, false, "72"},
      {"unterminated", raw, 136, true, std::string(128, '7')},
      {"not a port", raw, 136, true, "abc"},
      {"port 0", raw, 136, true, "0"},
  };
  for (const BAD& b : bad) {
    uint8_t reply[200] = {};
    if (!b.zero_prefix)
      reply[3] = 1;
    std::memcpy(reply + 8, b.text.data(), std::min<size_t>(b.text.size(), 128));
    link_send(b.via, reply, b.size);
    EXPECT_EQ(link_check_connect(conn), 0) << b.why;
    EXPECT_STREQ(link_reliable_channel(conn)->target, "70") << b.why;
  }
  uint8_t reply[136] = {};
  std::memcpy(reply + 8, "71", 2);
  link_send(raw, reply, 136);
  EXPECT_EQ(link_check_connect(conn), 1);
  EXPECT_STREQ(link_get_peer(conn), "71");
}

// A reply from the listener after the one taken was taken again, so replies
// drawn by requests the side never sent moved it to channels it hadn't asked
// for, even after its real reply. One reply now for each request it sends.
TEST_F(ConnectReply, ALaterReplyIsTakenOnlyOnceForEachTimeTheSideAskedAgain)
{
  LINK_CHANNEL* listener = link_open_channel(LINK_DRIVER_LOCAL_HOST, "90");
  LINK_CONN* conn = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_TRUE(listener && conn);
  ASSERT_EQ(link_connect(conn, "90"), 0);
  uint8_t buf[600];
  char from[LINK_ADDRESS_SIZE];
  ASSERT_EQ(link_receive(listener, buf, sizeof buf, from), 12);
  link_set_target(listener, from);
  auto reply = [&](const char* port) {
    uint8_t r[136] = {};
    std::memcpy(r + 8, port, std::strlen(port));
    link_send(listener, r, 136);
  };
  reply("91");
  ASSERT_EQ(link_check_connect(conn), 1);
  reply("92");  // not asked for
  link_query_reliable(conn);
  EXPECT_STREQ(link_get_peer(conn), "91");

  // The peer stays silent, so the side asks again: that buys one reply.
  int asked = 0;
  for (int step = 0; step < 200 && asked == 0; step++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
    while (link_query(listener))
      asked += link_receive(listener, buf, sizeof buf, nullptr) == 12 ? 1 : 0;
  }
  ASSERT_EQ(asked, 1);
  reply("93");
  reply("94");
  link_query_reliable(conn);
  EXPECT_STREQ(link_get_peer(conn), "93");
}

// Under a flood the listener's entry may give way before the ready notice
// reaches it, and its channel closes. A connecting side whose ready notices
// go unanswered for two intervals sends its request to the listener again,
// each interval, until it hears its peer or a new reply; it takes a new
// reply only from the listener, and from then on talks to the channel that
// names. It waited for ever before.
TEST_F(ConnectReply, ASilentPeerSendsTheConnectingSideBackToTheListener)
{
  LINK_CHANNEL* listener = link_open_channel(LINK_DRIVER_LOCAL_HOST, "80");
  LINK_CHANNEL* stranger = link_open_channel(LINK_DRIVER_LOCAL_HOST, "81");
  LINK_CHANNEL* fresh = link_open_channel(LINK_DRIVER_LOCAL_HOST, "83");
  LINK_CONN* conn = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_TRUE(listener && stranger && fresh && conn);
  ASSERT_EQ(link_connect(conn, "80"), 0);
  uint8_t buf[600];
  char from[LINK_ADDRESS_SIZE];
  ASSERT_EQ(link_receive(listener, buf, sizeof buf, from), 12);
  const std::vector<uint8_t> request(buf, buf + 12);
  for (LINK_CHANNEL* ch : {listener, stranger, fresh})
    link_set_target(ch, from);
  auto reply = [&](LINK_CHANNEL* via, const char* port) {
    uint8_t r[136] = {};
    std::memcpy(r + 8, port, std::strlen(port));
    link_send(via, r, 136);
  };
  reply(listener, "82");  // a channel gone before the notices come
  ASSERT_EQ(link_check_connect(conn), 1);
  ASSERT_EQ(link_send_reliable(conn, "hello", 5), 0);

  // What reaches the listener, step by step, over 2 s.
  std::vector<int> requests_at;
  for (int step = 1; step <= 200; step++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
    while (link_query(listener)) {
      const int n = link_receive(listener, buf, sizeof buf, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(buf, buf + std::max(n, 0)), request) << "step " << step;
      requests_at.push_back(step);
    }
  }
  // More than 1000 ms after the reply, then each interval.
  EXPECT_EQ(requests_at, (std::vector<int>{101, 152}));
  EXPECT_STREQ(link_get_peer(conn), "82");

  reply(stranger, "84");  // not from the listener
  link_query_reliable(conn);
  EXPECT_STREQ(link_get_peer(conn), "82");
  reply(listener, "83");
  link_query_reliable(conn);
  EXPECT_STREQ(link_get_peer(conn), "83");
  std::vector<std::vector<uint8_t>> to_fresh;
  for (int step = 0; step < 60; step++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
    while (link_query(fresh)) {
      const int n = link_receive(fresh, buf, sizeof buf, nullptr);
      to_fresh.emplace_back(buf, buf + std::max(n, 0));
    }
  }
  const std::vector<uint8_t> ready = {0x17, 0x20};
  const std::vector<uint8_t> hello = {1, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
  ASSERT_GE(to_fresh.size(), 4u);
  EXPECT_EQ(std::vector<std::vector<uint8_t>>(to_fresh.begin(), to_fresh.begin() + 3),
            (std::vector<std::vector<uint8_t>>{ready, ready, ready}));
  EXPECT_NE(std::find(to_fresh.begin(), to_fresh.end(), hello), to_fresh.end());

  // Heard from the new channel, it asks no more.
  uint8_t d[5] = {1, 0, 0, 0, 'w'};
  link_send(fresh, d, 5);
  char got[8];
  EXPECT_EQ(link_receive_reliable(conn, got, sizeof got), 1);
  while (link_query(listener))
    link_receive(listener, buf, sizeof buf, nullptr);
  for (int i = 0; i < 300; i++) {
    fake_timer_advance(STEP_MS);
    link_query_reliable(conn);
  }
  EXPECT_EQ(link_query(listener), 0);
}

TEST_F(Reliable, ClosedConnDeliversItsLastMessageDespiteALoss)
{
  int id = lossy_install(LOSSY_SETTINGS());
  PAIR p;
  ASSERT_TRUE(connect_pair(id, &p));
  lossy_drop_if([](const uint8_t* d, int n) { return n == 4 + 4 && std::memcmp(d + 4, "quit", 4) == 0; });
  ASSERT_EQ(link_send_reliable(p.client, "quit", 4), 0);
  lossy_drop_if(nullptr);
  EXPECT_EQ(link_close_conn(p.client), 0);
  EXPECT_EQ(link_reliable_lingering_count(), 1);
  char buf[16];
  int got = 0;
  for (int step = 0; step < 150 && got <= 0; step++) {
    fake_timer_advance(STEP_MS);
    got = link_receive_reliable(p.accepted, buf, sizeof buf);
  }
  EXPECT_EQ(got, 4);
  // Once acknowledged it is gone.
  fake_timer_advance(STEP_MS);
  link_service();
  EXPECT_EQ(link_reliable_lingering_count(), 0);
}

TEST_F(Reliable, LingeringEndsAfterTwoSecondsWithoutAPeer)
{
  PAIR p;
  ASSERT_TRUE(connect_pair(LINK_DRIVER_LOCAL_HOST, &p));
  ASSERT_EQ(link_close_conn(p.accepted), 0);
  ASSERT_EQ(link_send_reliable(p.client, "bye", 3), 0);
  ASSERT_EQ(link_close_conn(p.client), 0);
  EXPECT_EQ(link_reliable_lingering_count(), 1);
  fake_timer_advance(2000);
  link_service();
  EXPECT_EQ(link_reliable_lingering_count(), 1);
  fake_timer_advance(LINK_LINGER_SERVICE_MS);
  link_service();
  EXPECT_EQ(link_reliable_lingering_count(), 0);
  // One left behind for shutdown, which drops it.
  LINK_CONN* c = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  link_connect(c, "0");
  link_send_reliable(c, "x", 1);
  link_close_conn(c);
  EXPECT_EQ(link_reliable_lingering_count(), 1);
}

// Clients of one listener, each connected to the target; the accepted conns
// in the same order.
bool join_clients(int driver_id, LINK_CONN* server, const std::string& target, int count, std::vector<PAIR>* pairs)
{
  for (int i = 0; i < count; i++) {
    PAIR p;
    p.server = server;
    p.client = link_open_conn(driver_id, nullptr);
    if (!p.client || link_connect(p.client, target.c_str()) != 0 || !complete_connect(&p, 100))
      return false;
    pairs->push_back(p);
  }
  return true;
}

// A server makes many link calls a tick; the conns that linger must not be
// polled on each of them, or a flood of peers that go silent after their
// refusal costs the server a share of every call.
TEST_F(Reliable, LingeringConnsArePolledOnceEveryFewMillisecondsHoweverManyCalls)
{
  const int id = lossy_install(LOSSY_SETTINGS());
  LINK_CONN* server = link_open_conn(id, "");
  ASSERT_EQ(link_listen(server), 0);
  std::vector<PAIR> pairs;
  const int lingering = 8;
  ASSERT_TRUE(join_clients(id, server, "0", lingering, &pairs));
  // The accepted side reads nothing, so nothing is acknowledged.
  for (PAIR& p : pairs) {
    ASSERT_EQ(link_send_reliable(p.client, "bye", 3), 0);
    ASSERT_EQ(link_close_conn(p.client), 0);
  }
  ASSERT_EQ(link_reliable_lingering_count(), lingering);
  LINK_CHANNEL* other = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(other, nullptr);

  // Each poll of a lingering conn that finds nothing asks its channel once.
  auto polls_after_many_calls = [&] {
    for (int i = 0; i < 500; i++) {
      link_query(other);
      link_service();
    }
    return lossy_stats().receives;
  };
  fake_timer_advance(LINK_LINGER_SERVICE_MS);
  lossy_reset_stats();
  EXPECT_EQ(polls_after_many_calls(), lingering);
  fake_timer_advance(LINK_LINGER_SERVICE_MS - 1);
  EXPECT_EQ(polls_after_many_calls(), lingering);
  fake_timer_advance(1);
  EXPECT_EQ(polls_after_many_calls(), 2 * lingering);
  EXPECT_EQ(link_reliable_lingering_count(), lingering);

  // Still serviced: acknowledged, they end.
  for (PAIR& p : pairs) {
    char got[8];
    EXPECT_EQ(link_receive_reliable(p.accepted, got, sizeof got), 3);
  }
  fake_timer_advance(LINK_LINGER_SERVICE_MS);
  link_service();
  EXPECT_EQ(link_reliable_lingering_count(), 0);
}

struct LINGER_BOUND_ROW {
  const char* name;
  int inner_id;
  int bound;
};

class LingeringBound : public LINK_FIXTURE, public ::testing::WithParamInterface<LINGER_BOUND_ROW> {};

// The server refuses one more peer than may linger, each with a reason whose
// first sending is lost, and closes each conn at once. The oldest is ended
// when the last closes; every other peer still gets its reason when it is
// sent again, and once they have acknowledged nothing lingers.
TEST_P(LingeringBound, PastTheBoundTheOldestEndsAndTheRestDeliverTheirReasons)
{
  LOSSY_SETTINGS settings;
  settings.inner_id = GetParam().inner_id;
  const int id = lossy_install(settings);
  const bool internet = GetParam().inner_id == LINK_DRIVER_WINSOCK_WIN;
  LINK_CONN* server = link_open_conn(id, internet ? nullptr : "");
  ASSERT_EQ(link_listen(server), 0);
  // On the Internet driver every client is 127.0.0.1, one host; on the Local
  // Host driver each port is a host of its own.
  const std::string target =
      internet ? "127.0.0.1" + std::string(link_get_local_address(link_reliable_channel(server))) : "0";
  std::vector<PAIR> pairs;
  const int peers = GetParam().bound + 1;
  ASSERT_TRUE(join_clients(id, server, target, peers, &pairs));
  // Another host's conn, the oldest of all, is no part of one host's bound.
  PAIR bystander;
  if (internet) {
    ASSERT_TRUE(connect_pair(LINK_DRIVER_LOCAL_HOST, &bystander));
    ASSERT_EQ(link_send_reliable(bystander.accepted, "bye", 3), 0);
    ASSERT_EQ(link_close_conn(bystander.accepted), 0);
  }
  const int others = internet ? 1 : 0;

  lossy_drop_if([](const uint8_t* d, int n) { return n == 4 + 3 && std::memcmp(d + 4, "bye", 3) == 0; });
  for (int i = 0; i < peers; i++) {
    ASSERT_EQ(link_send_reliable(pairs[size_t(i)].accepted, "bye", 3), 0);
    ASSERT_EQ(link_close_conn(pairs[size_t(i)].accepted), 0);
    EXPECT_EQ(link_reliable_lingering_count(), others + std::min(i + 1, GetParam().bound));
  }
  lossy_drop_if(nullptr);

  std::vector<int> got(size_t(peers), 0);
  for (int step = 0; step < 100; step++) {
    fake_timer_advance(STEP_MS);
    for (int i = 0; i < peers; i++) {
      char buf[8];
      if (link_receive_reliable(pairs[size_t(i)].client, buf, sizeof buf) == 3)
        got[size_t(i)]++;
    }
  }
  EXPECT_EQ(got[0], 0) << "the oldest was ended, its reason never resent";
  for (int i = 1; i < peers; i++)
    EXPECT_EQ(got[size_t(i)], 1) << "peer " << i;
  EXPECT_EQ(link_reliable_lingering_count(), others);
}

INSTANTIATE_TEST_SUITE_P(Table, LingeringBound,
                         ::testing::Values(LINGER_BOUND_ROW{"OneHost", LINK_DRIVER_WINSOCK_WIN,
                                                            LINK_MAX_LINGERING_PER_HOST},
                                           LINGER_BOUND_ROW{"AllHosts", LINK_DRIVER_LOCAL_HOST, LINK_MAX_LINGERING}),
                         [](const ::testing::TestParamInfo<LINGER_BOUND_ROW>& info) { return info.param.name; });

TEST_F(Reliable, ClosingTheListenerKeepsAcceptedConnsWorking)
{
  PAIR p;
  ASSERT_TRUE(connect_pair(LINK_DRIVER_LOCAL_HOST, &p));
  EXPECT_EQ(link_close_conn(p.server), 0);
  EXPECT_GE(exchange(p.client, p.accepted, 20, 100, 2000, 4), 0);
  EXPECT_EQ(link_close_conn(p.accepted), 0);
  EXPECT_EQ(link_close_conn(p.client), 0);
}
}  // namespace
