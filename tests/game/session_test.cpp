/*
 * Checks sessions driven through the harness on its default Local Host options: joining, spawning
 * and flying, the server's limits on hostile controls and event floods, leaving, levels without
 * spawn points, uncredited deaths, rate-limited logging of bad player info, and the player console
 * commands. Each test ticks the session by hand; the last one drives a lone client against a raw
 * peer instead.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/console.h"
#include "base/system.h"
#include "game/client.h"
#include "game/game.h"
#include "game/level.h"
#include "game/server.h"
#include "netlink/link.h"
#include "netlink/link_test_tools.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "raw_peer.h"
#include "game_net_fixture.h"
#include "session_fixture.h"

// Sessions on the generated levels over the in-process driver: players join,
// get ships, fly; hostile controls; the player commands.

namespace {

// The calling thread's own processor time in milliseconds: a busy machine
// makes a step take longer, not cost more of it.
double thread_ms()
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Seconds and nanoseconds folded into milliseconds: 2 s and 500000 ns give 2000.5.
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

class Session : public SESSION_TEST {
 protected:
  SERVER* game_server() const { return session->get_server(); }
  PLAYER_INFO& slot(int i) const { return game_server()->get_player_table()[i]; }

  // Holds the trigger until the client's ship is there.
  GAME_OBJECT* spawn(int index)
  {
    // Holding ATTACK1 brings the ship; the word is cleared afterwards so the caller starts from no
    // controls.
    session->controls(index) = CONTROL_ATTACK1;
    EXPECT_TRUE(session->run_until([&] { return session->client(index)->get_ship() != nullptr; }, 100));
    session->controls(index) = 0;
    return session->client(index)->get_ship();
  }
};

TEST_F(Session, JoinedPlayersObserveUntilTheyFireThenFly)
{
  SESSION_HARNESS::OPTIONS options;
  start_session(options);
  const int a = join("alpha");
  const int b = join("bravo");
  // A fresh harness has no seats, so the first two joins get indexes 0 and 1.
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  // Both joined slots hold the same state value before anyone fires; it becomes 6 once the ship is
  // out.
  EXPECT_EQ(slot(0).state, 7);
  EXPECT_EQ(slot(1).state, 7);
  // What the server says on entry is read by the new player's first tick.
  EXPECT_TRUE(session->run_until([&] { return session->client(b)->get_player_table()[0].state == 7; }, 2));
  EXPECT_STREQ(session->client(b)->get_player_table()[0].name, "alpha");

  GAME_OBJECT* ship = spawn(a);
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(slot(0).state, 6);
  GAME_OBJECT* server_ship = slot(0).ship;
  ASSERT_NE(server_ship, nullptr);
  EXPECT_EQ(server_ship->get_id(), ship->get_id());
  EXPECT_EQ(server_ship->get_map(), 0);
  EXPECT_TRUE(server_ship->test_flags(OBJF_PLAYER));
  EXPECT_FLOAT_EQ(server_ship->get_scale(), 0.5f);
  // The other player sees it, owned by the slot.
  ASSERT_TRUE(session->run_until([&] { return session->client(b)->get_player_ship(0) != nullptr; }, 20));

  const int x0 = server_ship->get_x(), y0 = server_ship->get_y();
  // Fifty ticks of thrust are one second of fake time; the ship is expected to move along x by at
  // least 60 with y nearly unchanged, and alpha's own copy to stay within 32 of the server's.
  session->controls(a) = CONTROL_ACCELERATE;
  for (int i = 0; i < 50; i++)
    session->tick();
  session->controls(a) = 0;
  EXPECT_GE(server_ship->get_x() - x0, 60);
  EXPECT_LE(std::abs(server_ship->get_y() - y0), 10);
  EXPECT_LE(std::abs(ship->get_x() - server_ship->get_x()), 32);
  EXPECT_LE(std::abs(ship->get_y() - server_ship->get_y()), 32);
  GAME_OBJECT* seen = session->client(b)->get_player_ship(0);
  ASSERT_NE(seen, nullptr);
  // Bravo's copy comes through the server, so only half that distance is asked of it.
  EXPECT_GE(seen->get_x() - x0, 30);
}

TEST_F(Session, ControlsFromTheLastTickAndFarAwayAreCheapAndBounded)
{
  start_session(SESSION_HARNESS::OPTIONS());
  const int a = join("alpha");
  GAME_OBJECT* ship = spawn(a);
  ASSERT_NE(ship, nullptr);
  GAME_OBJECT* server_ship = slot(0).ship;
  ASSERT_NE(server_ship, nullptr);
  // Straight on the client's own channel, as a modified client would send.
  CONTROLS_MSG m = {};
  // The highest possible client tick and the lowest coordinates, values no honest client sends.
  m.client_tick = 0xFFFFFFFFu;
  m.controls = CONTROL_TURNLEFT;
  m.x = INT_MIN;
  m.y = INT_MIN;
  const BYTES bytes = encoded(m);
  ASSERT_EQ(link_send(session->client(a)->get_own_record().channel, bytes.data(), int(bytes.size())), 0);
  // A tick costs milliseconds; replaying the controls of every tick up to
  // the top of the counter would cost seconds of the thread's own time on
  // the fastest machine.
  const double start = thread_ms();
  // Only the server's tick is timed, and in thread time, so other load on the machine can't fail
  // the test.
  session->get_server()->tick();
  EXPECT_LT(thread_ms() - start, 1000.0);
  // The controls still take effect, and the extreme tick is kept as given.
  EXPECT_EQ(server_ship->get_turn_rate(), -5);
  EXPECT_EQ(uint32_t(server_ship->get_last_controls_tick()), 0xFFFFFFFFu);
}

// Each switch the server takes is an event to every client, and the events
// leave one bundle a tick: a client asking faster can't pile them up.
TEST_F(Session, WeaponSwitchFloodKeepsTheShipsEventsBounded)
{
  start_session(SESSION_HARNESS::OPTIONS());
  const int a = join("alpha");
  ASSERT_NE(spawn(a), nullptr);
  GAME_OBJECT* server_ship = slot(0).ship;
  ASSERT_NE(server_ship, nullptr);
  // Bundles as full as a message carries of switches between the first two
  // weapons (event 128, the slot), as a modified client would send them.
  BYTES switches;
  // Appends six-byte records while one more still fits: a 100-byte limit, for example, would take
  // 16 records, 96 bytes.
  for (int i = 0; switches.size() + 6 <= MAX_OBJECT_PAYLOAD; i++)
    switches.insert(switches.end(), {0xFF, 3, 0, 128, 0, uint8_t(i % 2)});
  CLIENT_EVENTS_MSG m;
  m.object_id = uint32_t(server_ship->get_id());
  m.payload = switches.data();
  m.payload_size = switches.size();
  int most = 0;
  for (int t = 0; t < 50; t++) {
    // As many messages a tick as the server takes in one tick, fifty ticks in a row.
    for (int k = 0; k < SERVER::MESSAGES_PER_TICK; k++)
      ASSERT_TRUE(session->client(a)->send_message(m, true));
    session->tick();
    most = std::max(most, server_ship->get_event_queue().get_count());
  }
  // The bound is the ship's event backlog plus one tick's intake: MESSAGES_PER_TICK messages of
  // switches.size()/6 events each.
  EXPECT_LE(most, SERVER::SHIP_EVENT_BACKLOG + SERVER::MESSAGES_PER_TICK * int(switches.size() / 6));
  EXPECT_TRUE(log.has("dropped: its ship's are backed up"));
  EXPECT_TRUE(session->client(a)->is_connected());
}

TEST_F(Session, LeavingPlayersShipGoesAndItsSlotNamesNone)
{
  start_session(SESSION_HARNESS::OPTIONS());
  const int a = join("alpha");
  const int b = join("bravo");
  ASSERT_NE(spawn(b), nullptr);
  const int32_t ship_id = slot(1).ship_id;
  ASSERT_GE(ship_id, 0);
  ASSERT_TRUE(session->run_until([&] { return session->client(a)->get_player_ship(1) != nullptr; }, 20));
  session->remove_client(b);
  // remove_client leaves bravo's seat empty; the server then clears the slot, its ship id and its
  // ship.
  EXPECT_TRUE(session->run_until([&] { return slot(1).state == 0; }, 20));
  EXPECT_EQ(slot(1).ship_id, -1);
  EXPECT_EQ(slot(1).ship, nullptr);
  CLIENT* watcher = session->client(a);
  // The watcher's table clears and the ship object leaves its handler, both within 20 ticks.
  EXPECT_TRUE(session->run_until(
      [&] { return watcher->get_player_table()[1].state == 0 && !watcher->get_obj_handler()->get_object_by_id(ship_id); },
      20));
  EXPECT_EQ(watcher->get_player_table()[1].ship_id, -1);
  EXPECT_EQ(watcher->get_player_ship(1), nullptr);
  EXPECT_TRUE(log.has("<bravo> has left the game.") || log.has("bravo <1> disconnected - reason: 'quitting'"));
}

TEST_F(Session, PendingControlsStayBoundedWithoutCorrections)
{
  start_session(SESSION_HARNESS::OPTIONS());
  const int a = join("alpha");
  // Ten thousand ticks, 200 s of fake time, without a ship: the pending controls fill to exactly
  // the cap and go no further.
  for (int i = 0; i < 10000; i++)
    session->tick();
  EXPECT_TRUE(session->client(a)->is_connected());
  EXPECT_EQ(session->client(a)->get_pending_count(), CLIENT::PENDING_CONTROLS);
}

TEST_F(Session, ShipsAppearAtTheCornerOfMapZeroWithoutSpawnPoints)
{
  {
    LEVEL empty;
    ASSERT_TRUE(empty.create_level());
    ASSERT_TRUE(empty.create_map(20, 20));
    // Written into the data set's maps folder under the name the options load; the map has no
    // spawn points.
    ASSERT_TRUE(empty.save_level((std::string(data_dir) + "/maps/empty.vrm").c_str()));
  }
  SESSION_HARNESS::OPTIONS options;
  options.level = "empty.vrm";
  start_session(options);
  ASSERT_EQ(session->get_level()->get_spawn_points()->get_count(), 0);
  const int a = join("alpha");
  ASSERT_NE(spawn(a), nullptr);
  GAME_OBJECT* ship = slot(0).ship;
  EXPECT_EQ(ship->get_x(), 100);
  EXPECT_EQ(ship->get_y(), 100);
  EXPECT_EQ(ship->get_map(), 0);
}

TEST_F(Session, NoShipAppearsOnAnotherUntilItMovesOff)
{
  // The options are set before the level is written; this test rewrites empty.vrm with a 40 by 40
  // map.
  SESSION_HARNESS::OPTIONS options;
  options.level = "empty.vrm";
  {
    LEVEL empty;
    ASSERT_TRUE(empty.create_level());
    ASSERT_TRUE(empty.create_map(40, 40));
    ASSERT_TRUE(empty.save_level((std::string(data_dir) + "/maps/empty.vrm").c_str()));
  }
  start_session(options);
  const int a = join("alpha");
  const int b = join("bravo");
  ASSERT_NE(spawn(a), nullptr);
  // Bravo holds the trigger for 20 ticks, yet no ship appears while alpha's sits where bravo's
  // would go.
  session->controls(b) = CONTROL_ATTACK1;
  for (int i = 0; i < 20; i++)
    session->tick();
  EXPECT_EQ(slot(1).ship, nullptr);
  EXPECT_EQ(slot(1).state, 7);
  session->controls(a) = CONTROL_ACCELERATE;
  ASSERT_TRUE(session->run_until([&] { return slot(1).ship != nullptr; }, 200));
  EXPECT_GE(std::abs(slot(0).ship->get_x() - slot(1).ship->get_x()), 32);
}

TEST_F(Session, DeathWithoutAKillerCountsWithoutALine)
{
  start_session(SESSION_HARNESS::OPTIONS());
  join("alpha");
  ASSERT_NE(spawn(0), nullptr);
  log.mark();
  // Neither -1 nor 60000 names a player; both deaths count, the slot returns to state 7, and no
  // kill line is logged.
  session->get_game()->player_killed(0, -1);
  session->get_game()->player_killed(0, 60000);
  EXPECT_EQ(slot(0).deaths, 2);
  EXPECT_EQ(slot(0).state, 7);
  EXPECT_FALSE(log.has("was killed"));
}

// The single player's own client, driven by the player commands as the key
// bindings call them.
// A server that names slots beyond the table over and over gets one log line
// a second out of the client.
TEST_F(Session, PlayerInfoForSlotsBeyondTheTableIsLoggedOnceASecond)
{
  SESSION_HARNESS::OPTIONS options;
  start_session(options);
  const int a = join("alpha");
  ASSERT_GE(a, 0);
  LIMITER_CLOCK clock;
  // Replaces start_session's hook, so the fake link timer is advanced here too, along with this
  // test's LIMITER_CLOCK.
  session->before_tick = [&] {
    fake_timer_advance(20);
    clock.advance(20);
  };
  log.mark();
  PLAYERINFO_MSG bad = {};
  bad.flags = PINFO_STATE;
  BYTES message = encoded(bad);
  const int seconds = 5;
  // Five seconds at 50 ticks a second: 250 ticks, each sending 20 bad messages, for 5000 in all.
  for (int t = 0; t < seconds * 50; t++) {
    for (int slot = MAX_PLAYERS; slot < MAX_PLAYERS + 20; slot++) {
      // Byte 2 of the encoded message is overwritten with each slot from MAX_PLAYERS to
      // MAX_PLAYERS + 19.
      message[2] = uint8_t(slot);
      ASSERT_TRUE(game_server()->send_to_client(0, message.data(), int32_t(message.size()), true));
    }
    session->tick();
  }
  EXPECT_TRUE(session->client(a)->is_connected());
  const size_t lines = log.matching("CLIENT: invalid playerinfo").size();
  EXPECT_GE(lines, 1u);
  // At most one line a second, plus one for where the window starts: 6 for 5 seconds.
  EXPECT_LE(lines, size_t(seconds + 1));
}

class SessionCommands : public Session {
 protected:
  void SetUp() override
  {
    Session::SetUp();
    // The own client reads the global control word, so it starts at zero, and TearDown zeroes it
    // again for the next test.
    player_controls = 0;
    GAME::register_commands();
    SESSION_HARNESS::OPTIONS options;
    options.own_client = true;
    start_session(options);
    own = session->get_game()->get_client();
    ASSERT_TRUE(session->run_until([&] { return own->is_connected(); }, 500));
  }
  void TearDown() override
  {
    player_controls = 0;
    Session::TearDown();
  }
  bool console_shows(const std::string& line, int ticks = 20)
  {
    return session->run_until([&] { return console_has(line); }, ticks);
  }
  CLIENT* own = nullptr;
};

TEST_F(SessionCommands, HeldCommandsSetTheirBitsAndLetGo)
{
  // Each + command sets its bit, and the same command with argument 1 clears only that bit:
  // accelerate|turnleft, then turnleft, then 0.
  console->execute("+accelerate");
  console->execute("+turnleft");
  EXPECT_EQ(player_controls, CONTROL_ACCELERATE | CONTROL_TURNLEFT);
  console->execute("+accelerate 1");
  EXPECT_EQ(player_controls, uint32_t(CONTROL_TURNLEFT));
  console->execute("+turnleft 1");
  EXPECT_EQ(player_controls, 0u);
}

TEST_F(SessionCommands, WeaponTakesOnlyNumbersUpToNine)
{
  // 10 and -1 are out of range, and a missing number sets nothing.
  for (const char* line : {"weapon 10", "weapon -1", "weapon"}) {
    console->execute(line);
    EXPECT_EQ(player_controls, 0u) << line;
  }
  console->execute("weapon 3");
  EXPECT_EQ(player_controls, uint32_t(CONTROL_WEAPON3));
  // Without a ship the bit waits; the ship's first tick takes it.
  session->tick();
  EXPECT_EQ(player_controls, uint32_t(CONTROL_WEAPON3));
  console->execute("+attack1");
  ASSERT_TRUE(session->run_until([&] { return own->get_ship() != nullptr; }, 100));
  session->tick();
  // Once the ship has ticked, every weapon bit is cleared from the word.
  EXPECT_EQ(player_controls & CONTROL_WEAPONS, 0u);
}

TEST_F(SessionCommands, SayReachesEveryPlayerAndBlanksSendNothing)
{
  console->execute("say hello  there");
  EXPECT_TRUE(console_shows("solo> hello  there"));
  const int lines = console->get_line_count();
  console->execute("say    ");
  for (int i = 0; i < 10; i++)
    session->tick();
  for (int i = lines; i < console->get_line_count(); i++)
    EXPECT_EQ(std::string(console->get_line(i)).find("solo>"), std::string::npos) << console->get_line(i);
  console->execute("teamsay first second");
  EXPECT_TRUE(console_shows("solo> first"));
}

TEST_F(SessionCommands, ChatLineOpensOnlyInASession)
{
  console->execute("message");
  EXPECT_TRUE(console->is_message_mode());
  EXPECT_STREQ(console->get_input(), "say ");
  console->set_message_mode(false);
  console->execute("teammessage");
  EXPECT_STREQ(console->get_input(), "teamsay ");
  console->set_message_mode(false);
  // With the harness gone there is no session, so message neither opens chat mode nor fills the
  // input.
  session.reset();
  console->set_input("");
  console->execute("message");
  EXPECT_FALSE(console->is_message_mode());
  EXPECT_STREQ(console->get_input(), "");
}

// A real client and a level not loaded yet, against a server made of raw
// messages that names a level outside the maps folder.
TEST_F(Session, LevelNameOutsideTheMapsFolderIsNotLoaded)
{
  RAW_PEER server;
  // The raw peer plays the server on Local Host, and the client connects to it as "0".
  ASSERT_TRUE(server.listen(LINK_DRIVER_LOCAL_HOST, ""));
  LEVEL level;
  ASSERT_TRUE(level.create_level());
  CLIENT client(LINK_DRIVER_LOCAL_HOST, nullptr);
  client.set_level(&level);
  ASSERT_TRUE(client.connect("0"));
  // One step: 20 ms on the fake timer, the client's handshake step, then the peer accepts and
  // pumps its messages.
  auto step = [&] {
    fake_timer_advance(20);
    client.check_connect();
    server.accept();
    server.pump(false);
  };
  for (int i = 0; i < 100 && client.get_state() != CLIENT::CONNECTION_UP; i++)
    step();
  // The handshake as the client expects it, ending with a level name that climbs out of the maps
  // folder.
  ASSERT_TRUE(server.send_bundled(REGISTRATION_REQUEST_MSG{0, PROTOCOL_VERSION}));
  ASSERT_TRUE(server.send_bundled(GRANTED_MSG()));
  ASSERT_TRUE(server.send_bundled(LEVEL_NAME_MSG{"../duel.vrm"}));
  for (int i = 0; i < 100 && !server.received.last(MSG_QUIT); i++)
    step();
  ASSERT_NE(server.received.last(MSG_QUIT), nullptr);
  EXPECT_EQ(server.received.reason(), "");
  QUIT_MSG quit;
  ASSERT_TRUE(decode(server.received.last(MSG_QUIT)->data(), QUIT_MSG::SIZE, quit));
  // The client quits over the failed load, leaves its level unloaded and goes back to IDLE without
  // reporting the level loaded.
  EXPECT_STREQ(quit.text, "failed loading level");
  EXPECT_FALSE(level.is_loaded());
  EXPECT_EQ(client.get_state(), CLIENT::IDLE);
  EXPECT_EQ(server.received.count(MSG_LEVEL_LOADED), 0);
}

}  // namespace
