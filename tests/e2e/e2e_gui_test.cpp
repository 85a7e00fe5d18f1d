#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "app/main_module.h"
#include "base/system.h"
#include "e2e_support.h"
#include "game/level.h"
#include "session_harness.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

// The program's real window, clicked and typed through by xdotool, with
// screenshots of what it shows kept under $VRN2_BUILD_DIR/e2e-shots.

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using CLOCK = std::chrono::steady_clock;

// The title's picture, down to above the first widget of any form.
constexpr RECT title_rect{144, 15, 512, 119};

bool all_black(const SHOT& shot, const RECT& r)
{
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = &shot.rgb[(size_t(y) * WIDTH + size_t(x)) * 3];
      if (p[0] || p[1] || p[2])
        return false;
    }
  return true;
}

class E2eGui : public testing::Test {
 protected:
  void SetUp() override
  {
    copy_test_data(dir.path());
    shots = shots_folder();
  }
  void TearDown() override
  {
    // Never leave the program behind, whatever failed.
    if (pid > 0)
      wait_for_exit(pid, 0);
    if (server > 0)
      wait_all({server}, 0);
  }

  // Starts the program and finds its window with the keyboard's focus.
  bool start(const std::vector<std::string>& args)
  {
    pid = start_program(args, false);
    if (pid <= 0 || !wait_for_log(pid, "--- game init complete ---", LIMIT_S)) {
      ADD_FAILURE() << "no start-up\n" << read_file("stderr.txt");
      return false;
    }
    window = find_visible_window("VRN 2", LIMIT_S);
    if (window.empty() || !focus_window(window, LIMIT_S)) {
      ADD_FAILURE() << "no window, or it won't take the focus: '" << window << "'";
      return false;
    }
    return true;
  }

  // A click as a player makes it: the pointer goes there and rests for two
  // ticks, so the GUI sees it arrive before the button goes down.
  void click(int x, int y)
  {
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    pause_ms(40);
    xdotool("click 1");
  }

  // Waits until a form is up and faded in: amber captions inside each of its
  // buttons, as many as on the shot before (the fade has stopped), and none
  // in the title's rectangle above them (the captions are the only warm
  // colour on screen; the console's notice of an error at start-up, which
  // shows there for five seconds, has gone). The last shot is kept as
  // <name>.png.
  void expect_form(const std::string& name, const std::vector<RECT>& buttons)
  {
    SCOPED_TRACE(name);
    const std::string file = shots + "/" + name + ".png";
    const CLOCK::time_point deadline = CLOCK::now() + std::chrono::seconds(LIMIT_S);
    int previous = -1;
    std::string seen;
    while (CLOCK::now() < deadline) {
      SHOT shot;
      // The window gone: say whether its program ended, and how.
      ASSERT_TRUE(take_shot(window, file, &shot))
          << (program_ended() ? "the program has ended: " + read_file("stderr.txt")
                              : "the program runs, but not window " + window);
      int total = 0;
      bool all = true;
      seen = "captions";
      for (const RECT& r : buttons) {
        const int n = amber_pixels(shot, r);
        all = all && n >= 8;
        total += n;
        seen += " " + std::to_string(n);
      }
      const int title = amber_pixels(shot, title_rect);
      seen += ", title " + std::to_string(title);
      if (all && total == previous && title == 0)
        return;
      previous = all ? total : -1;
      pause_ms(100);
    }
    FAIL() << "no form with amber in each button and none in the title: " << seen << "; see " << file;
  }

  int log_count(const std::string& text) const
  {
    const std::string log = read_file("vrn2.log");
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++n;
    return n;
  }

  // Until done() or the time runs out. Once the program has ended nothing
  // it shows or logs changes any more: one last look, then no more waiting.
  bool wait_until(const std::function<bool()>& done, int seconds)
  {
    const CLOCK::time_point deadline = CLOCK::now() + std::chrono::seconds(seconds);
    while (CLOCK::now() < deadline) {
      const bool ended = program_ended();
      if (done())
        return true;
      if (ended)
        return false;
      pause_ms(50);
    }
    return false;
  }

  // Whether the program has ended; it is left to be waited for.
  bool program_ended() const
  {
    siginfo_t info = {};
    return pid > 0 && waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }

  // Escape held ends a session: true once the menu is back (its GUI data
  // loaded once more).
  bool escape_to_menu()
  {
    const int menus = log_count(MENU_LOADED);
    xdotool("keydown Escape");
    const bool back = wait_until([&] { return log_count(MENU_LOADED) > menus; }, LIMIT_S);
    xdotool("keyup Escape");
    return back;
  }

  static constexpr const char* MENU_LOADED = "ZEPHGUI_CONTROL: gfx data loaded from";

  // Quit from the main form: the program ends with code 0.
  void quit_from_main()
  {
    xdotool("key q");
    int code = -1;
    // One still running is ended by TearDown: its window left on the display
    // would be the next test's.
    ASSERT_TRUE(wait_for_end(pid, LIMIT_S * 1000, &code)) << "still running long after Quit";
    pid = 0;
    EXPECT_EQ(code, 0) << read_file("stderr.txt");
  }

