/*
 * Provides a fake link timer, a lossy driver wrapped around another registered driver's channel
 * slots, startup for the test fixture, message and request builders, and sockets that send exact
 * or forged datagrams. The lossy driver keeps one global state: its settings, a seeded generator,
 * per-channel queues keyed by channel pointer, scripted drops, counters and a log. Each lossy slot
 * puts the inner driver's own data pointer into the channel for the length of the inner call, then
 * puts its LOSSY_CHANNEL back, so the inner driver never sees the wrapper's state. Sends can be
 * dropped, duplicated or held back for a few later calls. With on_receive set, queries and
 * receives pull datagrams into an inbox, where they can be dropped, duplicated, shuffled or
 * delayed.
 */
#include "link_test_tools.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <random>

#include "platform/clock.h"

namespace {
// The value the link layer reads as its millisecond clock once fake_timer_install hooks fake_timer
// in; only fake_timer_set and fake_timer_advance change it.
uint32_t fake_now = 0;
uint32_t fake_timer() { return fake_now; }

// A queued datagram: countdown is used by the send-side held queue, while sender and arrived are
// used by the receive inbox.
struct HELD {
  std::vector<uint8_t> data;
  std::string sender;
  int countdown;
  uint32_t arrived;
};

// inner keeps the inner driver's data pointer while the channel's own data pointer points at this
// struct.
struct LOSSY_CHANNEL {
  void* inner;
  std::deque<HELD> held;   // send side, released after a few more calls
  std::deque<HELD> inbox;  // receive side
};

// The generator starts from seed 1 until lossy_set reseeds it, so the same seed and the same calls
// give the same disturbances. std::map keeps element references valid across insertions, which
// matters because each channel's data pointer points into it.
struct LOSSY {
  LOSSY_SETTINGS settings;
  std::mt19937 rng{1};
  std::map<LINK_CHANNEL*, LOSSY_CHANNEL> channels;
  // Zero turns the nth-send drop off.
  int drop_nth = 0;
  std::function<bool(const uint8_t*, int)> drop_if;
  LOSSY_STATS stats;
  std::vector<LOSSY_RECORD> log;
};
LOSSY lossy;
LINK_DRIVER lossy_driver;

LINK_DRIVER* inner() { return link_driver_by_id(lossy.settings.inner_id); }

// At p of 0 or below no number is drawn, so unused settings leave the generator's sequence alone;
// at p of 1 the draw, which lies in [0, 1), is always below p.
bool chance(double p)
{
  if (p <= 0)
    return false;
  return std::uniform_real_distribution<double>(0, 1)(lossy.rng) < p;
}

// Runs an inner slot with the inner driver's data in the channel.
template <class F>
auto forward(LINK_CHANNEL* ch, F f)
{
  // operator[] creates an empty entry with a null inner pointer if the channel was never opened
  // through the wrapper.
  LOSSY_CHANNEL& lc = lossy.channels[ch];
  ch->data = lc.inner;
  auto r = f();
  // The inner call may replace its data pointer, so that pointer is saved before the wrapper's is
  // restored.
  lc.inner = ch->data;
  ch->data = &lc;
  return r;
}

void count_out(const uint8_t* data, int size)
{
  // Counts by shape: 8 bytes led by four zero bytes is an ack; longer than 4 bytes, not zero-led
  // and not the 12-byte connect request is data; anything else is not counted. The 8-byte memcmp
  // includes the NUL that connect_request puts after the word.
  bool zero = size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0;
  if (size == 8 && zero)
    lossy.stats.acks++;
  else if (size > 4 && !zero && !(size == 12 && std::memcmp(data, "connect", 8) == 0))
    lossy.stats.data++;
}

int send_now(LINK_CHANNEL* ch, const uint8_t* data, int size)
{
  // Counting happens here, so only datagrams that reach the inner driver are counted, and
  // duplicate copies are counted twice.
  count_out(data, size);
  return forward(ch, [&] { return inner()->send(ch, data, size); });
}

// Each call ages every held datagram by one, then releases only from the front. Countdowns of 3
// and 1 become 2 and 0 with nothing released; both go out, in order, two calls later.
void tick_held(LINK_CHANNEL* ch)
{
  LOSSY_CHANNEL& lc = lossy.channels[ch];
  for (HELD& h : lc.held)
    h.countdown--;
  while (!lc.held.empty() && lc.held.front().countdown <= 0) {
    HELD h = lc.held.front();
    lc.held.pop_front();
    send_now(ch, h.data.data(), int(h.data.size()));
  }
}

int lossy_open_channel(LINK_CHANNEL* ch, const char* binding)
{
  // The inner open_channel starts from a null data pointer, and if it fails no map entry is made.
  ch->data = nullptr;
  int r = inner()->open_channel(ch, binding);
  if (r != 0)
    return r;
  LOSSY_CHANNEL& lc = lossy.channels[ch];
  // Clears anything left by an earlier channel at the same address.
  lc = LOSSY_CHANNEL();
  lc.inner = ch->data;
  ch->data = &lc;
  return 0;
}

int lossy_close_channel(LINK_CHANNEL* ch)
{
  int r = forward(ch, [&] { return inner()->close_channel(ch); });
  // Erased only after the inner close, because forward still needs the entry.
  lossy.channels.erase(ch);
  ch->data = nullptr;
  return r;
}

int lossy_set_target(LINK_CHANNEL* ch) { return forward(ch, [&] { return inner()->set_target(ch); }); }

int lossy_send(LINK_CHANNEL* ch, const void* data, int size)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Counted first, so drop_nth compares against a 1-based count. With drop_nth at 3, the third
  // send since install or the last stats reset is dropped.
  lossy.stats.sent++;
  LOSSY_RECORD record;
  record.time = link_time();
  record.size = size;
  // head keeps the first min(size, 16) bytes, and none for a negative size.
  record.head.assign(bytes, bytes + (size < 16 ? (size > 0 ? size : 0) : 16));
  // The tests short-circuit in order. When a scripted drop hits, drop_if isn't called and no
  // random number is drawn, so scripted drops change the sequence that follows.
  bool drop = (lossy.drop_nth > 0 && lossy.stats.sent == lossy.drop_nth) ||
              (lossy.drop_if && lossy.drop_if(bytes, size)) || chance(lossy.settings.loss);
  record.dropped = drop;
  if (lossy.settings.keep_log)
    lossy.log.push_back(record);
  int result = 0;
  if (drop) {
    lossy.stats.dropped++;
  } else {
    // A duplicate is drawn only for kept datagrams, and each copy is separately held or sent.
    int copies = chance(lossy.settings.duplicate) ? 2 : 1;
    for (int i = 0; i < copies; i++) {
      if (chance(lossy.settings.reorder)) {
        HELD h;
        h.data.assign(bytes, bytes + size);
        // The countdown is 1 to 3. The tick_held at the end of this same call takes one off, so a
        // countdown of 1 goes out before this call returns, behind any copy sent directly.
        h.countdown = 1 + int(lossy.rng() % 3);
        lossy.channels[ch].held.push_back(h);
      } else {
        // The result is that of the last direct send. A dropped or fully held datagram returns 0,
        // as if sent.
        result = send_now(ch, bytes, size);
      }
    }
  }
  tick_held(ch);
  return result;
}

