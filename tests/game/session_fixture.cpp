/*
 * Brings up the object system and the link layer's test mode for each session test; start_session
 * adds a harness whose every tick moves the fake link timer, and TearDown takes things down in
 * reverse order, the harness first.
 */
#include "session_fixture.h"

#include "base/system.h"
#include "game/client.h"
#include "netlink/link.h"
#include "netlink/link_test_tools.h"
#include "platform/timer.h"

void SESSION_TEST::SetUp()
{
  OBJECT_SYSTEM_TEST::SetUp();
  link_test_start();
}

void SESSION_TEST::TearDown()
{
  session.reset();
  if (program_clock)
    platform_timer_stop();
  program_clock = false;
  link_shutdown();
  OBJECT_SYSTEM_TEST::TearDown();
}

void SESSION_TEST::start_session(const SESSION_HARNESS::OPTIONS& options)
{
  session = std::make_unique<SESSION_HARNESS>(options);
  session->before_tick = [] { fake_timer_advance(20); };
  ASSERT_TRUE(session->start());
}

int SESSION_TEST::join(const char* name, int ticks)
{
  const int index = session->add_client(name);
  EXPECT_GE(index, 0);
  if (index < 0)
    return -1;
  EXPECT_TRUE(session->run_until([&] { return session->client(index)->is_connected(); }, ticks)) << name;
  return index;
}

void SESSION_TEST::use_program_clock()
{
  link_set_timer_hook(nullptr);
  ASSERT_EQ(platform_timer_start(), 0);
  // Set before the install so that TearDown stops the timer even when installing the callback
  // fails.
  program_clock = true;
  ASSERT_EQ(platform_timer_install(tick_callback, 50), 0);
}