  // The program ends by itself with code 0, its shutdown logged in order and
  // its settings written whole.
  void expect_orderly_end(const std::string& after)
  {
    int code = -1;
    // One still running is ended by TearDown.
    ASSERT_TRUE(wait_for_end(pid, LIMIT_S * 1000, &code)) << "still running long after " << after;
    pid = 0;
    EXPECT_EQ(code, 0) << read_file("stderr.txt");
    std::string missing;
    EXPECT_TRUE(shut_down_in_order(&missing)) << "missing or out of order: " << missing;
    EXPECT_FALSE(file_exists("config.cfg.tmp"));
  }

  TEMP_DIR dir;
  std::string shots;
  pid_t pid = 0;
  pid_t server = 0;  // a dedicated server beside the program, when a test starts one
  std::string window;
};

const std::vector<RECT> setup_form = {button(420, 500), button(220, 500)};
const std::vector<RECT> multiplayer_form = {button(320, 235), button(320, 285), button(320, 335), button(320, 410)};
const std::vector<RECT> join_form = {button(320, 460), button(220, 500), button(420, 500)};
const std::vector<RECT> host_form = {button(220, 500), button(420, 500)};

// From the main form to a hosted game and back, as a new player does it: the
// name is asked for first, the join form looked at, the game started on the
// port of the configuration.
TEST_F(E2eGui, MenuToAHostedGameAndBack)
{
  // The program binds it only when Start is clicked, but no other test runs
  // beside this one.
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  write_file("config.cfg", "sv_port " + std::to_string(port) + "\nsv_advertise 0\n");
  ASSERT_TRUE(start({}));

  expect_form("1-main", main_form);
  click(530, 209);  // Multiplayer
  expect_form("2-setup", setup_form);
  xdotool("key Next");
  xdotool("type --delay 30 Pilot");
  xdotool("key Return");
  expect_form("3-multiplayer", multiplayer_form);
  click(400, 300);  // Join Game
  expect_form("4-join", join_form);
  xdotool("key Escape");
  expect_form("3-multiplayer-again", multiplayer_form);
  click(400, 250);  // Start Game
  expect_form("5-host", host_form);
  click(500, 515);  // Start

  std::string missing;
  ASSERT_TRUE(wait_until([&] { return in_order(read_file("vrn2.log"), {"server: Pilot <", "> connected"}, &missing); },
                         LIMIT_S))
      << "no hosted game: '" << missing << "' missing\n" << read_file("vrn2.log");
  // The game's picture once it shows below the console; only to look at.
  wait_until([&] { return read_file("vrn2.log").find("client: gametime sync") != std::string::npos; }, 20);
  wait_until(
      [&] {
        SHOT game;
        return take_shot(window, shots + "/6-game.png", &game) && !all_black(game, RECT{0, 400, WIDTH, 200});
      },
      10);

  // Escape held ends the session; the menu comes back.
  ASSERT_TRUE(escape_to_menu()) << read_file("vrn2.log");
  expect_form("7-main-again", main_form);

  quit_from_main();
  std::vector<std::string> config;
  for (std::string line : read_lines("config.cfg")) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    config.push_back(line);
  }
  EXPECT_THAT(config, testing::Contains("name Pilot"));
  EXPECT_THAT(config, testing::Contains("sv_port " + std::to_string(port)));
  EXPECT_NE(read_file("vrn2.log").find("--- game shutdown complete ---"), std::string::npos);
}

// The browser asks the LAN at a fixed port, so the server must sit on the
// default ports, which belong to the whole machine: a test run in another
// build tree would take them too, and each program would find the other's
// server. Runs on one machine take turns through a lock file (released with
// the descriptor, even when the test dies).
class DEFAULT_PORTS_LOCK {
 public:
  // False after `seconds` of waiting for another run to finish with them.
  bool take(int seconds)
  {
    // Read-only: a lock file another user made is still ours to lock.
    fd = open("/tmp/vrn2-default-ports.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
      return false;
    const CLOCK::time_point deadline = CLOCK::now() + std::chrono::seconds(seconds);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (CLOCK::now() >= deadline)
        return false;
      pause_ms(100);
    }
    return true;
  }
  ~DEFAULT_PORTS_LOCK()
  {
    if (fd >= 0)
      close(fd);
  }

 private:
  int fd = -1;
};

