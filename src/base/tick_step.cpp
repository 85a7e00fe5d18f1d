#include "base/tick_step.h"

#include "base/system.h"
#include "platform/clock.h"

TICK_STEP::TICK_STEP() { restart(); }

void TICK_STEP::restart() { restart(logic_ticks.load()); }

void TICK_STEP::restart(int32_t now)
{
  done = now;
  ticked = false;
}

bool TICK_STEP::due(int32_t now)
{
  if (int32_t(uint32_t(now) - uint32_t(done)) <= 0)
    return false;
  done = int32_t(uint32_t(done) + 1);
  ticked = true;
  return true;
}

bool TICK_STEP::due() { return due(logic_ticks.load()); }

bool TICK_STEP::end_pass()
{
  const bool was = ticked;
  ticked = false;
  return was;
}

void TICK_STEP::rest()
{
  if (!end_pass())
    tick_idle();
}

// Mesa's page flip doesn't wait for the display, and a dedicated server draws
// nothing: without the pause a pass with nothing to do would spin.
void tick_idle() { platform_sleep_ms(1); }
