#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_module.h"
#include "base/console.h"
#include "base/event.h"
#include "base/input_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/game_settings.h"
#include "support/input_fake.h"
#include "support/system_controls_fixture.h"
#include "support/temp_dir.h"

namespace {

using LINES = std::vector<std::string>;

void quiet(const char*) {}

// The configuration as the program writes it at shutdown and reads it at the
// next start: the game's own settings, a console and key bindings, logging on
// as in the program, so that log lines show on the console.
class StartUpFilesTest : public testing::Test {
 protected:
  void SetUp() override
  {
    logging_enabled = 1;
    testing::internal::CaptureStderr();
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    event_control = new EVENT_CONTROL;
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
    input = new INPUT_CONTROL(fake);
    input_control = input;
    input->init();
    kept = game_settings;
    register_session_settings();
    console->add_command("message", quiet, true);
    console->add_command("say", quiet, true);
  }
  void TearDown() override
  {
    input_control = nullptr;
    delete input;
    delete_test_controls();
    game_settings = kept;
    testing::internal::GetCapturedStderr();
  }

  LINES lines_from(int index) const
  {
    LINES out;
    for (int i = index; i < console->get_line_count(); ++i)
      out.push_back(console->get_line(i));
    return out;
  }

  TEMP_DIR dir;
  FAKE_INPUT fake;
  INPUT_CONTROL* input = nullptr;
  GAME_SETTINGS kept;
};

}  // namespace

// The console names each file as it comes, missing ones too, and exec's
// log line beside it says that it runs or why it doesn't; what the
// configuration holds goes back in without a word: an empty target among it,
// and the bindings after the variables.
TEST_F(StartUpFilesTest, ConfigurationWrittenAndReadBackPrintsNothingStray)
{
  console->execute("bind T message");
  console->execute("sv_name Far  Away ");
  ASSERT_STREQ(game_settings.target, "");
  write_configuration();
  ASSERT_NE(read_file("config.cfg").find("\r\ntarget \r\n"), std::string::npos) << read_file("config.cfg");

  console->execute("target 127.0.0.1");
  console->execute("sv_name other");
  console->execute("bind T say");
  write_file("autoexec.cfg", "sv_port 14300\n");
  const int before = console->get_line_count();
  run_start_up_files();
  EXPECT_EQ(lines_from(before), (LINES{"executing 'default.cfg' ...", "unable to execute <default.cfg>: no such file",
                                       "executing 'config.cfg' ...", "executing 'config.cfg'...",
                                       "INPUT_CONTROL: key <T> bound to <message >", "executing 'autoexec.cfg' ...",
                                       "executing 'autoexec.cfg'..."}));
  EXPECT_STREQ(game_settings.target, "");
  EXPECT_STREQ(game_settings.server_name, "Far  Away ");
  EXPECT_EQ(game_settings.game_port, 14300u);
}
