#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "object/object_test_base.h"
#include "session_harness.h"

// The server's and the client's network tests: a fresh folder with the
// program's log ("system.log"), which is also the data directory and holds a
// level file "maps/test.vrm"; the link layer with the Local Host and Internet
// drivers on the fake timer.
class GAME_NET_TEST : public OBJECT_LOG_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs step (one tick of whoever is tested) until done holds, advancing the
  // fake link timer 20 ms a tick; false when it didn't within ticks.
  bool run_until(const std::function<bool()>& done, const std::function<void()>& step, int ticks = 500);

  std::string level_bytes;
};

// While it lives, the log limiter reads a clock that the test moves with its
// ticks, so rate-limited lines can be counted per game second.
class LIMITER_CLOCK {
 public:
  LIMITER_CLOCK();
  ~LIMITER_CLOCK();
  LIMITER_CLOCK(const LIMITER_CLOCK&) = delete;
  LIMITER_CLOCK& operator=(const LIMITER_CLOCK&) = delete;

  void advance(uint32_t ms);
};