// A dedicated server on the default port is found by Refresh in the join
// form, picked from the list and joined. No other test of this run goes
// beside this one, and other runs wait for the lock.
TEST_F(E2eGui, AServerFoundOnTheLanIsJoined)
{
  DEFAULT_PORTS_LOCK ports;
  ASSERT_TRUE(ports.take(120)) << "another run held the default ports for two minutes";
  const std::string server_dir = dir.file("server");
  ASSERT_EQ(mkdir(server_dir.c_str(), 0700), 0);
  copy_test_data(server_dir);
  write_file(server_dir + "/autoexec.cfg", "sv_port 14200\nsv_advertise 0\nsv_name Lanparty\n");
  SPAWN_OPTIONS options;
  options.directory = server_dir;
  options.stderr_file = "stderr.txt";
  options.headless = true;
  const char* build = std::getenv("VRN2_BUILD_DIR");
  server = spawn_process(std::string(build ? build : ".") + "/vrn2", {"-q"}, options);
  ASSERT_GT(server, 0);
  const std::string server_log = server_dir + "/vrn2.log";
  ASSERT_TRUE(wait_until([&] { return read_file(server_log).find("--- game init complete ---") != std::string::npos; },
                         LIMIT_S))
      << read_file(server_log);
  ASSERT_EQ(read_file(server_log).find("unable to create socket listening"), std::string::npos)
      << "ports 14200 and 14201 are taken by a program outside the tests";

  write_file("config.cfg", "name Pilot\nsv_advertise 0\n");
  ASSERT_TRUE(start({}));
  expect_form("1-main", main_form);
  click(530, 209);  // Multiplayer
  expect_form("2-multiplayer", multiplayer_form);
  click(400, 300);  // Join Game
  expect_form("3-join", join_form);
  xdotool("key F5");
  ASSERT_TRUE(wait_until([&] { return read_file("vrn2.log").find("...found 1 games") != std::string::npos; }, LIMIT_S))
      << read_file("vrn2.log") << "the server's log:\n" << read_file(server_log);
  // The row's name in the toolkit's caption colour, once the list is drawn.
  const RECT first_row{200, 253, 400, 15};
  int amber = 0;
  wait_until(
      [&] {
        SHOT shot;
        amber = take_shot(window, shots + "/4-found.png", &shot) ? amber_pixels(shot, first_row) : 0;
        return amber > 0;
      },
      LIMIT_S);
  EXPECT_GT(amber, 0) << "no name in the list's first row; see " << shots << "/4-found.png";

  click(300, 260);  // the row
  xdotool("key Return");
  std::string missing;
  ASSERT_TRUE(wait_until([&] { return in_order(read_file(server_log), {"server: Pilot <", "> connected"}, &missing); },
                         LIMIT_S))
      << "not joined: '" << missing << "' missing\n" << read_file(server_log) << read_file("vrn2.log");

  ASSERT_TRUE(escape_to_menu()) << read_file("vrn2.log");
  expect_form("5-main-again", main_form);
  quit_from_main();

  ASSERT_EQ(kill(server, SIGTERM), 0);
  EXPECT_EQ(wait_all({server}, LIMIT_S * 1000)[0], 0) << read_file(server_dir + "/stderr.txt");
  server = 0;
}

// Where the alert over the main form shows its first line.
constexpr RECT alert_heading{320, 250, 160, 16};

class E2eGuiJoin : public E2eGui {
 protected:
  void TearDown() override
  {
    E2eGui::TearDown();
    if (peer > 0)
      wait_all({peer}, 0);
  }

  // The refusal's alert over the main form once the menu has said why, and
  // gone again once Enter closed it; the shots are kept as <name>.png and
  // <name>-closed.png.
  void expect_refusal(const std::string& name, const std::string& reason)
  {
    SCOPED_TRACE(name);
    const std::string line = "menu: Unable to join the game: " + reason;
    ASSERT_TRUE(wait_until([&] { return log_count(line) > 0; }, LIMIT_S)) << read_file("vrn2.log");
    int amber = 0;
    EXPECT_TRUE(wait_until(
        [&] {
          SHOT shot;
          amber = take_shot(window, shots + "/" + name + ".png", &shot) ? amber_pixels(shot, alert_heading) : 0;
          return amber >= 30;
        },
        LIMIT_S))
        << amber << " amber pixels where the alert's first line should be; see " << shots;
    xdotool("key Return");
    EXPECT_TRUE(wait_until(
        [&] {
          SHOT shot;
          amber = take_shot(window, shots + "/" + name + "-closed.png", &shot) ? amber_pixels(shot, alert_heading)
                                                                               : 1000;
          return amber < 8;
        },
        LIMIT_S))
        << "the alert stays; see " << shots;
  }

  // From the main form to the multiplayer form.
  void to_multiplayer_form(const std::string& name)
  {
    expect_form(name + "-main", main_form);
    click(530, 209);  // Multiplayer
    expect_form(name + "-multiplayer", multiplayer_form);
  }

  // ... and on to the join form.
  void to_join_form(const std::string& name)
  {
    to_multiplayer_form(name);
    click(400, 300);  // Join Game
    expect_form(name + "-join", join_form);
  }

