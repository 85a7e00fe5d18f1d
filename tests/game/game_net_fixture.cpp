/*
 * Implements the network test fixtures. GAME_NET_TEST sets up the data directory, a level file and
 * the link layer, with a log-limiter clock that never holds lines back. LIMITER_CLOCK swaps in a
 * clock that the test moves by hand.
 */
#include "game_net_fixture.h"

#include <sys/stat.h>

#include <cstdio>

#include "base/log_limiter.h"
#include "base/system.h"
#include "netlink/link_test_tools.h"
#include "netlink/link.h"

namespace {
// Every rate-limited line is written: each one looks a minute after the last.
uint32_t limiter_time = 0;
uint32_t spaced_clock() { return limiter_time += 60000; }

uint32_t hand_time = 0;
// hand_time is only ever advanced and never reset, so a later LIMITER_CLOCK starts where the
// previous one stopped.
uint32_t hand_clock() { return hand_time; }
}  // namespace

LIMITER_CLOCK::LIMITER_CLOCK() { log_limiter_set_clock(hand_clock); }

LIMITER_CLOCK::~LIMITER_CLOCK() { log_limiter_set_clock(nullptr); }

void LIMITER_CLOCK::advance(uint32_t ms) { hand_time += ms; }

void GAME_NET_TEST::SetUp()
{
  OBJECT_LOG_TEST::SetUp();
  log_limiter_set_clock(spaced_clock);
  link_test_start();
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
  ASSERT_EQ(mkdir(dir.file("maps").c_str(), 0700), 0);
  level_bytes = "not really a level, but a file whose checksum the peers compare";
  write_file(dir.file("maps/test.vrm"), level_bytes);
  log.mark();
}

void GAME_NET_TEST::TearDown()
{
  log_limiter_set_clock(nullptr);
  link_shutdown();
  data_dir[0] = 0;
  OBJECT_LOG_TEST::TearDown();
}

bool GAME_NET_TEST::run_until(const std::function<bool()>& done, const std::function<void()>& step, int ticks)
{
  for (int i = 0; i < ticks; i++) {
    // done is checked before each step and once more after the last one, so ticks = 0 just reports
    // done().
    if (done())
      return true;
    fake_timer_advance(20);
    step();
  }
  return done();
}