// Fills the inbox from the inner channel, disturbing what comes in.
void pump(LINK_CHANNEL* ch)
{
  LOSSY_CHANNEL& lc = lossy.channels[ch];
  // Kept between calls: every query and receive pumps.
  static std::vector<uint8_t> buf;
  buf.resize(size_t(inner()->max_datagram) + 1);
  // At most 64 datagrams per call, so a flooding peer can't keep one query or receive busy
  // forever.
  for (int i = 0; i < 64; i++) {
    if (!forward(ch, [&] { return inner()->query(ch); }))
      break;
    char sender[LINK_ADDRESS_SIZE] = "";
    int n = forward(ch, [&] { return inner()->receive(ch, buf.data(), int(buf.size()), sender); });
    if (n < 0)
      break;
    // Incoming loss is drawn separately from send loss. A lost datagram has already been taken
    // from the inner channel.
    if (chance(lossy.settings.loss))
      continue;
    HELD h;
    h.data.assign(buf.begin(), buf.begin() + n);
    h.sender = sender;
    h.countdown = 0;
    // The delay counts from when a query or receive first pulled the datagram in, not from when it
    // was sent.
    h.arrived = link_time();
    int copies = chance(lossy.settings.duplicate) ? 2 : 1;
    for (int c = 0; c < copies; c++) {
      // The insert index lies in [0, size), so a shuffled datagram always lands ahead of the
      // current last one, and two copies can land in different places.
      if (!lc.inbox.empty() && chance(lossy.settings.reorder))
        lc.inbox.insert(lc.inbox.begin() + long(lossy.rng() % lc.inbox.size()), h);
      else
        lc.inbox.push_back(h);
    }
  }
}

