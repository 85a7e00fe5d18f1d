#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "dfedit/dfedit.h"
#include "e2e_support.h"
#include "platform/allegro_start.h"
#include "platform/net_socket.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// The dedicated server's whole run, start-up to shutdown, on a generated data
// set with an autoexec.cfg that quits.
class E2eHeadless : public testing::Test {
 protected:
  void SetUp() override
  {
    copy_test_data(dir.path());
    write_file("autoexec.cfg", "quit\n");
  }

  TEMP_DIR dir;
};

TEST_F(E2eHeadless, QuitAtStartUpShutsDownInOrderAndWritesTheConfiguration)
{
  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  std::string missing;
  EXPECT_TRUE(in_order(read_file("vrn2.log"),
                       {"--- system init started ---\n", "--- system init complete ---\n",
                        "--- game init started ---\n", "executing 'default.cfg'...\n",
                        "unable to execute <config.cfg>: no such file\n", "executing 'autoexec.cfg'...\n",
                        "--- game init complete ---\n", "--- game shutdown started ---\n",
                        "--- game shutdown complete ---\n", "--- system shutdown complete ---\n"},
                       &missing))
      << "missing or out of order: " << missing;
  EXPECT_EQ(read_file("config.cfg"), golden_config());
  EXPECT_FALSE(file_exists("config.cfg.tmp"));
}

