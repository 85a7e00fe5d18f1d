#pragma once
#include <cstdint>

// A loop's own count of the logic ticks it has run, on the scale of
// logic_ticks: the loop runs one logic step for each tick the counter is ahead
// of it, so logic keeps its 50 Hz pace whatever the frame rate and a slow
// frame is caught up on afterwards. The counter wraps (after 497 days); every
// comparison here reads the difference, which stays right across the wrap.
//
//   TICK_STEP step;
//   while (running) {
//     while (step.due())
//       ...one logic step...
//     ...draw and flip...
//     step.rest();
//   }
//
// Main thread only.
class TICK_STEP {
 public:
  // Counts from the present tick: ticks counted before aren't due.
  TICK_STEP();
  void restart();
  void restart(int32_t now);

  // Whether the counter, at `now`, is ahead of the ticks run; a due tick is
  // counted as run.
  bool due(int32_t now);
  bool due();

  // Ends a pass of the loop: whether it took a tick since the last pass ended.
  bool end_pass();
  // Ends a pass; one that took no tick pauses in tick_idle.
  void rest();

 private:
  int32_t done;
  bool ticked = false;
};

// The pause of a loop's pass that ran no tick: 1 ms.
void tick_idle();
