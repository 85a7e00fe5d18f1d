#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "session_harness.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// Whole sessions on 127.0.0.1: a dedicated server and vrn2-node players,
// each process in a folder of its own with its own data and autoexec.cfg.
// The players' traces (see vrn2_node.cpp) tell where every ship was when.

namespace {

// Bounds that only a hang reaches: a busy machine may be slow to start a
// process, and every node waits on the others' states, not on times.
const int LIMIT_MS = 300000;
const char* const TICK_LIMIT = "15000";

struct SHIP_SEEN {
  std::string name;
  bool server_copy = false, client_copy = false;
  int sx = 0, sy = 0, cx = 0, cy = 0;
};

struct TICK {
  int tick = 0;
  uint32_t ms = 0;
  bool connected = false;
  int states[16] = {};
  int ship = -1;
  int objects = 0;
  std::map<int, SHIP_SEEN> ships;  // by slot
};

struct TRACE {
  std::vector<std::vector<int>> maps;  // index, width, height
  std::vector<TICK> ticks;
  std::map<std::string, TICK> events;  // "connected", "ship": the tick they came

  // The last tick at or before ms; null when none.
  const TICK* at_ms(uint32_t ms) const
  {
    const TICK* found = nullptr;
    for (const TICK& t : ticks) {
      if (int32_t(t.ms - ms) <= 0)
        found = &t;
    }
    return found;
  }
  const TICK* at_tick(int tick) const
  {
    for (const TICK& t : ticks) {
      if (t.tick == tick)
        return &t;
    }
    return nullptr;
  }
  // The named player's ship in a tick; null when it has none there.
  static const SHIP_SEEN* ship_of(const TICK* t, const std::string& name)
  {
    if (!t)
      return nullptr;
    for (const auto& s : t->ships) {
      if (s.second.name == name)
        return &s.second;
    }
    return nullptr;
  }
};

bool read_copy(std::istringstream& in, bool* present, int* x, int* y)
{
  std::string a, b;
  if (!(in >> a >> b))
    return false;
  *present = a != "-";
  if (*present) {
    *x = std::atoi(a.c_str());
    *y = std::atoi(b.c_str());
  }
  return true;
}

TRACE read_trace(const std::string& path)
{
  TRACE trace;
  for (const std::string& line : read_lines(path)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "map") {
      int i, w, h;
      in >> i >> w >> h;
      trace.maps.push_back({i, w, h});
    } else if (kind == "event") {
      std::string name;
      TICK t;
      in >> name >> t.tick >> t.ms;
      trace.events[name] = t;
    } else if (kind == "tick") {
      TICK t;
      int connected;
      in >> t.tick >> t.ms >> connected;
      t.connected = connected != 0;
      for (int& s : t.states)
        in >> s;
      in >> t.ship >> t.objects;
      std::string word;
      while (in >> word && word == "ship") {
        int slot;
        SHIP_SEEN s;
        in >> slot >> s.name;
        read_copy(in, &s.server_copy, &s.sx, &s.sy);
        read_copy(in, &s.client_copy, &s.cx, &s.cy);
        t.ships[slot] = s;
      }
      trace.ticks.push_back(t);
    }
  }
  return trace;
}

class E2eSession : public testing::Test {
 protected:
  void TearDown() override
  {
    for (pid_t pid : running)
      wait_all({pid}, 0);
  }

  // A folder with its own data set and autoexec.cfg.
  std::string folder(const std::string& name, const std::string& autoexec)
  {
    const std::string path = program_folder(dir.file(name), autoexec);
    EXPECT_FALSE(path.empty()) << name;
    return path;
  }

  pid_t spawn(const std::string& program, const std::string& where, const std::vector<std::string>& args)
  {
    pid_t pid = spawn_headless(program, where, args);
    if (pid > 0)
      running.push_back(pid);
    return pid;
  }

  pid_t start_server(const std::string& where)
  {
    const char* build = std::getenv("VRN2_BUILD_DIR");
    return spawn(std::string(build ? build : ".") + "/vrn2", where, {"-q"});
  }

  pid_t start_node(const std::string& where, const std::vector<std::string>& args)
  {
    return spawn(sibling_program("vrn2-node"), where, args);
  }

  // Waits for the text in the folder's log while the process runs.
  bool log_shows(pid_t pid, const std::string& where, const std::string& text, int seconds)
  {
    for (int i = 0; i < seconds * 20; i++) {
      if (read_file(where + "/vrn2.log").find(text) != std::string::npos)
        return true;
      int code;
      if (wait_for_end(pid, 50, &code)) {
        finished(pid);
        return read_file(where + "/vrn2.log").find(text) != std::string::npos;
      }
    }
    return false;
  }

  int finish(pid_t pid, int limit_ms = LIMIT_MS)
  {
    const int code = wait_all({pid}, limit_ms)[0];
    finished(pid);
    return code;
  }

  void finished(pid_t pid) { running.erase(std::remove(running.begin(), running.end(), pid), running.end()); }