// Whether the inbox holds a datagram whose delay has passed.
bool inbox_ready(const LOSSY_CHANNEL& lc)
{
  // The unsigned subtraction survives timer wrap. Only the front is checked, so a newer datagram
  // shuffled to the front holds back older ones until its own delay passes.
  return !lc.inbox.empty() && uint32_t(link_time() - lc.inbox.front().arrived) >= lossy.settings.receive_delay;
}

int lossy_receive(LINK_CHANNEL* ch, void* buffer, int max, char* sender)
{
  lossy.stats.receives++;
  // Receiving also ages the held sends, so they go out even when a test only polls.
  tick_held(ch);
  if (!lossy.settings.on_receive)
    return forward(ch, [&] { return inner()->receive(ch, buffer, max, sender); });
  pump(ch);
  LOSSY_CHANNEL& lc = lossy.channels[ch];
  // The not-ready value depends on the inner driver: -1 when it is Local Host, 0 for any other.
  if (!inbox_ready(lc))
    return lossy.settings.inner_id == LINK_DRIVER_LOCAL_HOST ? -1 : 0;
  HELD h = lc.inbox.front();
  lc.inbox.pop_front();
  int n = int(h.data.size());
  // The datagram was already popped, so one too large for the buffer is lost.
  if (n > max)
    return -1;  // as the Internet driver: the caller's buffer is the driver's largest
  std::copy(h.data.begin(), h.data.end(), static_cast<uint8_t*>(buffer));
  if (sender)
    snprintf(sender, LINK_ADDRESS_SIZE, "%s", h.sender.c_str());
  return n;
}

int lossy_query(LINK_CHANNEL* ch)
{
  if (!lossy.settings.on_receive)
    return forward(ch, [&] { return inner()->query(ch); });
  // A query alone moves datagrams into the inbox and starts their delay.
  pump(ch);
  return inbox_ready(lossy.channels[ch]) ? 1 : 0;
}

int lossy_same_address(LINK_CHANNEL* ch, const char* sender)
{
  return forward(ch, [&] { return inner()->same_address(ch, sender); });
}

int lossy_detect() { return 2; }
int lossy_zero() { return 0; }
}  // namespace

void fake_timer_install() { link_set_timer_hook(fake_timer); }
void fake_timer_set(uint32_t ms) { fake_now = ms; }
void fake_timer_advance(uint32_t ms) { fake_now += ms; }
uint32_t fake_timer_now() { return fake_now; }

void lossy_set(const LOSSY_SETTINGS& settings)
{
  lossy.settings = settings;
  // Reseeding restarts the disturbance sequence. Channels, queues, stats, log and drop scripts are
  // kept.
  lossy.rng.seed(settings.seed);
}