TEST_F(E2eHeadless, TheObjectSystemListsEveryBuiltInClass)
{
  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  const char* source = std::getenv("VRN2_SOURCE_DIR");
  const std::string golden = read_file(std::string(source ? source : ".") + "/tests/object/golden/classes.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(read_file("scripts/objects/classes.txt"), golden);
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

TEST_F(E2eHeadless, ConfigurationOffEveryDefaultIsWrittenBackUnchanged)
{
  const std::string config =
      "d_showfps false\r\n"
      "d_fullscreen true\r\n"
      "s_sfxvol 100\r\n"
      "s_musicvol 0\r\n"
      "e_scrollspeed 64\r\n"
      "name Big  Player\r\n"
      "map other map.vrm\r\n"
      "target 127.0.0.1:14300 \r\n"
      "sv_maxplayers 16\r\n"
      "sv_maxrate 5000\r\n"
      "sv_port 14300\r\n"
      "sv_advertise true\r\n"
      "sv_name My VRN2 Server\r\n"
      "g_debug true\r\n"
      "g_showcoll true\r\n"
      "n_debug true\r\n"
      "n_traffic true\r\n"
      "n_speed 2\r\n"
      "o_debug true\r\n";
  write_file("config.cfg", config);
  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  // The default bindings follow the variables, as every save writes them.
  const std::string golden = golden_config();
  const std::string last_variable = "o_debug false\r\n";
  EXPECT_EQ(read_file("config.cfg"), config + golden.substr(golden.find(last_variable) + last_variable.size()));
}

// Values out of their settings' ranges, in config.cfg and in autoexec.cfg,
// keep the defaults with a warning each, and the configuration is written
// back as the defaults write it.
TEST_F(E2eHeadless, SettingsOutOfRangeKeepTheirDefaults)
{
  write_file("config.cfg", "sv_maxplayers 99999\r\nsv_port 0\r\nn_speed 0\r\n");
  write_file("autoexec.cfg", "sv_maxplayers 200\nsv_port abc\nsv_port 65535\nn_speed 5\nsv_maxrate -1\nquit\n");
  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  std::string missing;
  EXPECT_TRUE(in_order(read_file("vrn2.log"),
                       {"executing 'config.cfg'...\n",
                        "! WARNING: sv_maxplayers: 99999 is out of range (1..16), kept 8\n",
                        "! WARNING: sv_port: 0 is out of range (1..65534), kept 14200\n",
                        "! WARNING: n_speed: 0 is out of range (1..4), kept 4\n", "executing 'autoexec.cfg'...\n",
                        "! WARNING: sv_maxplayers: 200 is out of range (1..16), kept 8\n",
                        "! WARNING: sv_port: abc is out of range (1..65534), kept 14200\n",
                        "! WARNING: sv_port: 65535 is out of range (1..65534), kept 14200\n",
                        "! WARNING: n_speed: 5 is out of range (1..4), kept 4\n",
                        "! WARNING: sv_maxrate: -1 is out of range (0 or 1024..4294967295), kept 0\n"},
                       &missing))
      << "missing or out of order: " << missing;
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

// A service manager sees the end of a process's output: a server that never
// listened ends with 1 and says why in the last line, its settings saved all
// the same.
TEST_F(E2eHeadless, ServerThatCantStartEndsWithOneAndTheReasonLast)
{
  // A port of this machine held by the test, so the server finds it taken.
  const int holder = net_udp_socket();
  NET_ADDRESS taken = {0x7F000001, 0};
  ASSERT_GE(holder, 0);
  ASSERT_EQ(net_bind(holder, taken), 0);
  ASSERT_EQ(net_local_address(holder, &taken), 0);
  const std::string port = std::to_string(taken.port);
  struct CASE {
    std::string settings;
    std::string reason;
  };
  const CASE cases[] = {
      {"map nosuch.vrm\n", "dedicated server not started: level <nosuch.vrm> not loaded"},
      {"sv_port " + port + "\n",
       "dedicated server not started: unable to listen on UDP ports " + port + " and " +
           std::to_string(taken.port + 1)},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.settings);
    std::remove("config.cfg");
    write_file("autoexec.cfg", c.settings);
    EXPECT_EQ(run_program({"-q"}, true), 1) << read_file("stderr.txt");
    const std::string last = "! ERROR: " + c.reason + "\n";
    for (const std::string& text : {read_file("vrn2.log"), read_file("stderr.txt")}) {
      ASSERT_GE(text.size(), last.size());
      EXPECT_EQ(text.substr(text.size() - last.size()), last) << text.substr(text.size() - std::min<size_t>(text.size(), 400));
    }
    EXPECT_NE(read_file("config.cfg").find(c.settings.substr(0, c.settings.size() - 1) + "\r\n"), std::string::npos);
  }
  net_close(holder);
}

// Data and configuration that can't be used end the start with 1 and the
// reason as the last line, after the shutdown's own lines; a data folder
// that isn't there is that one line, not a failure per file.
TEST_F(E2eHeadless, FailedStartNamesTheReasonLast)
{
  struct CASE {
    std::string what;
    std::function<void()> spoil;
    std::string reason;
  };
  const CASE cases[] = {
      {"no main datafile", [] { std::remove("gfx/main.vrn"); }, "main_init: unable to load './/gfx/main.vrn'"},
      {"empty main datafile", [] { write_file("gfx/main.vrn", ""); }, "main_init: unable to load './/gfx/main.vrn'"},
      {"garbage HUD datafile", [] { write_file("gfx/hud_data.vrn", std::string(3000, 'x')); },
       "HUD_DATA: unable to open <.//gfx/hud_data.vrn>"},
      {"no fog datafile", [] { std::remove("gfx/spacefog.vrn"); },
       "BRS_BACKGROUND: init(): unable to open './/gfx/spacefog.vrn'"},
      {"no gfx folder", [] { std::filesystem::remove_all("gfx"); }, "CONSOLE: unable to open './/gfx/console.vrn'"},
      {"data folder not there", [] { write_file("vrn2.cfg", "[DATA]\nPATH = ./nosuch\n"); },
       "CRITICAL ERROR: data directory './nosuch' is not a folder (section DATA, key PATH of 'vrn2.cfg')"},
      {"data folder a file", [] { write_file("vrn2.cfg", "[DATA]\nPATH = default.cfg\n"); },
       "CRITICAL ERROR: data directory 'default.cfg' is not a folder (section DATA, key PATH of 'vrn2.cfg')"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TEMP_DIR run;  // the working directory until the case ends
    copy_test_data(run.path());
    // The session's own data fails once the server starts it.
    c.spoil();
    EXPECT_EQ(run_program({"-q"}, true), 1);
    const std::string last = "! ERROR: " + c.reason + "\n";
    for (const std::string& text : {read_file("vrn2.log"), read_file("stderr.txt")}) {
      ASSERT_GE(text.size(), last.size()) << text;
      EXPECT_EQ(text.substr(text.size() - last.size()), last)
          << text.substr(text.size() - std::min<size_t>(text.size(), 600));
      // Said when it happened as well, and no other error comes with it.
      std::istringstream lines(text);
      int errors = 0;
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("! ERROR: ", 0) == 0) {
          EXPECT_EQ(line + "\n", last);
          errors++;
        }
      EXPECT_EQ(errors, 2);
    }
    EXPECT_FALSE(file_exists("config.cfg"));
  }
}

TEST_F(E2eHeadless, OverlongDataDirectoryFailsTheLoadWithoutOverflow)
{
  // 250 characters of "./" pairs still name the working directory, but with
  // "/gfx/main.vrn" the path no longer fits.
  std::string path;
  while (path.size() < 250)
    path += "./";
  write_file("vrn2.cfg", "[DATA]\nPATH = " + path + "\n");
  ASSERT_EQ(run_program({"-q"}, true), 1);
  EXPECT_NE(read_file("stderr.txt").find("main_init: unable to load '"), std::string::npos);
}

TEST_F(E2eHeadless, MainFontThatIsNoFontKeepsTheDefault)
{
  ASSERT_EQ(platform_start_allegro(true), 0);
  set_color_depth(32);
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "MAINFONT", DAT_BITMAP, create_bitmap(8, 8), 0);
  dat = dfedit_insert_object(dat, nullptr, "LOADING", DAT_BITMAP, create_bitmap(8, 8), 0);
  ASSERT_NE(dfedit_save_datafile(dat, "gfx/main.vrn", 1, 2, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);

  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  const std::string log = read_file("vrn2.log");
  size_t error = log.find("! ERROR: main_init: 'MAINFONT'");
  EXPECT_NE(error, std::string::npos) << log;
  EXPECT_LT(error, log.find("--- game init complete ---"));
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

TEST_F(E2eHeadless, UnwritableTemporaryConfigurationKeepsTheOldOne)
{
  const std::string old_config = "sv_port 14300\r\n";
  write_file("config.cfg", old_config);
  ASSERT_EQ(mkdir("config.cfg.tmp", 0700), 0);
  ASSERT_EQ(run_program({"-q"}, true), 0) << read_file("stderr.txt");
  EXPECT_EQ(read_file("config.cfg"), old_config);
}