  // Types into the join form's password field, emptied first. The keys wait
  // until the click has taken the focus from the target field, whose text
  // then turns from the highlight colour to the plain one: keys that came in
  // the click's own tick would reach the target field too.
  void type_join_password(const std::string& password)
  {
    const RECT target_text{204, 202, 396, 14};
    click(690, 209);
    int highlighted = 0;
    ASSERT_TRUE(wait_until(
        [&] {
          SHOT shot;
          highlighted = take_shot(window, shots + "/focus.png", &shot) ? highlighted_pixels(shot, target_text) : -1;
          return highlighted == 0;
        },
        LIMIT_S))
        << "the target field keeps the focus; see " << shots << "/focus.png";
    xdotool("key Next");
    if (!password.empty())
      xdotool("type --delay 30 " + password);
  }

  pid_t peer = 0;  // the server joined, or its occupant
};

// A server that is full says so, and the player reads it in an alert over
// the main form once the menu is back.
TEST_F(E2eGuiJoin, AJoinRefusedAsFullSaysWhy)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  const std::string p = std::to_string(port);
  const std::string server_dir = program_folder(dir.file("server"), "sv_port " + p + "\nsv_maxplayers 1\nsv_advertise 0\n");
  ASSERT_FALSE(server_dir.empty());
  const char* build = std::getenv("VRN2_BUILD_DIR");
  server = spawn_headless(std::string(build ? build : ".") + "/vrn2", server_dir, {"-q"});
  ASSERT_GT(server, 0);
  const std::string occupant_dir = program_folder(dir.file("occupant"), "name occupant\ntarget 127.0.0.1:" + p + "\n");
  ASSERT_FALSE(occupant_dir.empty());
  peer = spawn_headless(sibling_program("vrn2-node"), occupant_dir, {"--mode", "join", "--ticks", "30000"});
  ASSERT_GT(peer, 0);
  const std::string server_log = server_dir + "/vrn2.log";
  ASSERT_TRUE(wait_until([&] { return read_file(server_log).find("server: occupant <0> connected") != std::string::npos; },
                         LIMIT_S))
      << "the server's log:\n" << read_file(server_log) << "the occupant's:\n" << read_file(occupant_dir + "/vrn2.log");

  write_file("config.cfg", "name Pilot\nsv_advertise 0\ntarget 127.0.0.1:" + p + "\n");
  ASSERT_TRUE(start({}));
  to_join_form("1");
  xdotool("key Return");  // Connect
  expect_refusal("2-full", "server full");
  EXPECT_NE(read_file(server_log).find("refused connection ( server full )"), std::string::npos);
  expect_form("3-main-again", main_form);
  quit_from_main();
}

// The join form's password reaches the server joined, and only it: a host's
// password typed earlier in the run stays at home, a wrong one is refused
// with the reason shown, the right one lets the player in.
TEST_F(E2eGuiJoin, PasswordsReachOnlyTheServerTheyAreFor)
{
  const int host_port = pick_port_pair();
  ASSERT_GT(host_port, 0);
  const std::string p = std::to_string(host_port);
  const std::string keeper_dir =
      program_folder(dir.file("keeper"), "sv_port " + p + "\nmap duel.vrm\nname keeper\nsv_advertise 0\n");
  ASSERT_FALSE(keeper_dir.empty());
  peer = spawn_headless(sibling_program("vrn2-node"), keeper_dir,
                    {"--mode", "host", "--password", "joinpw", "--ticks", "30000"});
  ASSERT_GT(peer, 0);
  const std::string keeper_log = keeper_dir + "/vrn2.log";
  auto keeper_says = [&](const std::string& text) {
    return wait_until([&] { return read_file(keeper_log).find(text) != std::string::npos; }, LIMIT_S);
  };
  ASSERT_TRUE(keeper_says("server: keeper <0> connected")) << read_file(keeper_log);

  // The program hosts a game of its own first, with a password, on ports
  // the keeper's server doesn't hold.
  const int own_port = pick_port_pair();
  ASSERT_GT(own_port, 0);
  write_file("config.cfg", "name Pilot\nsv_advertise 0\nsv_port " + std::to_string(own_port) +
                               "\ntarget 127.0.0.1:" + p + "\n");
  ASSERT_TRUE(start({}));
  to_multiplayer_form("1");
  click(400, 250);  // Start Game
  expect_form("3-host", host_form);
  click(200, 279);  // the password field
  xdotool("type --delay 30 hostpw");
  xdotool("key Return");  // Start
  ASSERT_TRUE(wait_until([&] { return log_count("server: Pilot <0> connected") > 0; }, LIMIT_S)) << read_file("vrn2.log");
  ASSERT_TRUE(escape_to_menu()) << read_file("vrn2.log");

  // No password given: the server joined hears none.
  to_join_form("4");
  xdotool("key Return");
  EXPECT_TRUE(keeper_says("connection refused for Pilot <1>, password required")) << read_file(keeper_log);
  expect_refusal("5-none", "password required");

  to_join_form("6");
  type_join_password("nope");
  xdotool("key Return");
  EXPECT_TRUE(keeper_says("connection refused for Pilot <1>, wrong password")) << read_file(keeper_log);
  expect_refusal("7-wrong", "wrong password");

  to_join_form("8");
  type_join_password("joinpw");
  xdotool("key Return");
  EXPECT_TRUE(keeper_says("server: Pilot <1> connected")) << read_file(keeper_log);
  ASSERT_TRUE(wait_until([&] { return in_order(read_file("vrn2.log"), {"wrong password", "client: gametime sync"}, nullptr); },
                         LIMIT_S))
      << read_file("vrn2.log");
  ASSERT_TRUE(escape_to_menu()) << read_file("vrn2.log");
  expect_form("9-main-again", main_form);
  EXPECT_EQ(log_count("menu: "), 2) << "an alert after a game that ran";
  quit_from_main();
  const std::string config = read_file("config.cfg");
  for (const char* typed : {"hostpw", "nope", "joinpw"})
    EXPECT_EQ(config.find(typed), std::string::npos) << typed << " saved";
}

}  // namespace