int lossy_install(const LOSSY_SETTINGS& settings)
{
  lossy.channels.clear();
  lossy.drop_nth = 0;
  lossy.drop_if = nullptr;
  lossy.stats = LOSSY_STATS();
  lossy.log.clear();
  lossy_set(settings);
  // The struct is cleared so that no slot from an earlier install lingers.
  lossy_driver = LINK_DRIVER();
  lossy_driver.name = "Lossy test driver";
  lossy_driver.description = "Lossy test driver";
  // Class id and largest datagram are copied from the inner driver when it is found, else 0 and
  // 512, so the inner driver should be registered first.
  lossy_driver.class_id = inner() ? inner()->class_id : 0;
  lossy_driver.detect = lossy_detect;
  lossy_driver.init = lossy_zero;
  lossy_driver.exit = lossy_zero;
  lossy_driver.open_channel = lossy_open_channel;
  lossy_driver.close_channel = lossy_close_channel;
  lossy_driver.set_target = lossy_set_target;
  lossy_driver.send = lossy_send;
  lossy_driver.receive = lossy_receive;
  lossy_driver.query = lossy_query;
  lossy_driver.max_datagram = inner() ? inner()->max_datagram : 512;
  lossy_driver.same_address = lossy_same_address;
  return link_register_driver(0, &lossy_driver);
}

void lossy_drop_nth(int n) { lossy.drop_nth = n; }
void lossy_drop_if(std::function<bool(const uint8_t*, int)> test) { lossy.drop_if = std::move(test); }
const LOSSY_STATS& lossy_stats() { return lossy.stats; }
// This resets sent as well, so drop_nth counts again from here.
void lossy_reset_stats() { lossy.stats = LOSSY_STATS(); }
const std::vector<LOSSY_RECORD>& lossy_log() { return lossy.log; }

void link_test_start()
{
  ASSERT_EQ(link_init(), 0);
  // Installed after link_init and before the drivers start, with the clock starting at 1000 ms.
  fake_timer_install();
  fake_timer_set(1000);
  LINK_DRIVER_LIST* wanted = link_driver_list_create();
  link_driver_list_add(wanted, LINK_DRIVER_LOCAL_HOST);
  link_driver_list_add(wanted, LINK_DRIVER_WINSOCK_WIN);
  link_init_drivers(wanted);
  link_driver_list_destroy(wanted);
}

void LINK_FIXTURE::SetUp() { link_test_start(); }

void LINK_FIXTURE::TearDown() { link_shutdown(); }

std::vector<uint8_t> test_message(int stream, int index, int max_size)
{
  // Size is 1 plus (index × 2654435761 + stream × 97) mod max_size, so max_size must be positive.
  // For stream 0, index 1 and max 100, that is 2654435761 mod 100 = 61, giving 62 bytes.
  int size = 1 + int((uint32_t(index) * 2654435761u + uint32_t(stream) * 97u) % uint32_t(max_size));
  std::vector<uint8_t> m(static_cast<size_t>(size));
  for (int i = 0; i < size; i++)
    m[size_t(i)] = uint8_t(index * 31 + i * 7 + stream * 101);
  return m;
}

RAW_SOCKET::RAW_SOCKET(uint32_t ip)
{
  fd = net_udp_socket();
  net_set_nonblocking(fd);
  NET_ADDRESS a = {ip, 0};
  // Port 0 lets the system pick a port, which local then records; ok is false if any step fails,
  // and later steps are skipped.
  ok = fd >= 0 && net_bind(fd, a) == 0 && net_local_address(fd, &local) == 0;
}

RAW_SOCKET::~RAW_SOCKET() { net_close(fd); }

void RAW_SOCKET::send(int port, const std::vector<uint8_t>& d)
{
  net_send_to(fd, d.data(), int(d.size()), {LOOPBACK, uint16_t(port)});
}

std::vector<uint8_t> RAW_SOCKET::receive(NET_ADDRESS* from, int limit_ms)
{
  // 70000 bytes is above the largest UDP payload, so no datagram is cut.
  std::vector<uint8_t> buf(70000);
  // One read every 5 ms for limit_ms / 5 tries; a limit under 5 ms makes no read at all.
  for (int i = 0; i < limit_ms / 5; i++) {
    bool would_block = false;
    NET_ADDRESS f;
    int n = net_receive_from(fd, buf.data(), int(buf.size()), &f, &would_block);
    // An empty datagram counts as received when the read didn't just report would-block.
    if (n > 0 || (n == 0 && !would_block)) {
      if (from)
        *from = f;
      buf.resize(size_t(n));
      return buf;
    }
    platform_sleep_ms(5);
  }
  return {};
}