  // The joining pilot's script: once another player is in the game, fire
  // (which brings the ship), wait two seconds, fly 100 ticks to +x, let go,
  // and leave 100 ticks later. The others look at the ship a second (50
  // ticks) after it let go; leaving then would race that look. The wait is
  // long so that a watcher slowed by a busy machine still traces it many
  // times: one starved for a while runs its late ticks together afterwards.
  static std::vector<std::string> pilot_args()
  {
    return {"--mode", "join", "--trace", "trace.txt", "--ticks", TICK_LIMIT,
            "--at", "others+25", "+attack1", "--at", "ship+100", "+accelerate",
            "--at", "ship+200", "+accelerate 1", "--at", "ship+300", "quit"};
  }

  // The pilot's ship as another player saw it: still while it waited, then
  // well along x up to a second after letting go. Times come from the
  // pilot's own trace.
  static void expect_pilot_flight(const TRACE& pilot, const TRACE& watcher, const char* who)
  {
    ASSERT_TRUE(pilot.events.count("ship")) << who;
    const int ship_at = pilot.events.at("ship").tick;
    const TICK* waited_from = pilot.at_tick(ship_at + 10);
    const TICK* waited_to = pilot.at_tick(ship_at + 95);
    const TICK* released = pilot.at_tick(ship_at + 200);
    ASSERT_TRUE(waited_from && waited_to && released) << who;
    int min_x = 1 << 30, max_x = -(1 << 30);
    int seen = 0;
    for (const TICK& t : watcher.ticks) {
      if (int32_t(t.ms - waited_from->ms) < 0 || int32_t(t.ms - waited_to->ms) > 0)
        continue;
      const SHIP_SEEN* s = TRACE::ship_of(&t, "pilot");
      if (!s || !s->client_copy)
        continue;
      min_x = std::min(min_x, s->cx);
      max_x = std::max(max_x, s->cx);
      seen++;
    }
    ASSERT_GT(seen, 10) << who << ": the pilot's ship wasn't seen while it waited";
    EXPECT_LE(max_x - min_x, 2) << who;
    const SHIP_SEEN* before = TRACE::ship_of(watcher.at_ms(waited_to->ms), "pilot");
    const SHIP_SEEN* after = TRACE::ship_of(watcher.at_ms(released->ms + 1000), "pilot");
    ASSERT_TRUE(before && after && before->client_copy && after->client_copy) << who;
    EXPECT_GE(after->cx - before->cx, 150) << who;
    EXPECT_LE(std::abs(after->cy - before->cy), 20) << who;
  }

  TEMP_DIR dir;
  std::vector<pid_t> running;
};

TEST_F(E2eSession, DedicatedServerWithTwoJoiningPlayers)
{
  std::string server_dir, pilot_dir, watcher_dir;
  pid_t server = 0, pilot = 0;
  int port = 0;
  // A port picked here may be taken before the server binds it: once more.
  for (int attempt = 0; attempt < 2; attempt++) {
    port = pick_port_pair();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    const std::string suffix = attempt ? "2" : "";
    server_dir = folder("server" + suffix, "sv_port " + p + "\nmap duel.vrm\n");
    pilot_dir = folder("pilot" + suffix, "name pilot\ntarget 127.0.0.1:" + p + "\n");
    server = start_server(server_dir);
    ASSERT_GT(server, 0);
    pilot = start_node(pilot_dir, pilot_args());
    ASSERT_GT(pilot, 0);
    if (log_shows(pilot, pilot_dir, "client: connection granted", 120))
      break;
    const bool taken = read_file(server_dir + "/vrn2.log").find("unable to create socket listening") !=
                       std::string::npos;
    finish(pilot, 0);
    finish(server, 0);
    ASSERT_TRUE(taken && attempt == 0) << "the pilot was never granted\n" << read_file(pilot_dir + "/vrn2.log");
  }
  watcher_dir = folder("watcher", "name watcher\ntarget 127.0.0.1:" + std::to_string(port) + "\n");
  // The pilot waits for the watcher, which stays until the pilot has left.
  pid_t watcher = start_node(watcher_dir, {"--mode", "join", "--trace", "trace.txt", "--ticks", TICK_LIMIT, "--at",
                                           "alone+0", "quit"});
  ASSERT_GT(watcher, 0);

  EXPECT_EQ(finish(pilot), 0) << read_file(pilot_dir + "/stderr.txt");
  EXPECT_EQ(finish(watcher), 0) << read_file(watcher_dir + "/stderr.txt");
  kill(server, SIGTERM);
  EXPECT_EQ(finish(server), 0) << read_file(server_dir + "/stderr.txt");

  std::string missing;
  EXPECT_TRUE(in_order(read_file(pilot_dir + "/vrn2.log"),
                       {"client: connection granted", "maps/duel.vrm> - acked", "client: gametime sync: t["},
                       &missing))
      << missing;
  const std::string server_log = read_file(server_dir + "/vrn2.log");
  EXPECT_NE(server_log.find("server: pilot <0> connected"), std::string::npos);
  EXPECT_NE(server_log.find("--- game shutdown complete ---"), std::string::npos);
  std::string config = golden_config();
  const std::string map_line = "map test.vrm", port_line = "sv_port 14200";
  config.replace(config.find(map_line), map_line.size(), "map duel.vrm");
  config.replace(config.find(port_line), port_line.size(), "sv_port " + std::to_string(port));
  EXPECT_EQ(read_file(server_dir + "/config.cfg"), config);

  const TRACE pilot_trace = read_trace(pilot_dir + "/trace.txt");
  ASSERT_EQ(pilot_trace.maps.size(), 2u);
  EXPECT_EQ(pilot_trace.maps[0], (std::vector<int>{0, 64, 32}));
  const TICK* before_ship = nullptr;
  for (const TICK& t : pilot_trace.ticks) {
    if (t.ship >= 0)
      break;
    if (t.connected)
      before_ship = &t;
  }
  ASSERT_NE(before_ship, nullptr);
  EXPECT_EQ(before_ship->objects, 6);
  expect_pilot_flight(pilot_trace, read_trace(watcher_dir + "/trace.txt"), "watcher");
}