namespace {

// Amber in every one of the rectangles.
bool amber_in_all(const SHOT& shot, const std::vector<RECT>& rects)
{
  for (const RECT& r : rects)
    if (amber_pixels(shot, r) < 8)
      return false;
  return true;
}

}  // namespace

// Into the editor from the main form and out again through its exit button,
// looking at the start screen, the File menu and the exit prompt on the way.
TEST_F(E2eGui, EditorOpensItsMenusAndLeavesWhenAsked)
{
  ASSERT_TRUE(start({}));
  expect_form("1-main", main_form);
  click(150, 347);  // Editor

  // The start screen's four lines about the view's middle (347, 325), and
  // the menu bar's panel at the top left.
  const std::vector<RECT> start_screen = {{297, 225, 100, 14}, {287, 241, 120, 14}, {317, 257, 60, 14},
                                          {297, 285, 100, 14}, {0, 0, 60, 18}};
  // Where the File menu's lower rows come, below the coordinates label.
  const RECT file_rows{20, 60, 90, 70};
  // The exit prompt's buttons, below the start screen's lines.
  const RECT prompt_buttons{345, 320, 110, 25};
  SHOT shot;
  ASSERT_TRUE(wait_until([&] { return take_shot(window, shots + "/2-editor.png", &shot) &&
                                      amber_in_all(shot, start_screen); },
                         LIMIT_S))
      << "no start screen, see " << shots;
  EXPECT_EQ(amber_pixels(shot, file_rows), 0);
  EXPECT_EQ(amber_pixels(shot, prompt_buttons), 0);

  click(20, 8);  // File
  EXPECT_TRUE(wait_until(
      [&] { return take_shot(window, shots + "/3-file.png", &shot) && amber_pixels(shot, file_rows) >= 20; }, LIMIT_S))
      << "no File menu, see " << shots;
  xdotool("mousemove --window " + window + " 400 400");
  pause_ms(40);
  xdotool("click 3");
  EXPECT_TRUE(wait_until(
      [&] { return take_shot(window, shots + "/4-closed.png", &shot) && amber_pixels(shot, file_rows) == 0; }, LIMIT_S))
      << "the File menu stays open, see " << shots;

  click(790, 10);  // the exit button
  ASSERT_TRUE(wait_until(
      [&] { return take_shot(window, shots + "/5-exit.png", &shot) && amber_pixels(shot, prompt_buttons) >= 20; }, LIMIT_S))
      << "no exit prompt, see " << shots;
  xdotool("key Return");
  const std::string menu_start = "gfx data loaded from './/gfx/menugui.vrn'";
  ASSERT_TRUE(wait_until([&] { return log_count(menu_start) >= 2; }, LIMIT_S)) << read_file("vrn2.log");
  expect_form("6-main-again", main_form);

  quit_from_main();
}

namespace {

// The mission editor's side of the window: a level made, painted and saved
// through its menus and dialogs, then read back as the game reads levels.
class E2eGuiEditor : public E2eGui {
 protected:
  // Shots until the rectangle holds text in the toolkit's colours (more
  // amber than a star shows) and, when given, `gone` holds none any more;
  // the last is kept as <name>.png.
  void wait_for_text(const std::string& name, const RECT& r, const RECT* gone = nullptr)
  {
    SCOPED_TRACE(name);
    const std::string file = shots + "/" + name + ".png";
    int seen = 0, left = 0;
    ASSERT_TRUE(wait_until(
        [&] {
          SHOT shot;
          if (!take_shot(window, file, &shot))
            return false;
          seen = amber_pixels(shot, r);
          left = gone ? amber_pixels(shot, *gone) : 0;
          return seen >= 30 && left < 8;
        },
        LIMIT_S))
        << (program_ended() ? "the program has ended; " : "") << seen << " amber pixels where text should be, "
        << left << " where none should; see " << file;
  }

