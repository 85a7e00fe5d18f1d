// The dedicated server's CPU under join churn: clients that join and leave
// at a fixed rate, from 127.0.0.1 alone or from 400 addresses of 127/8,
// against the release server in a process of its own (vrn2-churn-server:
// `vrn2 -q` with a password). A vanishing client shakes hands, registers
// with a wrong password and goes silent, never acknowledging the refusal; an
// orderly one registers with the right password, acknowledges everything
// and quits. Each case starts a fresh server, lets the churn run for a
// warm-up (VRN2_CHURN_WARMUP_S, 4 s: more than the 2 s a closed connection
// may linger), then measures a window (VRN2_CHURN_WINDOW_S, 10 s).
//
// Clients start on a fixed schedule whatever the server does; one that gets
// no answer asks again every 500 ms, as the game's client does, and gives up
// after 5 s, so a server that falls behind sees its backlog ask again.
//
// Counters, over the window: the server's CPU (utime + stime from
// /proc/<pid>/stat) as a percentage of one core; its session ticks a second
// (50 when it keeps up); the joins a second that ended (accepted or
// refused), with the counts of each ending and of repeated requests; the
// server's lingering connections (mean of a sample every tenth tick); and
// the generator's own CPU and its worst lateness against the schedule, which
// show whether the load was what it claims.
//
// Run: scripts/bench.sh --benchmark_filter=server_churn, or by hand from a
// build with VRN2_BENCH=ON (the server program is built beside it):
//   build/bench/bench/server_churn_bench
// Every datagram goes to 127.0.0.1, from 127.0.0.1 or 127.0.1-2.x.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/list.h"
#include "bench_start.h"
#include "churn_server_stats.h"
#include "e2e_support.h"
#include "game/protocol.h"
#include "object/packet_merger.h"
#include "platform/byte_io.h"
#include "platform/net_socket.h"
#include "session_harness.h"
#include "support/temp_dir.h"

namespace {

using CLOCK = std::chrono::steady_clock;

constexpr uint32_t LOOPBACK = 0x7F000001;  // 127.0.0.1
const char* const PASSWORD = "churn";
const char* const WRONG_PASSWORD = "guess";

// The link layer's wire format, as the game's client speaks it.
const uint8_t CONNECT_TAG[8] = {'c', 'o', 'n', 'n', 'e', 'c', 't', 0};
const uint8_t READY_NOTICE[2] = {0x17, 0x20};
constexpr int REQUEST_SIZE = 12;
constexpr int REPLY_SIZE = 136;
constexpr int ACK_SIZE = 8;
// The link layer's resend interval: requests, ready notices and unacknowledged
// messages go again after it.
constexpr int64_t RESEND_MS = 500;

// A client that hasn't ended within this is given up (the server's own
// handshake deadline is 20 s; a join that takes seconds has failed as a
// measure of churn anyway).
constexpr int64_t GIVE_UP_MS = 5000;
// An orderly client goes on acknowledging this long after its quit was
// acknowledged, for whatever the server still sends.
constexpr int64_t ACK_TAIL_MS = 250;
// Clients alive at once; beyond it a start is skipped and counted. An
// orderly join takes a fraction of a second, but a server that falls behind
// keeps clients asking for up to GIVE_UP_MS: 300 a second for 5 s.
constexpr int MAX_ACTIVE = 2048;
// Descriptors kept for the benchmark's other files (epoll, /proc reads).
constexpr int SPARE_FILES = 64;
// Datagrams read from one socket per wake-up.
constexpr int READS_PER_WAKE = 16;
// After the window, clients still on their way get this long to end.
constexpr int64_t DRAIN_MS = GIVE_UP_MS + 1000;
constexpr int START_LIMIT_S = 60;
constexpr int STOP_LIMIT_S = 20;

int64_t ms_since(CLOCK::time_point start)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(CLOCK::now() - start).count();
}

double seconds_between(CLOCK::time_point a, CLOCK::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A whole number of seconds from the environment, within [least, most].
int env_seconds(const char* name, int fallback, int least, int most)
{
  const char* v = std::getenv(name);
  if (!v || !*v)
    return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end || n < least || n > most) {
    std::fprintf(stderr, "server_churn_bench: %s=%s is not a number of seconds in %d..%d, %d taken\n", name, v, least,
                 most, fallback);
    return fallback;
  }
  return int(n);
}

