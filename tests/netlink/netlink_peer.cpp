// One end of the two-process test: "netlink_peer listen" prints its port and
// waits for one peer; "netlink_peer connect PORT" connects to 127.0.0.1:PORT.
// Both send 200 messages of 9..1000 bytes through a lossy driver around the
// Internet driver (20 % loss, 10 % duplication) with the real timer, and exit
// 0 once they hold all of the peer's in order and their own are acknowledged
// (or 5 s have passed since), 1 on a wrong message or when time runs out,
// a bound that only a hang reaches: a busy machine slows the exchange.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link_test_tools.h"
#include "platform/clock.h"

namespace {
const int COUNT = 200;
const uint32_t LIMIT_MS = 240000;
const uint32_t DRAIN_MS = 5000;

uint32_t checksum(const uint8_t* d, size_t n)
{
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; i++)
    h = (h ^ d[i]) * 16777619u;
  return h;
}

void put32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Sequence, checksum of the rest, then 1..992 bytes of payload.
std::vector<uint8_t> message(int side, int index)
{
  std::vector<uint8_t> payload = test_message(side, index, 992);
  std::vector<uint8_t> m(8 + payload.size());
  put32(m.data(), uint32_t(index));
  put32(m.data() + 4, checksum(payload.data(), payload.size()));
  std::memcpy(m.data() + 8, payload.data(), payload.size());
  return m;
}

int fail(const char* why)
{
  std::fprintf(stderr, "netlink_peer: %s\n", why);
  link_shutdown();
  return 1;
}
}  // namespace

int main(int argc, char** argv)
{
  setenv("VRN2_NET_LOOPBACK_ONLY", "1", 1);
  bool listening = argc == 2 && std::strcmp(argv[1], "listen") == 0;
  bool connecting = argc == 3 && std::strcmp(argv[1], "connect") == 0;
  if (!listening && !connecting) {
    std::fprintf(stderr, "usage: netlink_peer listen | connect PORT\n");
    return 2;
  }
  if (link_init() != 0)
    return 1;
  LINK_DRIVER_LIST* wanted = link_driver_list_create();
  link_driver_list_add(wanted, LINK_DRIVER_WINSOCK_WIN);
  link_init_drivers(wanted);
  link_driver_list_destroy(wanted);
  LOSSY_SETTINGS settings;
  settings.inner_id = LINK_DRIVER_WINSOCK_WIN;
  settings.loss = 0.2;
  settings.duplicate = 0.1;
  settings.seed = listening ? 101 : 202;
  int id = lossy_install(settings);
  if (id == 0)
    return fail("no lossy driver");

  uint32_t start = link_time();
  LINK_CONN* listener = nullptr;
  LINK_CONN* conn = nullptr;
  if (listening) {
    listener = link_open_conn(id, nullptr);
    if (!listener || link_listen(listener) != 0)
      return fail("cannot listen");
    const char* local = link_get_local_address(link_reliable_channel(listener));
    std::printf("%s\n", std::strrchr(local, ':') + 1);
    std::fflush(stdout);
  } else {
    conn = link_open_conn(id, nullptr);
    std::string target = std::string("127.0.0.1:") + argv[2];
    if (!conn || link_connect(conn, target.c_str()) != 0)
      return fail("cannot connect");
  }

  int side = listening ? 0 : 1;
  int sent = 0, received = 0;
  uint32_t all_received_at = 0;
  std::vector<uint8_t> buf(2000);
  while (link_time() - start < LIMIT_MS) {
    if (listener) {
      // Kept up for the whole run: a peer whose reply was lost asks again.
      LINK_CONN* c = link_accept(listener);
      if (c && !conn)
        conn = c;
      else if (c)
        link_close_conn(c);
    }
    if (conn && link_check_connect(conn) == 1) {
      while (sent < COUNT) {
        std::vector<uint8_t> m = message(side, sent);
        if (link_send_reliable(conn, m.data(), int(m.size())) != 0)
          break;
        sent++;
      }
      for (int k = 0; k < 64; k++) {
        int n = link_receive_reliable(conn, buf.data(), int(buf.size()));
        if (n <= 0)
          break;
        std::vector<uint8_t> want = message(1 - side, received);
        if (received >= COUNT || size_t(n) != want.size() || get32(buf.data()) != uint32_t(received) ||
            checksum(buf.data() + 8, size_t(n) - 8) != get32(buf.data() + 4))
          return fail("wrong message");
        received++;
        if (received == COUNT)
          all_received_at = link_time();
      }
      int out = -1;
      link_conn_counts(conn, nullptr, &out);
      if (received == COUNT && sent == COUNT && (out == 0 || link_time() - all_received_at > DRAIN_MS)) {
        link_shutdown();
        return 0;
      }
    }
    link_service();
    platform_sleep_ms(1);
  }
  std::fprintf(stderr, "netlink_peer: out of time, sent %d received %d\n", sent, received);
  return fail("out of time");
}