  // Shots until the rectangle holds no text any more (a star or two may
  // show there).
  void wait_for_no_text(const std::string& name, const RECT& r)
  {
    SCOPED_TRACE(name);
    const std::string file = shots + "/" + name + ".png";
    int seen = 0;
    ASSERT_TRUE(wait_until(
        [&] {
          SHOT shot;
          seen = take_shot(window, file, &shot) ? amber_pixels(shot, r) : 1000;
          return seen < 8;
        },
        LIMIT_S))
        << (program_ended() ? "the program has ended; " : "") << seen << " amber pixels still there; see " << file;
  }

  void move(int x, int y)
  {
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
  }

  // CTRL held around the key as a hand holds it, until the text it brings
  // shows in the rectangle: the shift state goes with the key the tick that
  // reads it, however late that tick comes.
  void ctrl_key(const std::string& key, const std::string& name, const RECT& shows)
  {
    xdotool("keydown Control_L");
    xdotool("key " + key);
    wait_for_text(name, shows);
    xdotool("keyup Control_L");
  }

  // The level files in the test's folder and its maps folder, for a save
  // that went elsewhere.
  static std::string level_files()
  {
    std::string out;
    for (const char* folder : {".", "maps"})
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (folder[0] == 'm' || name.find("vrm") != std::string::npos || name.find("smoke") != std::string::npos)
          out += " '" + entry.path().string() + "'";
      }
    return out;
  }

  // The screen fields of the view at 800 by 600, scrolled to (0, 0): the
  // view starts at y 50.
  static RECT field_centre(int fx, int fy) { return RECT{fx * 32 + 8, 50 + fy * 32 + 8, 16, 16}; }

  static bool same(const SHOT& a, const SHOT& b, const RECT& r)
  {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t at = (size_t(y) * WIDTH + size_t(x)) * 3 + size_t(c);
          if (a.rgb[at] != b.rgb[at])
            return false;
        }
    return true;
  }
};

}  // namespace

TEST_F(E2eGuiEditor, ALevelMadePaintedAndSaved)
{
  ASSERT_TRUE(start({}));
  expect_form("1-main", main_form);
  click(150, 347);  // Editor
  ASSERT_TRUE(wait_for_log(pid, "editor.vrn", LIMIT_S));
  wait_for_text("2-start-screen", RECT{297, 216, 100, 18});  // "Varnstar II"

  // Menu rows are 14 pixels high from y 20; the coordinates label starts
  // at y 33.
  const RECT first_row_file{15, 20, 119, 10}, first_row_tools{133, 20, 135, 10};
  click(20, 9);  // File
  wait_for_text("3-file-menu", first_row_file);
  click(70, 27);  // New
  const RECT no_tiles_hint{250, 357, 200, 16};
  wait_for_text("4-new-level", no_tiles_hint);

  click(140, 9);  // Tools
  wait_for_text("5-tools-menu", first_row_tools);
  click(200, 27);  // Tileset Manager
  const RECT manager_title{340, 108, 120, 18};
  wait_for_text("6-tileset-manager", manager_title);
  click(420, 295);  // ">": the first file, metal.vrn
  wait_for_text("7-set-added", RECT{444, 172, 100, 16});
  click(300, 475);  // OK
  wait_for_no_text("8-tiles-loaded", manager_title);
  wait_for_no_text("8-tiles-loaded", no_tiles_hint);

  click(140, 9);
  wait_for_text("9-tools-menu", first_row_tools);
  click(200, 55);  // Add Map
  wait_for_text("10-add-map", RECT{360, 198, 80, 18});
  xdotool("type --delay 30 E2E1");
  xdotool("key Return");
  // The "Map ID" label and then the hint of a level without maps.
  wait_for_no_text("11-map-added", RECT{200, 218, 300, 16});

  // A stroke along field row 7, from column 3 to 12, a step at a time: the
  // program reads the pointer's position when a tick takes the mouse's
  // events, so moves that all came before one tick would be taken at the
  // last. Each step waits until the field under the pointer shows a tile.
  SHOT before, after;
  move(700, 580);
  ASSERT_TRUE(take_shot(window, shots + "/12-before-stroke.png", &before));
  auto tile_at = [&](int x) {
    return wait_until(
        [&] {
          return take_shot(window, shots + "/13-stroke.png", &after) && !same(before, after, field_centre(x / 32, 7));
        },
        LIMIT_S);
  };
  move(100, 300);
  xdotool("mousedown 1");
  for (int x = 100; x <= 400; x += 50) {
    move(x, 300);
    EXPECT_TRUE(tile_at(x)) << "no tile under the pointer at x " << x;
  }
  xdotool("mouseup 1");
  move(700, 580);
  std::string unchanged;
  ASSERT_TRUE(wait_until(
      [&] {
        if (!take_shot(window, shots + "/13-stroke.png", &after))
          return false;
        unchanged.clear();
        for (int fx = 4; fx <= 11; ++fx)
          if (same(before, after, field_centre(fx, 7)))
            unchanged += " " + std::to_string(fx);
        return unchanged.empty();
      },
      LIMIT_S))
      << "fields of row 7 that show no tile:" << unchanged;

  const RECT selector_title{340, 180, 120, 18};
  ctrl_key("s", "14-save-as", selector_title);
  xdotool("key BackSpace BackSpace BackSpace BackSpace BackSpace");
  xdotool("type --delay 30 smoke");
  xdotool("key Return");
  // The alert's middle line, centred, with the selector gone.
  wait_for_text("15-saved", RECT{320, 262, 160, 20}, &selector_title);
  EXPECT_TRUE(file_exists("maps/smoke.vrm")) << "the level files there:" << level_files();
  xdotool("key Return");
  wait_for_no_text("16-back", RECT{320, 262, 160, 20});

  ctrl_key("q", "17-exit-editor", RECT{350, 245, 100, 18});
  xdotool("key Return");  // "Exit Editor": Yes
  expect_form("18-main-again", main_form);
  quit_from_main();

  // The level as a game would read it, in this process.
  quick_start = 1;
  main_init();
  {
    LEVEL level;
    ASSERT_TRUE(level.load_level("smoke.vrm", true));
    BRISKEL* tiles = level.get_tileengine();
    ASSERT_EQ(tiles->get_map_count(), 1);
    char id[5] = {};
    tiles->get_map(0, 0)->get_id_chars(id);
    EXPECT_STREQ(id, "E2E1");
    int painted = 0;
    for (int fx = 0; fx < tiles->get_map(0, 0)->get_width(); ++fx) {
      BRS_FIELD* f = tiles->get_map(0, 0)->get_fieldm(fx, 7, false);
      painted += f && f->get_index() >= 0;
    }
    EXPECT_GE(painted, 8);
  }
  main_shutdown();
  quick_start = 0;
}

