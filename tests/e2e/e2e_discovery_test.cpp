#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "link_test_tools.h"
#include "master_stub.h"
#include "menu/browser.h"
#include "menu/menu_servers.h"
#include "platform/clock.h"
#include "session_harness.h"
#include "support/test_data.h"

// A dedicated server found the two ways a browser looks: through the master
// server it advertises itself to, played here by the stub on the real clock,
// and by a game-info request to its port + 1.

namespace {
const char* const ADVERTISED = "SERVER:game advertised to masterserver";

class E2eDiscovery : public LINK_FIXTURE {
 protected:
  void SetUp() override
  {
    LINK_FIXTURE::SetUp();
    link_set_timer_hook(nullptr);
  }
  void TearDown() override
  {
    if (server > 0)
      wait_all({server}, 0);
    LINK_FIXTURE::TearDown();
  }

  std::string server_log() const { return read_file(where + "/vrn2.log"); }

  // Polls the master every few milliseconds until done() holds; false when
  // the time runs out or the server ends first.
  bool serve_until(MASTER_STUB& master, const std::function<bool()>& done, int ms)
  {
    const uint32_t start = platform_ms();
    while (platform_ms() - start < uint32_t(ms)) {
      master.poll();
      if (done())
        return true;
      int code;
      if (wait_for_end(server, 0, &code)) {
        server = 0;
        return done();
      }
      platform_sleep_ms(5);
    }
    return false;
  }

  // Starts a dedicated server named "Findable" that advertises itself to the
  // master and waits until the master has its advertisement; *port_out is
  // its game port.
  void start_advertised_server(MASTER_STUB& master, int* port_out)
  {
    const char* build = std::getenv("VRN2_BUILD_DIR");
    int port = 0;
    // A port picked here may be taken before the server binds it: once more.
    for (int attempt = 0; attempt < 2; attempt++) {
      port = pick_port_pair();
      ASSERT_GT(port, 0);
      where = temp.file(attempt ? "server2" : "server");
      ASSERT_EQ(mkdir(where.c_str(), 0700), 0);
      copy_test_data(where);
      write_file(where + "/autoexec.cfg",
                 "sv_port " + std::to_string(port) + "\nsv_advertise 1\nsv_name Findable\nmap duel.vrm\n");
      write_file(where + "/vrn2.cfg", "[NET]\nMASTER = 127.0.0.1:" + std::to_string(master.port()) + "\n");
      SPAWN_OPTIONS options;
      options.directory = where;
      options.stderr_file = "stderr.txt";
      options.headless = true;
      server = spawn_process(std::string(build ? build : ".") + "/vrn2", {"-q"}, options);
      ASSERT_GT(server, 0);
      ASSERT_TRUE(serve_until(master, [&] { return server_log().find("--- game init complete ---") != std::string::npos; },
                              120000))
          << server_log();
      // The first round begins at the session's first tick; a server whose
      // port was taken ends instead.
      const bool advertised = serve_until(
          master, [&] { return !master.adverts().empty() && server_log().find(ADVERTISED) != std::string::npos; },
          120000);
      if (advertised)
        break;
      const bool taken = server_log().find("unable to create socket listening") != std::string::npos;
      if (server > 0)
        wait_all({server}, 0);
      server = 0;
      ASSERT_TRUE(taken && attempt == 0) << "never advertised\n" << server_log();
    }
    *port_out = port;
  }

  // SIGTERM to the server; its exit code.
  int stop_server()
  {
    EXPECT_EQ(kill(server, SIGTERM), 0);
    const int code = wait_all({server}, 60000)[0];
    server = 0;
    return code;
  }

  pid_t server = 0;
  std::string where;
};

TEST_F(E2eDiscovery, ADedicatedServerAdvertisesItselfAndAnswersBrowsers)
{
  MASTER_STUB master;
  ASSERT_TRUE(master.ok());
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(start_advertised_server(master, &port));
  ASSERT_EQ(master.adverts().size(), 1u);
  EXPECT_EQ(master.adverts()[0].host, "127.0.0.1");
  EXPECT_EQ(master.adverts()[0].port, port);

  RAW_SOCKET browser;
  ASSERT_TRUE(browser.ok);
  browser.send(port + 1, {0x17});
  for (int i = 0; i < 4; i++) {
    // The four copies leave together, once the server's next tick reads the
    // request: the first may keep a busy machine's server a while.
    std::vector<uint8_t> reply = browser.receive(nullptr, i == 0 ? 120000 : 2000);
    ASSERT_EQ(reply.size(), 77u) << "reply " << i;
    EXPECT_EQ(reply[0], 0x20);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data()) + 1, "Findable");
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data()) + 33, "duel.vrm");
  }

  EXPECT_EQ(stop_server(), 0) << read_file(where + "/stderr.txt");
}

// The browser's search finds it both ways as one row under its name: the
// master's list, then the local network with the server's info port as the
// LAN port. The server answers a host once a second; the first search ends
// 2 s after its last request, so the second is answered. The browser's clock
// moves a millisecond a pump, never ahead of the real one: on a busy machine
// its waits for the server stretch with the machine's pace instead of running
// out before the server had its turn.
TEST_F(E2eDiscovery, TheBrowserFindsAnAdvertisedServerThroughTheMasterAndOnTheLan)
{
  MASTER_STUB master;
  ASSERT_TRUE(master.ok());
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(start_advertised_server(master, &port));
  master.set_list({{{127, 0, 0, 1}, master.adverts()[0].port}});

  LIST<SERVER_ENTRY> list;
  uint32_t browser_ms = 0;
  auto clock = [&] { return browser_ms; };
  auto pump = [&] {
    master.poll();
    platform_sleep_ms(1);
    browser_ms++;
  };
  auto rows = [&] {
    std::vector<std::string> out;
    for (LIST_NODE<SERVER_ENTRY>* n = list.first(); n; n = n->next)
      out.push_back(std::string(n->get_data()->text) + "|" + n->get_data()->info.server_name);
    return out;
  };
  const std::vector<std::string> expected = {"127.0.0.1:" + std::to_string(port) + "|Findable"};
  const std::string address = "127.0.0.1:" + std::to_string(master.port());
  EXPECT_TRUE(browser_search(false, true, address.c_str(), port + 1, clock, pump, list));
  EXPECT_EQ(rows(), expected);
  EXPECT_TRUE(browser_search(true, false, address.c_str(), port + 1, clock, pump, list));
  EXPECT_EQ(rows(), expected);
  browser_clear(list);

  EXPECT_EQ(stop_server(), 0) << read_file(where + "/stderr.txt");
}
}  // namespace
