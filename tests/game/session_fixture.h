#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "object/object_fixture.h"
#include "session_harness.h"

// Sessions in one process on the generated data: the object system as the
// dedicated server starts it, the link layer with the Local Host and Internet
// drivers on the fake timer, and a harness the test makes with its options.
class SESSION_TEST : public OBJECT_SYSTEM_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes and starts the harness; every tick moves the fake link timer 20 ms.
  void start_session(const SESSION_HARNESS::OPTIONS& options);
  // Adds a client and ticks until it is in the game; its index.
  int join(const char* name, int ticks = 500);
  // For a GAME run as run_session runs it: its connection phase waits for
  // the 50 Hz tick counter and the link layer's real resends. TearDown stops
  // the clock again.
  void use_program_clock();

  std::unique_ptr<SESSION_HARNESS> session;

 private:
  bool program_clock = false;
};