namespace {

// The window manager's close request (the close button of the window's
// frame) ends the program in the menu and in a game, as "quit" does: the
// shutdown in order, the settings written, code 0.
class E2eGuiClose : public E2eGui {
 protected:
  void close_window()
  {
    ASSERT_TRUE(send_close_request(window)) << "the window takes no close request";
    expect_orderly_end("the close request");
  }
};

}  // namespace

TEST_F(E2eGuiClose, InTheMenu)
{
  ASSERT_TRUE(start({}));
  expect_form("1-main", main_form);
  close_window();
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

TEST_F(E2eGuiClose, InAHostedGame)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  write_file("config.cfg", "sv_port " + std::to_string(port) + "\nsv_advertise 0\nname Pilot\n");
  ASSERT_TRUE(start({}));
  expect_form("1-main", main_form);
  click(530, 209);  // Multiplayer
  expect_form("2-multiplayer", multiplayer_form);
  click(400, 250);  // Start Game
  expect_form("3-host", host_form);
  click(500, 515);  // Start
  std::string missing;
  ASSERT_TRUE(wait_until(
      [&] {
        return in_order(read_file("vrn2.log"), {"server: Pilot <", "> connected", "client: gametime sync"}, &missing);
      },
      LIMIT_S))
      << "no hosted game: '" << missing << "' missing\n" << read_file("vrn2.log");
  close_window();
  const std::string config = read_file("config.cfg");
  EXPECT_NE(config.find("name Pilot\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("sv_port " + std::to_string(port) + "\r\n"), std::string::npos) << config;
}

namespace {

// In the editor the close request asks what the exit button asks, unsaved
// work first; the program ends only once it is answered "Yes".
class E2eGuiEditorClose : public E2eGuiEditor {
 protected:
  // Over a level, the alerts' text in places that tell them apart (inside
  // their frames, whose borders are amber too): a piece of the long first
  // line "Your work has not been saved" that "Exit Editor" doesn't reach,
  // the middle of a first line, and of a second line ("Your level has been
  // saved!"). Over the start screen, whose lines show through, only the
  // buttons tell that an alert is up.
  static constexpr RECT save_now{345, 248, 23, 12};
  static constexpr RECT first_line{372, 248, 56, 12};
  static constexpr RECT second_line{345, 264, 110, 16};
  static constexpr RECT buttons{345, 320, 110, 25};

  // From the main form into the editor, once its start screen shows: the
  // editor has taken the close button by then.
  void enter_editor()
  {
    expect_form("1-main", main_form);
    click(150, 347);  // Editor
    wait_for_text("2-start-screen", RECT{297, 216, 100, 18});  // "Varnstar II"
  }

  // File/Open of "maps/<name>" by CTRL+O, until its map shows.
  void open_level(const std::string& name)
  {
    SHOT start_screen;
    ASSERT_TRUE(take_shot(window, shots + "/3-before-open.png", &start_screen));
    const RECT selector_title{340, 180, 120, 18};
    ctrl_key("o", "3-open", selector_title);
    // The path field ends in the mask "*.vrm".
    xdotool("key BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdotool("type --delay 30 " + name);
    xdotool("key Return");
    wait_for_no_text("4-opened", selector_title);
    // A wall of the level's left border.
    const RECT wall = field_centre(0, 3);
    SHOT shot;
    ASSERT_TRUE(wait_until(
        [&] { return take_shot(window, shots + "/4-opened.png", &shot) && !same(start_screen, shot, wall); },
        LIMIT_S))
        << "no level in the view; see " << shots;
  }

  // Unsaved work: a stroke of the left button from field (fx - 1, fy) to
  // (fx, fy), which then shows a tile with the pointer gone. The tile
  // cursor follows the pointer and shows the same tile, so the stroke's end
  // is waited for while the button is down (with it down, the move that
  // brings the cursor paints first) and the field looked at once the
  // pointer has left the view.
  void paint(int fx, int fy)
  {
    move(700, 580);
    SHOT before, shot;
    ASSERT_TRUE(take_shot(window, shots + "/5-before-paint.png", &before));
    const RECT field = field_centre(fx, fy);
    move(fx * 32 - 16, 50 + fy * 32 + 16);
    pause_ms(40);
    xdotool("mousedown 1");
    move(fx * 32 + 16, 50 + fy * 32 + 16);
    const bool reached = wait_until(
        [&] { return take_shot(window, shots + "/5-paint.png", &shot) && !same(before, shot, field); }, LIMIT_S);
    xdotool("mouseup 1");
    ASSERT_TRUE(reached) << "the pointer never showed over the field; see " << shots;
    move(700, 580);
    ASSERT_TRUE(wait_until(
        [&] { return take_shot(window, shots + "/5-painted.png", &shot) && !same(before, shot, field); }, LIMIT_S))
        << "no tile painted; see " << shots;
  }

  // The window's close button over the test level with a tile painted at
  // (6, 7), until the editor asks "Save now?".
  void close_over_unsaved_paint()
  {
    ASSERT_TRUE(start({}));
    enter_editor();
    open_level("test.vrm");
    paint(6, 7);
    ASSERT_TRUE(send_close_request(window)) << "the window takes no close request";
    wait_for_text("6-save-now", save_now);
  }

  // Whether field (fx, fy) of the level file's first map shows a tile, read
  // as the game reads levels, in this process.
  static bool painted_in_file(const char* name, int fx, int fy)
  {
    quick_start = 1;
    main_init();
    bool painted = false;
    {
      LEVEL level;
      EXPECT_TRUE(level.load_level(name, true)) << name;
      BRS_MAP* map = level.get_tileengine()->get_map(0, 0);
      BRS_FIELD* f = map ? map->get_fieldm(fx, fy, false) : nullptr;
      painted = f && f->get_index() >= 0;
    }
    main_shutdown();
    quick_start = 0;
    return painted;
  }
};

}  // namespace

// Nothing to save: the request asks "Exit Editor" only, and "Yes" ends the
// program as quit does.
TEST_F(E2eGuiEditorClose, AsksBeforeEndingTheProgram)
{
  ASSERT_TRUE(start({}));
  enter_editor();
  ASSERT_TRUE(send_close_request(window)) << "the window takes no close request";
  wait_for_text("3-exit-editor", buttons);
  xdotool("key Return");  // Yes
  expect_orderly_end("Yes to \"Exit Editor\"");
  EXPECT_EQ(read_file("config.cfg"), golden_config());
}

// A level opened and painted: "Save now?" answered "Yes" writes the paint to
// its file before the program ends.
TEST_F(E2eGuiEditorClose, SavesTheWorkWhenAsked)
{
  const std::string level = read_file("maps/test.vrm");
  ASSERT_NO_FATAL_FAILURE(close_over_unsaved_paint());
  xdotool("key Return");  // Yes
  wait_for_text("7-saved", second_line, &save_now);
  xdotool("key Return");  // Ok
  wait_for_text("8-exit-editor", first_line, &second_line);
  xdotool("key Return");  // Yes
  expect_orderly_end("Yes to \"Exit Editor\"");
  ASSERT_TRUE(read_file("maps/test.vrm") != level) << "the level file was not written";
  EXPECT_TRUE(painted_in_file("test.vrm", 6, 7)) << "the paint is not in the level file";
}

// "No" to both questions keeps the editor running with the work; SIGTERM
// then ends the program at once, the log saying the work is lost.
TEST_F(E2eGuiEditorClose, NoKeepsEditingAndASignalStillEndsAtOnce)
{
  const std::string level = read_file("maps/test.vrm");
  ASSERT_NO_FATAL_FAILURE(close_over_unsaved_paint());
  xdotool("key Escape");  // No
  wait_for_text("7-exit-editor", first_line, &save_now);
  xdotool("key Escape");  // No
  wait_for_no_text("8-editing", first_line);
  int code = -1;
  ASSERT_FALSE(wait_for_end(pid, 0, &code)) << "the program ended with " << code;

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  expect_orderly_end("SIGTERM");
  std::string missing;
  EXPECT_TRUE(in_order(read_file("vrn2.log"), {"editor: left with unsaved changes to '", "test.vrm': they are lost"},
                       &missing))
      << "'" << missing << "' missing\n" << read_file("vrn2.log");
  EXPECT_EQ(read_file("maps/test.vrm"), level);
}