TEST_F(E2eSession, HostWithAJoiningPlayer)
{
  std::string host_dir, pilot_dir;
  pid_t host = 0, pilot = 0;
  for (int attempt = 0; attempt < 2; attempt++) {
    const int port = pick_port_pair();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    const std::string suffix = attempt ? "2" : "";
    host_dir = folder("host" + suffix, "sv_port " + p + "\nmap duel.vrm\nname host\n");
    pilot_dir = folder("pilot" + suffix, "name pilot\ntarget 127.0.0.1:" + p + "\n");
    host = start_node(host_dir, {"--mode", "host", "--trace", "trace.txt", "--ticks", TICK_LIMIT, "--at",
                                 "alone+0", "quit"});
    ASSERT_GT(host, 0);
    if (!log_shows(host, host_dir, "client: connection granted", 120)) {
      const bool taken = read_file(host_dir + "/vrn2.log").find("unable to create socket listening") !=
                         std::string::npos;
      finish(host, 0);
      ASSERT_TRUE(taken && attempt == 0) << read_file(host_dir + "/vrn2.log");
      continue;
    }
    pilot = start_node(pilot_dir, pilot_args());
    ASSERT_GT(pilot, 0);
    break;
  }
  EXPECT_EQ(finish(pilot), 0) << read_file(pilot_dir + "/stderr.txt");
  EXPECT_EQ(finish(host), 0) << read_file(host_dir + "/stderr.txt");

  const TRACE host_trace = read_trace(host_dir + "/trace.txt");
  bool both_in = false;
  for (const TICK& t : host_trace.ticks) {
    const bool in0 = t.states[0] == 6 || t.states[0] == 7;
    const bool in1 = t.states[1] == 6 || t.states[1] == 7;
    both_in = both_in || (in0 && in1);
  }
  EXPECT_TRUE(both_in);
  expect_pilot_flight(read_trace(pilot_dir + "/trace.txt"), host_trace, "host");
}

TEST_F(E2eSession, SinglePlayerFliesItsShip)
{
  const std::string where = folder("single", "map duel.vrm\nname solo\n");
  pid_t node = start_node(where, {"--mode", "single", "--trace", "trace.txt", "--ticks", TICK_LIMIT,
                                  "--at", "connected+10", "+attack1", "--at", "ship+10", "+accelerate",
                                  "--at", "ship+60", "+accelerate 1", "--at", "ship+70", "quit"});
  ASSERT_GT(node, 0);
  EXPECT_EQ(finish(node), 0) << read_file(where + "/stderr.txt");

  const TRACE trace = read_trace(where + "/trace.txt");
  ASSERT_TRUE(trace.events.count("connected") && trace.events.count("ship"));
  const TICK* watching = trace.at_tick(trace.events.at("connected").tick + 5);
  ASSERT_NE(watching, nullptr);
  EXPECT_EQ(watching->states[0], 7);
  const int ship_at = trace.events.at("ship").tick;
  const TICK* start = trace.at_tick(ship_at + 10);
  const TICK* end = trace.at_tick(ship_at + 60);
  ASSERT_TRUE(start && end);
  EXPECT_EQ(end->states[0], 6);
  const SHIP_SEEN* from = TRACE::ship_of(start, "solo");
  const SHIP_SEEN* to = TRACE::ship_of(end, "solo");
  ASSERT_TRUE(from && to && from->server_copy && to->server_copy && to->client_copy);
  EXPECT_GE(to->sx - from->sx, 60);
  EXPECT_LE(std::abs(to->sy - from->sy), 10);
  EXPECT_LE(std::abs(to->cx - to->sx), 32);
  EXPECT_LE(std::abs(to->cy - to->sy), 32);
}

}  // namespace
