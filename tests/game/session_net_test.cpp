#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/gfx_recorder.h"
#include "base/input_control.h"
#include "base/system.h"
#include "game/client.h"
#include "game/game.h"
#include "netlink/link.h"
#include "platform/net_socket.h"
#include "raw_peer.h"
#include "session_fixture.h"
#include "support/input_fake.h"

// The host's connection phase as run_session runs it, on the program's own
// clock: the server on the network and in-process, and its own client.

namespace {

class HostSession : public SESSION_TEST {
 protected:
  void SetUp() override
  {
    SESSION_TEST::SetUp();
    use_program_clock();
    settings = game_settings;
    set_text(settings.level_file, "duel.vrm");
    set_text(settings.player_name, "host");
  }

  void TearDown() override
  {
    game.reset();
    SESSION_TEST::TearDown();
  }

  GAME_SETTINGS settings;
  std::unique_ptr<GAME> game;
};

TEST_F(HostSession, PasswordOfTheHostLetsItsOwnClientIn)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  settings.game_port = uint32_t(port);
  set_text(settings.password, "secret");
  game = std::make_unique<GAME>(SESSION_HOST, 1, &settings);
  ASSERT_TRUE(game->init());
  ASSERT_TRUE(game->start()) << "port " << port;
  EXPECT_TRUE(game->get_client()->is_connected());
  EXPECT_EQ(game->get_server_info().password_required, 1);
  EXPECT_TRUE(console_has("connection established."));
}

TEST_F(HostSession, TakenPortFailsTheStartAtOnce)
{
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  const int holder = net_udp_socket();
  ASSERT_GE(holder, 0);
  ASSERT_EQ(net_bind(holder, NET_ADDRESS{0, uint16_t(port)}), 0);
  settings.game_port = uint32_t(port);
  game = std::make_unique<GAME>(SESSION_HOST, 1, &settings);
  ASSERT_TRUE(game->init());
  EXPECT_FALSE(game->start());
  net_close(holder);
  // At once: the client never tries its handshake with a server that doesn't
  // listen, which would wait for the handshake's time to run out.
  EXPECT_FALSE(console_has("connecting to localhost..."));
  EXPECT_TRUE(console_has("failed."));
  EXPECT_TRUE(console_has("connection failed."));
  EXPECT_TRUE(log.has("SERVER: unable to create socket listening connection"));
  const SESSION_FAILURE failure = take_session_failure();
  EXPECT_EQ(failure.heading, "Unable to start the game:");
  EXPECT_EQ(failure.reason, "the server could not start on port " + std::to_string(port));
}

// A password typed into the host form earlier in the run is nothing to a
// single player's server, which hears only its own client.
TEST_F(HostSession, SinglePlayerNeedsNoPassword)
{
  set_text(settings.password, "secret");
  game = std::make_unique<GAME>(SESSION_SINGLE, 1, &settings);
  ASSERT_TRUE(game->init());
  ASSERT_TRUE(game->start());
  EXPECT_EQ(game->get_server_info().password_required, 0);
  EXPECT_TRUE(take_session_failure().reason.empty());
}

// A join's connection phase as run_session runs it, on the program's clock,
// against a server made of raw messages on 127.0.0.1 (or a port where nothing
// answers). Each pass of the wait lets the server act and moves the tick
// counter on by one, so the phase runs about a handshake step per pass, much
// faster than the clock alone; the frames the waiting screen draws are
// recorded.
class JoinSession : public SESSION_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    SESSION_TEST::SetUp();
    use_program_clock();
    port = pick_port_pair();
    ASSERT_GT(port, 0);
    settings = game_settings;
    set_text(settings.target, ("127.0.0.1:" + std::to_string(port)).c_str());
    set_text(settings.player_name, "pilot");
    // Typed into the host form earlier in the run.
    set_text(settings.password, "hosted");
    set_text(settings.join_password, "joined");
    take_session_failure();
    gfx_set_recorder(this);
    connection_wait_hook = [this](GAME*) {
      ++passes;
      act();
      // A bound for a phase that never ends.
      if (passes >= 3000)
        quit_flag = 1;
      logic_ticks++;
    };
  }
  void TearDown() override
  {
    connection_wait_hook = nullptr;
    gfx_set_recorder(nullptr);
    game.reset();
    server.reset();
    delete input_control;
    input_control = nullptr;
    SESSION_TEST::TearDown();
  }

  void record(const GFX_RECORD& r) override
  {
    if (r.op == GFX_OP_TEXT)
      texts.push_back(r.name);
  }
  void on_frame() override
  {
    const bool waiting = std::find(texts.begin(), texts.end(), "hold ESCAPE to cancel") != texts.end();
    if (waiting) {
      wait_frames++;
      wait_texts = texts;
      seen(texts);
    }
    texts.clear();
  }
  // The raw server's part in each pass.
  std::function<void()> act = [] {};
  // Handed the texts of each frame of the wait.
  std::function<void(const std::vector<std::string>&)> seen = [](const std::vector<std::string>&) {};

  bool start()
  {
    game = std::make_unique<GAME>(SESSION_JOIN, 1, &settings);
    if (!game->init())
      return false;
    const bool started = game->start();
    quit_flag = 0;
    return started;
  }

  int port = 0;
  GAME_SETTINGS settings;
  std::unique_ptr<GAME> game;
  std::unique_ptr<RAW_PEER> server;
  std::vector<std::string> texts, wait_texts;
  int passes = 0;
  int wait_frames = 0;
  FAKE_INPUT keys;
};