// The process's CPU time so far (user and system, every thread) in seconds;
// negative when it can't be read.
double process_cpu_seconds(pid_t pid)
{
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name may hold blanks and parentheses: fields count from
  // after its closing one, where the third field (the state) comes first.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; i++) {
    if (i == 14)
      utime = std::strtoull(field.c_str(), nullptr, 10);
    else if (i == 15)
      stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double own_cpu_seconds()
{
  rusage u;
  if (getrusage(RUSAGE_SELF, &u) != 0)
    return 0;
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The clients that may be alive at once: MAX_ACTIVE, with the limit of open
// files raised to hold them where the hard limit allows (the usual soft
// limit is 1024), else what the limit leaves.
int active_limit()
{
  rlimit r;
  if (getrlimit(RLIMIT_NOFILE, &r) != 0)
    return 256;
  const rlim_t wanted = rlim_t(MAX_ACTIVE + SPARE_FILES);
  if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur < wanted) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max == RLIM_INFINITY || r.rlim_max >= wanted ? wanted : r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
      r = raised;
  }
  if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur >= wanted)
    return MAX_ACTIVE;
  return r.rlim_cur > rlim_t(SPARE_FILES) ? int(r.rlim_cur) - SPARE_FILES : 0;
}

// The dedicated server in a folder of its own (its configuration and log),
// on the benchmark's data set, with the password; stopped in order (SIGTERM)
// by the destructor at the latest.
class SERVER_PROCESS {
 public:
  ~SERVER_PROCESS()
  {
    stop();
    if (stats)
      munmap(stats, sizeof(CHURN_SERVER_STATS));
    if (!folder.empty()) {
      const char* keep = std::getenv("VRN2_CHURN_KEEP");
      if (keep && *keep == '1')
        std::fprintf(stderr, "server_churn_bench: the server's folder is kept: %s\n", folder.c_str());
      else
        std::filesystem::remove_all(folder);
    }
  }

  // True once the server's session ticks; else *why says what went wrong.
  bool start(const std::string& program, const std::string& data, std::string* why)
  {
    char made[] = "/tmp/vrn2-churn-XXXXXX";
    if (!mkdtemp(made)) {
      *why = "no temporary folder";
      return false;
    }
    folder = made;
    if (!map_stats()) {
      *why = "the statistics file can't be mapped";
      return false;
    }
    // A port taken between the pick and the server's bind ends the server at
    // once: the next attempt takes another.
    for (int attempt = 0; attempt < 3; attempt++) {
      port = pick_port_pair();
      if (port == 0) {
        *why = "no free port pair";
        return false;
      }
      write_file(folder + "/vrn2.cfg", "[DATA]\nPATH = " + data + "\n");
      write_file(folder + "/autoexec.cfg", "sv_port " + std::to_string(port) + "\nsv_maxplayers 16\n");
      stats->ticks.store(0);
      if (!spawn(program)) {
        *why = "unable to start " + program;
        return false;
      }
      if (wait_until_ticking())
        return true;
      const std::string log = read_file(folder + "/vrn2.log");
      stop();
      if (log.find("unable to listen") == std::string::npos) {
        *why = "the server didn't start; its log:\n" + log + read_file(folder + "/stderr.txt");
        return false;
      }
    }
    *why = "no port the server could listen on";
    return false;
  }

  // SIGTERM, then a bounded wait; a server that doesn't end is killed. Its
  // exit code, -1 when it didn't exit by itself.
  int stop()
  {
    if (pid <= 0)
      return -1;
    kill(pid, SIGTERM);
    const int code = wait_for_exit(pid, STOP_LIMIT_S);
    pid = -1;
    return code;
  }

