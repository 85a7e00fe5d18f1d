/*
 * Tests main_loop by handing it recording hooks. Each hook appends a line to calls. The menu hook
 * replays a scripted list of choices and then 7, and the session hook can raise quit_flag or hand
 * back a chosen result. reset clears this shared state before each script, and TearDown clears the
 * two globals the loop reads, so quit or quick start never carries over into the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_module.h"
#include "base/system.h"
#include "game/game.h"
#include "game/game_settings.h"

namespace {

// Every call the loop makes, in order, as text; the menu hands out scripted
// choices and then 7, so every run ends.
std::vector<std::string> calls;
std::vector<int32_t> choices;
size_t next_choice = 0;
int32_t quit_in_session = 0;  // the session mode that sets quit_flag, 0 none
SESSION_RESULT session_result = SESSION_RAN;  // what every session hands back

// Once the script runs out, 7 is chosen, which the first test shows ends the loop, so every run
// terminates.
void record_menu(int32_t* choice)
{
  *choice = next_choice < choices.size() ? choices[next_choice++] : 7;
  calls.push_back("menu -> " + std::to_string(*choice));
}

void record_editor() { calls.push_back("editor"); }

SESSION_RESULT record_session(int32_t mode, int32_t flag, GAME_SETTINGS* settings)
{
  // Records the session mode and flag, and notes any settings other than the global game_settings.
  calls.push_back("session " + std::to_string(mode) + " flag " + std::to_string(flag) +
                  (settings == &game_settings ? "" : " other settings"));
  // Sessions use modes 1 to 4, so the default of 0 never quits.
  if (mode == quit_in_session)
    quit_flag = 1;
  return session_result;
}

void record_music(const char* name) { calls.push_back(std::string("music ") + name); }

void record_video(int32_t w, int32_t h) { calls.push_back("video " + std::to_string(w) + "x" + std::to_string(h)); }

const MAIN_HOOKS recorders = {record_menu, record_editor, record_session, record_music, record_video};

class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override { reset({}); }
  void TearDown() override
  {
    quit_flag = 0;
    quick_start = 0;
  }

  void reset(std::vector<int32_t> script)
  {
    calls.clear();
    choices = std::move(script);
    next_choice = 0;
    quit_in_session = 0;
    session_result = SESSION_RAN;
    quit_flag = 0;
    quick_start = 0;
  }
};

using CALLS = std::vector<std::string>;

}  // namespace

TEST_F(MainLoopTest, MenuChoicesStartTheirPartsInOrder)
{
  // Traced: 3 just shows the menu again. 2 sets the video and then starts session mode 4. 6 opens
  // the editor. 13 and 15 start modes 3 and 2 with the music before the video. 99 is ignored. 7
  // ends the loop with quit_flag set. The menu music plays before every choice.
  reset({3, 2, 6, 13, 15, 99, 7});
  main_loop(recorders);
  EXPECT_EQ(calls, (CALLS{
                       "music menu.xm", "menu -> 3",
                       "music menu.xm", "menu -> 2", "video 800x600", "music drift2.xm", "session 4 flag 1",
                       "music menu.xm", "menu -> 6", "editor",
                       "music menu.xm", "menu -> 13", "music drift2.xm", "video 800x600", "session 3 flag 1",
                       "music menu.xm", "menu -> 15", "music drift2.xm", "video 800x600", "session 2 flag 1",
                       "music menu.xm", "menu -> 99",
                       "music menu.xm", "menu -> 7",
                   }));
  EXPECT_TRUE(quit_flag);
}

TEST_F(MainLoopTest, QuitDuringASessionEndsTheLoop)
{
  reset({15, 6});
  // Choice 15 starts mode 2, so the quit raised there ends the loop before choice 6 is ever read.
  quit_in_session = 2;
  main_loop(recorders);
  EXPECT_EQ(calls, (CALLS{"music menu.xm", "menu -> 15", "music drift2.xm", "video 800x600", "session 2 flag 1"}));
}

TEST_F(MainLoopTest, QuickStartRunsOneDedicatedSessionUnlessQuitting)
{
  // With quick_start, the menu and its music are skipped: one session in mode 1 runs, and the loop
  // returns 0.
  quick_start = 1;
  EXPECT_EQ(main_loop(recorders), 0);
  EXPECT_EQ(calls, CALLS{"session 1 flag 1"});

  // A "quit" in the command files comes first.
  reset({});
  quick_start = 1;
  quit_flag = 1;
  EXPECT_EQ(main_loop(recorders), 0);
  EXPECT_EQ(calls, CALLS{});
}

// The exit code tells a service manager whether the server ran.
TEST_F(MainLoopTest, DedicatedServerThatCantStartEndsWithOne)
{
  // With quick start, both failure results end the program with 1.
  for (SESSION_RESULT result : {SESSION_NO_LEVEL, SESSION_NOT_STARTED}) {
    reset({});
    quick_start = 1;
    session_result = result;
    EXPECT_EQ(main_loop(recorders), 1) << result;
    EXPECT_EQ(calls, CALLS{"session 1 flag 1"});
  }
  // A windowed session that fails goes back to the menu.
  reset({13});
  session_result = SESSION_NOT_STARTED;
  EXPECT_EQ(main_loop(recorders), 0);
  EXPECT_EQ(calls, (CALLS{"music menu.xm", "menu -> 13", "music drift2.xm", "video 800x600", "session 3 flag 1",
                          "music menu.xm", "menu -> 7"}));
}

TEST_F(MainLoopTest, OnlyAnExactFirstArgumentIsQuickStart)
{
  struct ARGS {
    std::vector<const char*> argv;
    bool quick;
  };
  // Only an argv[1] that is exactly "-q" counts; arguments after it are ignored, and another case,
  // extra characters or a later position are refused.
  const ARGS cases[] = {
      {{"vrn2", "-q"}, true},
      {{"vrn2", "-q", "extra"}, true},
      {{"vrn2"}, false},
      {{"vrn2", "-Q"}, false},
      {{"vrn2", "x", "-q"}, false},
      {{"vrn2", "-qq"}, false},
      {{"vrn2", "q"}, false},
      {{"vrn2", ""}, false},
  };
  for (const ARGS& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.argv)
      argv.push_back(const_cast<char*>(a));
    // Names the argument under test, so a failing case shows which one.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    EXPECT_EQ(is_quick_start(int(argv.size()), argv.data()), c.quick);
  }

  // Without it the menu shows.
  reset({});
  main_loop(recorders);
  EXPECT_EQ(calls, (CALLS{"music menu.xm", "menu -> 7"}));
}
