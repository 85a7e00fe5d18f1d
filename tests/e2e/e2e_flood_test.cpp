#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "link_test_tools.h"
#include "platform/clock.h"
#include "platform/net_socket.h"
#include "session_harness.h"
#include "support/temp_dir.h"

// A dedicated server on 127.0.0.1 under a flood of forged connect requests,
// and the game's own client (vrn2-node) joining it.

namespace {

// Bounds that only a hang reaches: a busy machine may be slow to start a
// process. The client itself gives up after 20 s without an answer.
const int START_LIMIT_MS = 120000;
const int NODE_LIMIT_MS = 180000;

// Whether a socket is bound to the port on any address.
bool port_taken(int port)
{
  const int fd = net_udp_socket();
  if (fd < 0)
    return false;
  const bool taken = net_bind(fd, NET_ADDRESS{0, uint16_t(port)}) != 0;
  net_close(fd);
  return taken;
}

// The milliseconds from a node's session start to its first connected tick;
// -1 when it never connected.
int join_ms(const std::string& trace)
{
  long session = -1, connected = -1;
  for (const std::string& line : read_lines(trace)) {
    std::istringstream in(line);
    std::string kind, name;
    in >> kind;
    if (kind == "session") {
      in >> session;
    } else if (kind == "event" && (in >> name) && name == "connected") {
      long tick;
      in >> tick >> connected;
    }
  }
  return session >= 0 && connected >= 0 ? int(uint32_t(connected) - uint32_t(session)) : -1;
}

class E2eFlood : public testing::Test {
 protected:
  void TearDown() override
  {
    if (server > 0)
      wait_all({server}, 0);
  }

  // A dedicated server on a port of its own, listening once this returns.
  void start_server()
  {
    const char* build = std::getenv("VRN2_BUILD_DIR");
    // A port picked here may be taken before the server binds it: once more.
    for (int attempt = 0; attempt < 2; attempt++) {
      port = pick_port_pair();
      ASSERT_GT(port, 0);
      server_dir = program_folder(dir.file(attempt ? "server2" : "server"),
                                  "sv_port " + std::to_string(port) + "\nmap duel.vrm\n");
      ASSERT_FALSE(server_dir.empty());
      server = spawn_headless(std::string(build ? build : ".") + "/vrn2", server_dir, {"-q"});
      ASSERT_GT(server, 0);
      bool ended = false;
      for (uint32_t start = platform_ms(); platform_ms() - start < uint32_t(START_LIMIT_MS);) {
        int code;
        if ((ended = wait_for_end(server, 50, &code)))
          break;
        if (read_file(server_dir + "/vrn2.log").find("--- game init complete ---") != std::string::npos &&
            port_taken(port))
          return;
      }
      const bool taken = read_file(server_dir + "/vrn2.log").find("unable to create socket listening") !=
                         std::string::npos;
      wait_all({server}, 0);
      server = 0;
      ASSERT_TRUE(ended && taken && attempt == 0) << "the server didn't start\n"
                                                  << read_file(server_dir + "/vrn2.log");
    }
  }

  // One vrn2-node joins and leaves at once; the milliseconds its join took,
  // -1 when it didn't get in.
  int join(const std::string& name)
  {
    const std::string where =
        program_folder(dir.file(name), "name " + name + "\ntarget 127.0.0.1:" + std::to_string(port) + "\n");
    EXPECT_FALSE(where.empty());
    const pid_t node = spawn_headless(sibling_program("vrn2-node"), where,
                                      {"--mode", "join", "--trace", "trace.txt", "--at", "connected+0", "quit"});
    EXPECT_GT(node, 0);
    EXPECT_EQ(wait_all({node}, NODE_LIMIT_MS)[0], 0) << read_file(where + "/stderr.txt");
    const int ms = join_ms(where + "/trace.txt");
    EXPECT_GE(ms, 0) << name << " never got in\n" << read_file(where + "/vrn2.log");
    return ms;
  }

  TEMP_DIR dir;
  std::string server_dir;
  pid_t server = 0;
  int port = 0;
};

// With forged requests from hundreds of hosts the server's places for
// requesters turned over every tick; a client whose answer came after its
// place was gone waited its 20 s and failed with "no answer", 6 joins in 10
// here. Each join must get in within the client's own 20 s.
TEST_F(E2eFlood, TheGamesClientJoinsTenTimesThroughForgedRequestsFromFourHundredHosts)
{
  start_server();
  ASSERT_GT(server, 0);
  REQUEST_FLOOD flood(port, 2000, 400);
  ASSERT_TRUE(flood.ok());
  std::vector<int> times;
  for (int i = 0; i < 10; i++)
    times.push_back(join("joiner" + std::to_string(i)));
  const int forged = flood.sent();
  EXPECT_EQ(kill(server, SIGTERM), 0);
  EXPECT_EQ(wait_all({server}, NODE_LIMIT_MS)[0], 0) << read_file(server_dir + "/stderr.txt");
  server = 0;
  std::sort(times.begin(), times.end());
  std::printf("10 joins under %d forged requests from 400 hosts: median %d ms, longest %d ms\n", forged,
              (times[4] + times[5]) / 2, times.back());
  // Not one of the forged requesters got as far as the game.
  const std::string log = read_file(server_dir + "/vrn2.log");
  const std::string got = "server: got connection from: ";
  for (size_t at = log.find(got); at != std::string::npos; at = log.find(got, at + 1))
    EXPECT_EQ(log.compare(at + got.size(), 10, "127.0.0.1:"), 0) << log.substr(at, 80);
}

}  // namespace
