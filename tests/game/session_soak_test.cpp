#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "game/client.h"
#include "game/protocol.h"
#include "game/server.h"
#include "netlink/link.h"
#include "netlink/link_reliable.h"
#include "netlink/link_test_tools.h"
#include "session_fixture.h"

// The sanitizer's count of live heap bytes; its header comes only with clang,
// the function with every AddressSanitizer runtime.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define VRN2_LIVE_HEAP 1
#endif

// Sixteen players for minutes on a lossy network: they fly, fire and switch
// weapons while one of them leaves and a new one comes every thousand ticks.
// Nothing may crash, stall or grow.

namespace {

const int PLAYERS = 16;
const int TICKS = 30000;
const int TURNOVER = 1000;
const int HEAP_MARK = 5000;
// The live heap rises and falls with the ships in the air (each one's exhaust
// particles live on the server and on every client), so it is taken as the
// mean of a sample every 10 ticks over the 1,000 ticks up to the mark and up
// to the end: what a leak leaves stays, a ship more or fewer doesn't.
const int HEAP_WINDOW = 1000;

size_t live_heap()
{
#ifdef VRN2_LIVE_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

// What player i holds at tick t of its life, its ship fresh_ticks old: a
// weave of thrust and turns, starting with a dash off the spawn point as a
// player makes; bursts of fire (the trigger also brings a ship; the first
// comes a little after the others', so the ships don't all appear on the two
// spawn points at once), the second weapon now and then, and a weapon switch
// every few seconds.
uint32_t bot_controls(int i, int t, int fresh_ticks)
{
  uint32_t c = 0;
  const int phase = (t + 37 * i) % 200;
  if (phase < 120 || fresh_ticks < 60)
    c |= CONTROL_ACCELERATE;
  else if (phase < 150)
    c |= CONTROL_DECELERATE;
  if ((t / 40 + i) % 3 == 0)
    c |= CONTROL_TURNLEFT;
  else if ((t / 40 + i) % 3 == 1)
    c |= CONTROL_TURNRIGHT;
  if ((t + 53 * i) % 150 < 50 && t >= 30 * i)
    c |= CONTROL_ATTACK1;
  if ((t + i) % 300 < 10)
    c |= CONTROL_ATTACK2;
  if ((t + 11 * i) % 250 == 0)
    c |= CONTROL_WEAPON0 << ((t / 250 + i) % 5);
  return c;
}

class SessionSoak : public SESSION_TEST {};

TEST_F(SessionSoak, SixteenPlayersOnALossyNetworkForThirtyThousandTicks)
{
  LOSSY_SETTINGS lossy;
  lossy.inner_id = LINK_DRIVER_WINSOCK_WIN;
  lossy.loss = 0.1;
  lossy.duplicate = 0.02;
  lossy.reorder = 0.02;
  lossy.seed = 12;
  lossy.on_receive = true;
  lossy.keep_log = false;
  const int driver = lossy_install(lossy);
  ASSERT_GT(driver, 0);
  const int port = pick_port_pair();
  ASSERT_GT(port, 0);
  SESSION_HARNESS::OPTIONS options;
  options.driver = driver;
  options.game_port = uint32_t(port);
  options.level = "duel.vrm";
  start_session(options);

  std::vector<int> joined_at(PLAYERS, 0);
  std::vector<bool> in_game(PLAYERS, false);
  std::vector<int32_t> ship_ids(PLAYERS, -1), ship_since(PLAYERS, 0);
  int added = 0;

  int worst_join = 0, worst_silence = 0, worst_leave = 0, next_leaver = 0, left_at = -1;
  int max_incoming = 0, max_reliable = 0, max_received = 0, max_pending = 0, max_link_pending = 0,
      max_lingering = 0;
  double heap_sum = 0;
  int heap_samples = 0;
  size_t heap_at_mark = 0, heap_at_end = 0;
  SERVER* server = session->get_server();
  for (int t = 1; t <= TICKS; t++) {
    // Every bot comes from this one host, which the server lets only a few
    // newcomers at a time into the handshake: they come as places free up.
    int joining = 0;
    for (int i = 0; i < added; i++)
      joining += in_game[size_t(i)] ? 0 : 1;
    for (; added < PLAYERS && joining < SERVER::HANDSHAKES_PER_HOST; joining++, added++) {
      ASSERT_EQ(session->add_client("bot" + std::to_string(added)), added);
      joined_at[size_t(added)] = t;
    }
    if (t % TURNOVER == 0) {
      session->remove_client(next_leaver);
      left_at = t;
    }
    // The newcomer comes once the server has seen the player leave: before
    // that the server is full.
    if (left_at >= 0 && server->get_player_count() < PLAYERS) {
      ASSERT_EQ(session->add_client("bot" + std::to_string(t)), next_leaver);
      worst_leave = std::max(worst_leave, t - left_at);
      left_at = -1;
      joined_at[size_t(next_leaver)] = t;
      in_game[size_t(next_leaver)] = false;
      next_leaver = (next_leaver + 1) % PLAYERS;
    }
    ASSERT_TRUE(left_at < 0 || t - left_at < 500) << "the server hasn't seen a player leave";
    for (int i = 0; i < PLAYERS; i++) {
      if (!session->client(i))
        continue;
      const int32_t ship = session->client(i)->get_own_record().ship_id;
      if (ship != ship_ids[size_t(i)]) {
        ship_ids[size_t(i)] = ship;
        ship_since[size_t(i)] = t;
      }
      session->controls(i) = bot_controls(i, t - joined_at[size_t(i)], t - ship_since[size_t(i)]);
    }
    session->tick();

    for (int i = 0; i < PLAYERS; i++) {
      CLIENT* c = session->client(i);
      if (!c)
        continue;
      if (!in_game[size_t(i)] && c->is_connected()) {
        in_game[size_t(i)] = true;
        worst_join = std::max(worst_join, t - joined_at[size_t(i)]);
      }
      if (in_game[size_t(i)]) {
        ASSERT_TRUE(c->is_connected()) << "client " << i << " lost at tick " << t << ": "
                                       << c->get_disconnect_reason();
        worst_silence = std::max(worst_silence, c->get_ticks_since_receive());
      } else {
        ASSERT_LT(t - joined_at[size_t(i)], 500) << "client " << i << " still joining at tick " << t;
      }
      max_received = std::max(max_received, c->get_received_count());
      max_pending = std::max(max_pending, c->get_pending_count());
    }
    for (int slot = 0; slot < MAX_PLAYERS; slot++) {
      const SERVER::QUEUE_SIZES q = server->get_queue_sizes(slot);
      max_incoming = std::max(max_incoming, q.incoming);
      max_reliable = std::max(max_reliable, q.reliable);
    }
    for (LINK_CONN* listener : server->get_listeners())
      max_link_pending = std::max(max_link_pending, link_reliable_pending_count(listener));
    max_lingering = std::max(max_lingering, link_reliable_lingering_count());
    if ((t > HEAP_MARK - HEAP_WINDOW && t <= HEAP_MARK) || t > TICKS - HEAP_WINDOW) {
      if (t % 10 == 0) {
        heap_sum += double(live_heap());
        heap_samples++;
      }
      if (t == HEAP_MARK || t == TICKS) {
        (t == HEAP_MARK ? heap_at_mark : heap_at_end) = size_t(heap_sum / heap_samples);
        heap_sum = 0;
        heap_samples = 0;
      }
    }
    if (t % HEAP_MARK == 0)
      std::printf("soak: tick %d, live heap %zu bytes\n", t, live_heap());
  }

  RecordProperty("worst_join_ticks", worst_join);
  RecordProperty("worst_silence_ticks", worst_silence);
  std::printf("soak: worst join %d ticks, worst leave %d ticks, worst silence %d ticks, mean live heap %zu -> %zu bytes\n",
              worst_join, worst_leave, worst_silence, heap_at_mark, heap_at_end);
  std::printf("soak: queues at most: incoming %d, reliable %d, received %d, pending controls %d, "
              "link pending %d, lingering %d\n",
              max_incoming, max_reliable, max_received, max_pending, max_link_pending, max_lingering);
  EXPECT_LE(worst_join, 500);
  EXPECT_LT(worst_silence, 100);
  EXPECT_LE(max_incoming, SERVER::INCOMING_LIMIT);
  EXPECT_LE(max_reliable, SERVER::RELIABLE_BACKLOG_LIMIT);
  EXPECT_LE(max_received, CLIENT::RECEIVED_LIMIT);
  EXPECT_LE(max_pending, CLIENT::PENDING_CONTROLS);
  EXPECT_LE(max_link_pending, 32);
  EXPECT_LE(max_lingering, PLAYERS);
#ifndef VRN2_LIVE_HEAP
  std::printf("soak: the live heap can't be measured without AddressSanitizer\n");
#endif
  const long long growth = (long long)heap_at_end - (long long)heap_at_mark;
  EXPECT_LE(growth, 2 * 1024 * 1024);
  EXPECT_GE(growth, -2 * 1024 * 1024);
}

}  // namespace
