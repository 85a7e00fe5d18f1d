#pragma once

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"

// Deletes whatever controls a test made by hand, in the system's own order,
// and leaves their globals null for the next test in the process.
inline void delete_test_controls()
{
  delete console;
  console = nullptr;
  delete gfx_control;
  gfx_control = nullptr;
  delete event_control;
  event_control = nullptr;
  delete system_control;
  system_control = nullptr;
  logging_enabled = 0;
}