  // Cores the server may run on.
  int cpus() const
  {
    cpu_set_t set;
    CPU_ZERO(&set);
    return pid > 0 && sched_getaffinity(pid, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  }

  pid_t pid = -1;
  int port = 0;
  CHURN_SERVER_STATS* stats = nullptr;
  std::string folder;

 private:
  bool map_stats()
  {
    const std::string path = folder + "/stats.bin";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    void* at = ftruncate(fd, sizeof(CHURN_SERVER_STATS)) == 0
                   ? mmap(nullptr, sizeof(CHURN_SERVER_STATS), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                   : MAP_FAILED;
    close(fd);
    if (at == MAP_FAILED)
      return false;
    stats = new (at) CHURN_SERVER_STATS();
    return true;
  }

  bool spawn(const std::string& program)
  {
    const int out = open((folder + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
      return false;
    SPAWN_OPTIONS options;
    options.directory = folder;
    options.stdout_fd = out;
    options.stderr_file = "stderr.txt";
    // The dedicated server needs no display, and must not find one.
    options.headless = true;
    pid = spawn_process(program, {"--password", PASSWORD, "--stats", "stats.bin"}, options);
    close(out);
    return pid > 0;
  }

  // The session ticks once the level is loaded and the ports are taken.
  bool wait_until_ticking()
  {
    const CLOCK::time_point start = CLOCK::now();
    while (ms_since(start) < START_LIMIT_S * 1000) {
      if (stats->ticks.load(std::memory_order_acquire) > 0)
        return true;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) != 0) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

// --- The load ---

enum OUTCOME { ACCEPTED, REFUSED_PASSWORD, REFUSED_OTHER, FAILED, OUTCOMES };

enum STAGE {
  FREE,
  REQUESTING,  // connect request sent, waiting for the listener's reply
  CONNECTED,   // ready notice sent, waiting for the registration request
  REGISTERED,  // registration sent, waiting for the grant or the refusal
  QUITTING,    // (orderly) quit sent, waiting for its acknowledgement
  TAIL,        // (orderly) done, acknowledging a little longer
};

// A reliable message this client sent, until it is acknowledged.
struct OUT_MESSAGE {
  uint32_t seq = 0;
  std::vector<uint8_t> datagram;
  int64_t last_send = 0;
  bool acked = true;
};

struct JOINER {
  int fd = -1;
  STAGE stage = FREE;
  NET_ADDRESS channel = {0, 0};  // the server's channel for this connection
  int64_t started = 0;
  int64_t last_request = 0;
  int64_t last_ready = 0;
  int64_t tail_until = 0;
  uint32_t next_seq = 1;
  OUT_MESSAGE out[2];  // registration, quit
  uint32_t seen_data = 0;  // the server's sequence numbers 1..32 taken so far
  OUTCOME outcome = FAILED;
  bool has_outcome = false;
};

// What the load and the server have counted up to a moment; the difference
// of two is what happened between them.
struct SNAPSHOT {
  CLOCK::time_point time;
  double server_cpu = 0;  // seconds
  double own_cpu = 0;
  uint64_t ticks = 0;
  uint64_t lingering_sum = 0;
  uint64_t lingering_samples = 0;
  uint64_t outcomes[OUTCOMES] = {};
  uint64_t skipped = 0;
  uint64_t repeated_requests = 0;
  uint64_t send_errors = 0;

  SNAPSHOT since(const SNAPSHOT& e) const
  {
    SNAPSHOT d = *this;
    d.server_cpu -= e.server_cpu;
    d.own_cpu -= e.own_cpu;
    d.ticks -= e.ticks;
    d.lingering_sum -= e.lingering_sum;
    d.lingering_samples -= e.lingering_samples;
    for (int i = 0; i < OUTCOMES; i++)
      d.outcomes[i] -= e.outcomes[i];
    d.skipped -= e.skipped;
    d.repeated_requests -= e.repeated_requests;
    d.send_errors -= e.send_errors;
    return d;
  }
};

struct WINDOW_FIGURES {
  double seconds = 0;
  SNAPSHOT counted;  // over the window
  int64_t worst_lag_ms = 0;
};

class CHURN {
 public:
  CHURN(SERVER_PROCESS& server, bool orderly, int addresses, int rate)
      : server(server), orderly(orderly), addresses(addresses), rate(rate), joiners(size_t(active_limit()))
  {
    epoll = epoll_create1(EPOLL_CLOEXEC);
  }
  ~CHURN()
  {
    for (JOINER& j : joiners) {
      if (j.fd >= 0)
        net_close(j.fd);
    }
    if (epoll >= 0)
      close(epoll);
  }

  // Runs the churn for warm-up + window seconds, then lets the clients on
  // their way end. False when the generator can't work at all.
  bool run(int warmup_s, int window_s, WINDOW_FIGURES* figures)
  {
    if (epoll < 0)
      return false;
    begin = CLOCK::now();
    const int64_t window_start = int64_t(warmup_s) * 1000;
    const int64_t window_end = window_start + int64_t(window_s) * 1000;
    bool in_window = false;
    SNAPSHOT at_start;
    uint64_t scheduled = 0;
    epoll_event events[256];
    // Bounded by the clock: the load stops at the window's end, the drain
    // DRAIN_MS later at the latest.
    for (;;) {
      const int64_t now = now_ms();
      if (!in_window && now >= window_start) {
        in_window = true;
        at_start = snapshot();
        worst_lag_ms = 0;
      }
      if (in_window && now >= window_end)
        break;
      // Every start that is due, each on its own schedule: lateness shows as
      // lag, not as fewer joins.
      for (int k = 0; k < 64; k++) {
        const int64_t due_us = int64_t(scheduled) * 1000000 / rate;
        const int64_t now_us = std::chrono::duration_cast<std::chrono::microseconds>(CLOCK::now() - begin).count();
        if (due_us > now_us)
          break;
        const int64_t lag = (now_us - due_us) / 1000;
        if (lag > worst_lag_ms)
          worst_lag_ms = lag;
        start_joiner(scheduled);
        scheduled++;
      }
      wait_and_read(events, 1);
      check_timers();
    }
    const SNAPSHOT at_end = snapshot();
    figures->seconds = seconds_between(at_start.time, at_end.time);
    figures->counted = at_end.since(at_start);
    figures->worst_lag_ms = worst_lag_ms;

    const int64_t drain_end = now_ms() + DRAIN_MS;
    while (active > 0 && now_ms() < drain_end) {
      wait_and_read(events, 1);
      check_timers();
    }
    for (JOINER& j : joiners) {
      if (j.stage != FREE)
        finish(j, FAILED);
    }
    return true;
  }

 private:
  SNAPSHOT snapshot() const
  {
    SNAPSHOT s = counts;
    s.time = CLOCK::now();
    s.server_cpu = process_cpu_seconds(server.pid);
    s.own_cpu = own_cpu_seconds();
    s.lingering_samples = server.stats->lingering_samples.load(std::memory_order_acquire);
    s.lingering_sum = server.stats->lingering_sum.load(std::memory_order_relaxed);
    s.ticks = server.stats->ticks.load(std::memory_order_acquire);
    return s;
  }

  int64_t now_ms() const { return ms_since(begin); }

  NET_ADDRESS listener() const { return NET_ADDRESS{LOOPBACK, uint16_t(server.port)}; }

  // The n-th client's source: 127.0.0.1, or one of 127.0.1.1-200 and
  // 127.0.2.1-200 in turn.
  uint32_t source(uint64_t n) const
  {
    if (addresses <= 1)
      return LOOPBACK;
    const uint32_t k = uint32_t(n % uint64_t(addresses));
    return 0x7F000000u | (1u + k / 200u) << 8 | (1u + k % 200u);
  }

  void start_joiner(uint64_t n)
  {
    JOINER* j = nullptr;
    const size_t slots = joiners.size();
    for (size_t i = 0; i < slots && !j; i++) {
      JOINER& candidate = joiners[(next_slot + i) % slots];
      if (candidate.stage == FREE) {
        j = &candidate;
        next_slot = (next_slot + i + 1) % slots;
      }
    }
    const int fd = j ? net_udp_socket() : -1;
    if (fd < 0 || net_set_nonblocking(fd) != 0 || net_bind(fd, NET_ADDRESS{source(n), 0}) != 0) {
      if (fd >= 0)
        net_close(fd);
      counts.skipped++;
      return;
    }
    epoll_event e = {};
    e.events = EPOLLIN;
    e.data.u32 = uint32_t(j - joiners.data());
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) != 0) {
      net_close(fd);
      counts.skipped++;
      return;
    }
    *j = JOINER();
    j->fd = fd;
    j->stage = REQUESTING;
    j->started = now_ms();
    send_request(*j);
    active++;
  }

  // A datagram the kernel refuses (a full socket buffer) is counted: it
  // means the load was less than it claims.
  void send_to(int fd, const void* data, int size, const NET_ADDRESS& to)
  {
    if (net_send_to(fd, data, size, to) != size)
      counts.send_errors++;
  }

  void send_request(JOINER& j)
  {
    uint8_t request[REQUEST_SIZE];
    BYTE_WRITER w(request, sizeof request);
    w.bytes(CONNECT_TAG, sizeof CONNECT_TAG);
    w.u32_be(uint32_t(std::time(nullptr)));
    send_to(j.fd, request, REQUEST_SIZE, listener());
    j.last_request = now_ms();
  }

  void send_ready(JOINER& j)
  {
    send_to(j.fd, READY_NOTICE, sizeof READY_NOTICE, j.channel);
    j.last_ready = now_ms();
  }

  void send_ack(JOINER& j, uint32_t seq)
  {
    uint8_t ack[ACK_SIZE];
    BYTE_WRITER w(ack, sizeof ack);
    w.u32(0);
    w.u32(seq);
    send_to(j.fd, ack, ACK_SIZE, j.channel);
  }

  // A message of the game on the connection, resent until acknowledged.
  template <class MSG>
  void send_reliable(JOINER& j, OUT_MESSAGE& slot, const MSG& m)
  {
    slot.datagram.clear();
    BYTE_WRITER w(slot.datagram);
    slot.seq = j.next_seq++;
    w.u32(slot.seq);
    encode(w, m);
    slot.acked = false;
    slot.last_send = now_ms();
    send_to(j.fd, slot.datagram.data(), int(slot.datagram.size()), j.channel);
  }

  void wait_and_read(epoll_event* events, int timeout_ms)
  {
    const int n = epoll_wait(epoll, events, 256, timeout_ms);
    for (int i = 0; i < n; i++) {
      JOINER& j = joiners[events[i].data.u32];
      uint8_t buffer[2048];
      for (int k = 0; k < READS_PER_WAKE && j.stage != FREE; k++) {
        NET_ADDRESS from;
        bool would_block = false;
        const int size = net_receive_from(j.fd, buffer, int(sizeof buffer), &from, &would_block);
        if (size <= 0 || would_block)
          break;
        if (size <= int(sizeof buffer))
          take(j, buffer, size, from);
      }
    }
  }

  void take(JOINER& j, const uint8_t* data, int size, const NET_ADDRESS& from)
  {
    if (j.stage == REQUESTING) {
      take_reply(j, data, size, from);
      return;
    }
    if (from.port != j.channel.port || (from.ip >> 24) != 127 || size < 4)
      return;
    BYTE_READER in(data, size_t(size));
    const uint32_t seq = in.u32();
    if (seq == 0) {
      if (size == ACK_SIZE)
        take_ack(j, in.u32());
      return;
    }
    if (size == 4)
      return;
    LIST<PACKET_RECORD> messages;
    PACKET_MERGER splitter(data + 4, size - 4, &messages);
    splitter.unmerge_packets(0, 1);
    bool refusal = false;
    for (LIST_NODE<PACKET_RECORD>* n = messages.first(); n; n = n->next) {
      const std::vector<uint8_t>& m = n->get_data()->data;
      refusal = refusal || (!m.empty() && (m[0] == MSG_REFUSED || m[0] == MSG_DISCONNECT));
    }
    // A vanishing client acknowledges what leads to its registration and
    // nothing after: the refusal stays in the server's window until the
    // server gives up on it. The link layer acknowledges before the game
    // reads, so the acknowledgement goes ahead of any answer.
    if (orderly || (j.stage == CONNECTED && !refusal))
      send_ack(j, seq);
    // Resent copies were taken the first time.
    bool seen = false;
    if (seq <= 32) {
      const uint32_t bit = 1u << (seq - 1);
      seen = (j.seen_data & bit) != 0;
      j.seen_data |= bit;
    }
    for (LIST_NODE<PACKET_RECORD>* n = messages.first(); n && !seen && j.stage != FREE; n = n->next)
      take_message(j, n->get_data()->data);
    packet_queue_clear(messages);
  }

  void take_reply(JOINER& j, const uint8_t* data, int size, const NET_ADDRESS& from)
  {
    static const uint8_t zero[8] = {0};
    if (from.port != server.port || size != REPLY_SIZE || std::memcmp(data, zero, sizeof zero) != 0)
      return;
    const char* text = reinterpret_cast<const char*>(data) + 8;
    if (!std::memchr(text, 0, REPLY_SIZE - 8))
      return;
    const char* colon = std::strrchr(text, ':');
    const long port = colon ? std::strtol(colon + 1, nullptr, 10) : 0;
    if (port <= 0 || port > 65535)
      return;
    // The channel is on the listener's host, whatever address it names.
    j.channel = NET_ADDRESS{LOOPBACK, uint16_t(port)};
    j.stage = CONNECTED;
    // Three at once, as the game's client sends them.
    for (int k = 0; k < 3; k++)
      send_ready(j);
  }

  void take_ack(JOINER& j, uint32_t seq)
  {
    for (OUT_MESSAGE& m : j.out) {
      if (!m.acked && m.seq == seq)
        m.acked = true;
    }
    if (j.stage == QUITTING && j.out[1].acked) {
      j.stage = TAIL;
      j.tail_until = now_ms() + ACK_TAIL_MS;
    }
  }

  void take_message(JOINER& j, const std::vector<uint8_t>& m)
  {
    if (m.empty())
      return;
    switch (m[0]) {
      case MSG_REGISTRATION_REQUEST: {
        if (j.stage != CONNECTED)
          break;
        REGISTRATION_MSG registration;
        std::memset(&registration, 0, sizeof registration);
        set_text(registration.name, orderly ? "orderly" : "vanishing");
        set_text(registration.password, orderly ? PASSWORD : WRONG_PASSWORD);
        registration.netspeed = 1;
        send_reliable(j, j.out[0], registration);
        j.stage = REGISTERED;
        break;
      }
      case MSG_GRANTED: {
        if (j.stage != REGISTERED)
          break;
        j.outcome = ACCEPTED;
        j.has_outcome = true;
        if (!orderly) {
          finish(j, ACCEPTED);
          break;
        }
        QUIT_MSG quit;
        set_text(quit.text, "quitting");
        send_reliable(j, j.out[1], quit);
        j.stage = QUITTING;
        break;
      }
      case MSG_REFUSED:
      case MSG_DISCONNECT: {
        REFUSED_MSG refused;
        DISCONNECT_MSG disconnect;
        const char* reason = decode(m.data(), m.size(), refused)      ? refused.text
                             : decode(m.data(), m.size(), disconnect) ? disconnect.text
                                                                      : "";
        if (!j.has_outcome) {
          j.outcome = std::strcmp(reason, "wrong password") == 0 ? REFUSED_PASSWORD : REFUSED_OTHER;
          j.has_outcome = true;
        }
        if (!orderly) {
          finish(j, j.outcome);
        } else if (j.stage != TAIL) {
          j.stage = TAIL;
          j.tail_until = now_ms() + ACK_TAIL_MS;
        }
        break;
      }
      default:
        break;
    }
  }

  void check_timers()
  {
    const int64_t now = now_ms();
    for (JOINER& j : joiners) {
      if (j.stage == FREE)
        continue;
      if (now - j.started >= GIVE_UP_MS) {
        finish(j, FAILED);
        continue;
      }
      switch (j.stage) {
        case REQUESTING:
          // The listener reads no request from a host with 4 unanswered: ask
          // again, as the game's client does.
          if (now - j.last_request >= RESEND_MS) {
            send_request(j);
            counts.repeated_requests++;
          }
          break;
        case CONNECTED:
          if (now - j.last_ready >= RESEND_MS && j.seen_data == 0)
            send_ready(j);
          break;
        case TAIL:
          if (now >= j.tail_until)
            finish(j, j.has_outcome ? j.outcome : FAILED);
          break;
        default:
          break;
      }
      for (OUT_MESSAGE& m : j.out) {
        if (j.stage != FREE && !m.acked && now - m.last_send >= RESEND_MS) {
          send_to(j.fd, m.datagram.data(), int(m.datagram.size()), j.channel);
          m.last_send = now;
        }
      }
    }
  }

  void finish(JOINER& j, OUTCOME outcome)
  {
    net_close(j.fd);  // leaves the epoll set with it
    j = JOINER();
    counts.outcomes[outcome]++;
    active--;
  }

  SERVER_PROCESS& server;
  const bool orderly;
  const int addresses;
  const int rate;
  std::vector<JOINER> joiners;
  size_t next_slot = 0;
  int active = 0;
  int epoll = -1;
  CLOCK::time_point begin;
  // The load's own counts; the server's fields stay 0 here.
  SNAPSHOT counts;
  int64_t worst_lag_ms = 0;
};

void server_churn(benchmark::State& state, bool orderly, int addresses, int rate)
{
  bench_start_headless("vrn2-churn-bench");
  const int warmup_s = env_seconds("VRN2_CHURN_WARMUP_S", 4, 0, 600);
  const int window_s = env_seconds("VRN2_CHURN_WINDOW_S", 10, 1, 600);
  WINDOW_FIGURES f;
  int server_cpus = 0;
  for (auto _ : state) {
    SERVER_PROCESS server;
    std::string why;
    if (!server.start(sibling_program("vrn2-churn-server"), data_dir, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    server_cpus = server.cpus();
    CHURN churn(server, orderly, addresses, rate);
    if (!churn.run(warmup_s, window_s, &f)) {
      state.SkipWithError("the load generator can't start (epoll)");
      break;
    }
    // The time shown is the measured window's; start-up, warm-up and the
    // drain are left out.
    state.SetIterationTime(f.seconds);
    const int code = server.stop();
    if (code != 0) {
      state.SkipWithError(("the server didn't end in order (exit code " + std::to_string(code) + ")").c_str());
      break;
    }
  }
  if (f.seconds <= 0)
    return;
  const SNAPSHOT& c = f.counted;
  const uint64_t joins = c.outcomes[ACCEPTED] + c.outcomes[REFUSED_PASSWORD] + c.outcomes[REFUSED_OTHER];
  state.counters["server_cpu_pct"] = 100.0 * c.server_cpu / f.seconds;
  state.counters["ticks_per_s"] = double(c.ticks) / f.seconds;
  state.counters["joins_per_s"] = double(joins) / f.seconds;
  state.counters["accepted"] = double(c.outcomes[ACCEPTED]);
  state.counters["refused_pw"] = double(c.outcomes[REFUSED_PASSWORD]);
  state.counters["refused_other"] = double(c.outcomes[REFUSED_OTHER]);
  state.counters["failed"] = double(c.outcomes[FAILED]);
  state.counters["skipped"] = double(c.skipped);
  state.counters["re_requests"] = double(c.repeated_requests);
  state.counters["send_errors"] = double(c.send_errors);
  state.counters["lingering"] = c.lingering_samples ? double(c.lingering_sum) / double(c.lingering_samples) : 0;
  state.counters["gen_cpu_pct"] = 100.0 * c.own_cpu / f.seconds;
  state.counters["gen_lag_ms"] = double(f.worst_lag_ms);
  state.counters["server_cpus"] = double(server_cpus);
}

// Each case is one fixed-length run against a fresh server.
#define CHURN_CASE(name, orderly, addresses, rate)                                        \
  BENCHMARK_CAPTURE(server_churn, name, orderly, addresses, rate)                         \
      ->Iterations(1)                                                                     \
      ->UseManualTime()                                                                   \
      ->Unit(benchmark::kSecond)

CHURN_CASE(vanishing_1_address_150_per_s, false, 1, 150);
CHURN_CASE(vanishing_400_addresses_300_per_s, false, 400, 300);
CHURN_CASE(orderly_1_address_150_per_s, true, 1, 150);
CHURN_CASE(orderly_400_addresses_300_per_s, true, 400, 300);

}  // namespace