// Nobody answers: the screen says whom it waits for and how to leave, and
// after 20 s (1000 ticks) the session gives up, with the reason kept for the
// menu. The screen is drawn at once, then again in the pass that prints a
// line on the console, and once a second besides: not every tick.
TEST_F(JoinSession, NoAnswerEndsTheWaitAfterTwentySecondsWithTheReason)
{
  const int silent = net_udp_socket();
  ASSERT_GE(silent, 0);
  ASSERT_EQ(net_bind(silent, NET_ADDRESS{0x7F000001, uint16_t(port)}), 0);
  // A line goes to the console in the pass after a frame from the hundredth
  // pass on, too soon for the once-a-second frame.
  uint32_t lines_before = 0, lines_after = 0;
  int print_at = -1;
  bool drawn_at_print = false;
  act = [&] {
    if (passes == 1)
      lines_before = console->get_lines_added();
    if (passes == print_at)
      console->print("a line printed while waiting");
    lines_after = console->get_lines_added();
  };
  seen = [&](const std::vector<std::string>&) {
    drawn_at_print = drawn_at_print || passes == print_at;
    if (print_at < 0 && passes >= 100)
      print_at = passes + 1;
  };
  EXPECT_FALSE(start());
  net_close(silent);
  const int32_t ticks = game->get_client()->get_tick();
  EXPECT_EQ(ticks, 1001);
  EXPECT_TRUE(drawn_at_print) << "the line printed in pass " << print_at << " waited for the next refresh";
  // Drawn all along, not once, and not more often than the refresh and the
  // console's lines ask for.
  EXPECT_GE(wait_frames, 10);
  EXPECT_LE(wait_frames, 1 + ticks / 50 + int(lines_after - lines_before));
  const std::string target = "127.0.0.1:" + std::to_string(port);
  EXPECT_NE(std::find(wait_texts.begin(), wait_texts.end(), "connecting to " + target + " ..."), wait_texts.end());
  EXPECT_TRUE(console_has("client: connection failed: no answer from " + target));
  EXPECT_TRUE(console_has("connection failed."));
  const SESSION_FAILURE failure = take_session_failure();
  EXPECT_EQ(failure.heading, "Unable to join the game:");
  EXPECT_EQ(failure.reason, "connection failed: no answer from " + target);
  EXPECT_TRUE(take_session_failure().reason.empty()) << "told once";
}

// The server joined hears the join form's password, not the one typed for
// hosting, and its refusal is what the menu will tell.
TEST_F(JoinSession, TheJoinPasswordIsSentAndTheRefusalKept)
{
  server = std::make_unique<RAW_PEER>();
  ASSERT_TRUE(server->listen(LINK_DRIVER_WINSOCK_WIN, ("+:" + std::to_string(port)).c_str()));
  bool asked = false, refused = false;
  REGISTRATION_MSG registration;
  act = [&] {
    if (!asked && server->accept())
      asked = server->send_bundled(REGISTRATION_REQUEST_MSG{0, PROTOCOL_VERSION});
    server->pump(false);
    const BYTES* got = server->received.last(MSG_REGISTRATION);
    if (!refused && got && decode(got->data(), got->size(), registration))
      refused = server->send_bundled(REFUSED_MSG{"wrong password"});
  };
  EXPECT_FALSE(start());
  ASSERT_TRUE(refused);
  EXPECT_STREQ(registration.password, "joined");
  const SESSION_FAILURE failure = take_session_failure();
  EXPECT_EQ(failure.heading, "Unable to join the game:");
  EXPECT_EQ(failure.reason, "wrong password");
}

// Escape held while waiting leaves at once, and the player who chose to
// leave is told nothing.
TEST_F(JoinSession, EscapeHeldCancelsWithoutANotice)
{
  input_control = new INPUT_CONTROL(keys);
  input_control->init();
  const int silent = net_udp_socket();
  ASSERT_GE(silent, 0);
  ASSERT_EQ(net_bind(silent, NET_ADDRESS{0x7F000001, uint16_t(port)}), 0);
  act = [&] { keys.keys[KEY_ESC] = passes >= 10; };
  EXPECT_FALSE(start());
  net_close(silent);
  EXPECT_EQ(passes, 10);
  EXPECT_TRUE(console_has("connection failed."));
  EXPECT_TRUE(take_session_failure().reason.empty());
}

}  // namespace
