/*
 * Gives each test its own system control with logging on, and marks the log at the test's start.
 */
#include "object_test_base.h"

#include "base/system.h"
#include "base/system_control.h"

void OBJECT_LOG_TEST::SetUp()
{
  logging_enabled = 1;
  system_control = new SYSTEM_CONTROL;
  log.mark();
}

void OBJECT_LOG_TEST::TearDown()
{
  delete system_control;
  system_control = nullptr;
  logging_enabled = 0;
}