std::vector<std::vector<uint8_t>> RAW_SOCKET::receive_waiting()
{
  std::vector<std::vector<uint8_t>> all;
  std::vector<uint8_t> buf(70000);
  for (int i = 0; i < 10000; i++) {
    bool would_block = false;
    NET_ADDRESS f;
    int n = net_receive_from(fd, buf.data(), int(buf.size()), &f, &would_block);
    // Stops at the first error or would-block, and after 10000 datagrams at most.
    if (n < 0 || (n == 0 && would_block))
      break;
    all.emplace_back(buf.begin(), buf.begin() + n);
  }
  return all;
}

FORGED_SOCKET::FORGED_SOCKET()
{
  fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in any = {};
  any.sin_family = AF_INET;
  const int on = 1;
  // IP_PKTINFO lets sendmsg set a source address and makes recvmsg report each datagram's
  // destination address.
  ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
       setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0;
}

FORGED_SOCKET::~FORGED_SOCKET()
{
  if (fd >= 0)
    close(fd);
}

bool FORGED_SOCKET::send(uint32_t from_ip, int port, const std::vector<uint8_t>& d)
{
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr.s_addr = htonl(RAW_SOCKET::LOOPBACK);
  iovec iov = {const_cast<uint8_t*>(d.data()), d.size()};
  // Aligned for cmsghdr as the CMSG macros need.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr msg = {};
  msg.msg_name = &to;
  msg.msg_namelen = sizeof to;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info = {};
  // ipi_spec_dst sets the source; from_ip is in host order. A zero interface index leaves the
  // choice of interface to routing.
  info.ipi_spec_dst.s_addr = htonl(from_ip);
  std::memcpy(CMSG_DATA(c), &info, sizeof info);
  // True only when the whole datagram was written.
  return sendmsg(fd, &msg, 0) == ssize_t(d.size());
}

std::vector<FORGED_SOCKET::RECEIVED> FORGED_SOCKET::receive_waiting(int limit)
{
  std::vector<RECEIVED> all;
  uint8_t buf[2048];
  for (int i = 0; i < limit; i++) {
    iovec iov = {buf, sizeof buf};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // The socket is nonblocking, so a negative result means nothing more is waiting, or an error.
    const ssize_t n = recvmsg(fd, &msg, 0);
    if (n < 0)
      break;
    // to_ip stays 0 when no packet-info message came with the datagram; data longer than the
    // 2048-byte buffer is cut.
    RECEIVED r = {0, std::vector<uint8_t>(buf, buf + (size_t(n) < sizeof buf ? size_t(n) : sizeof buf))};
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        r.to_ip = ntohl(info.ipi_addr.s_addr);
      }
    }
    all.push_back(std::move(r));
  }
  return all;
}

std::vector<uint8_t> connect_request(uint32_t stamp)
{
  // 12 bytes: the word and a NUL, then the stamp big-endian.
  return {'c', 'o', 'n', 'n', 'e', 'c', 't', 0, uint8_t(stamp >> 24), uint8_t(stamp >> 16), uint8_t(stamp >> 8),
          uint8_t(stamp)};
}

REQUEST_FLOOD::REQUEST_FLOOD(int port, int per_second, int hosts) : port(port), per_second(per_second), hosts(hosts)
{
  // The worker starts only on a working socket, and the socket is constructed before the
  // constructor body runs.
  if (socket.ok)
    worker = std::thread([this] { run(); });
}

REQUEST_FLOOD::~REQUEST_FLOOD()
{
  // run checks stop once each loop, so join waits at most about one loop.
  stop = true;
  if (worker.joinable())
    worker.join();
}

void REQUEST_FLOOD::run()
{
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  uint32_t n = 0;
  while (!stop) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
    if (ms > 300000)
      break;
    for (const int64_t due = ms * per_second / 1000; n < due; n++) {
      if (socket.send(RAW_SOCKET::LOOPBACK + 1 + n % uint32_t(hosts), port, connect_request(0x40000000u + n)))
        sent_count++;
    }
    // Replies are read and thrown away so the socket's receive queue doesn't fill.
    socket.receive_waiting(1024);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
