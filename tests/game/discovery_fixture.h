#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "link_test_tools.h"
#include "support/system_controls_fixture.h"

// The link layer on the fake timer with the loopback guard, and the
// program's log ("system.log" in the test's folder) and console, for the
// parts of the server that make it findable. What a test opens on the link
// layer it closes within its body, before the layer stops.
class DISCOVERY_TEST : public LINK_FIXTURE {
 protected:
  void SetUp() override
  {
    setenv("VRN2_NET_LOOPBACK_ONLY", "1", 1);
    LINK_FIXTURE::SetUp();
    logging_enabled = 1;
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
  }
  void TearDown() override
  {
    delete_test_controls();
    LINK_FIXTURE::TearDown();
  }

  static std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& text)
  {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos)
        out.push_back(line);
    return out;
  }
  std::vector<std::string> log_lines(const std::string& text) const { return matching(read_lines("system.log"), text); }
  std::vector<std::string> console_lines(const std::string& text) const
  {
    std::vector<std::string> all;
    for (int i = 0; i < console->get_line_count(); i++)
      all.push_back(console->get_line(i));
    return matching(all, text);
  }
};
