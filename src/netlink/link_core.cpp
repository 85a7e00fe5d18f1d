#include <cassert>
#include <cstdlib>
#include <vector>

#include "netlink/link.h"
#include "netlink/link_core.h"
#include "netlink/link_internal.h"
#include "platform/clock.h"

namespace {
bool started = false;
bool exit_handler_registered = false;

LINK_LOCK_CREATE lock_create_hook = nullptr;
LINK_LOCK_OP lock_destroy_hook = nullptr;
LINK_LOCK_OP lock_hook = nullptr;
LINK_LOCK_OP unlock_hook = nullptr;
LINK_TIMER timer_hook = nullptr;

// One thread calls the layer, so the lock only has to catch a path that
// takes a lock it already holds; that would never return, so it stops here.
void* builtin_lock_create() { return std::calloc(1, sizeof(int32_t)); }
void builtin_lock_destroy(void* lock) { std::free(lock); }
void builtin_lock(void* lock)
{
  int32_t* counter = static_cast<int32_t*>(lock);
  assert(*counter == 0 && "link lock taken twice");
  ++*counter;
}
void builtin_unlock(void* lock) { --*static_cast<int32_t*>(lock); }

uint32_t builtin_timer() { return platform_ms(); }

// Public calls nested in each other; only the outermost services lingering
// connections.
int call_depth = 0;

void exit_handler() { link_shutdown(); }
}  // namespace

bool link_started() { return started; }

LINK_CALL_SCOPE::LINK_CALL_SCOPE()
{
  if (call_depth++ == 0 && started)
    link_reliable_service_lingering();
}

LINK_CALL_SCOPE::~LINK_CALL_SCOPE() { --call_depth; }

void* link_lock_create() { return lock_create_hook ? lock_create_hook() : nullptr; }
void link_lock_destroy(void* lock)
{
  if (lock && lock_destroy_hook)
    lock_destroy_hook(lock);
}
void link_lock(void* lock)
{
  if (lock && lock_hook)
    lock_hook(lock);
}
void link_unlock(void* lock)
{
  if (lock && unlock_hook)
    unlock_hook(lock);
}

void link_set_lock_hooks(LINK_LOCK_CREATE create, LINK_LOCK_OP destroy, LINK_LOCK_OP lock, LINK_LOCK_OP unlock)
{
  if (!create) {
    lock_create_hook = builtin_lock_create;
    lock_destroy_hook = builtin_lock_destroy;
    lock_hook = builtin_lock;
    unlock_hook = builtin_unlock;
    return;
  }
  lock_create_hook = create;
  lock_destroy_hook = destroy;
  lock_hook = lock;
  unlock_hook = unlock;
}

void link_set_timer_hook(LINK_TIMER timer) { timer_hook = timer ? timer : builtin_timer; }

uint32_t link_time() { return timer_hook ? timer_hook() : builtin_timer(); }

int link_init()
{
  if (started)
    return 0;
  started = true;
  if (!lock_create_hook)
    link_set_lock_hooks(nullptr, nullptr, nullptr, nullptr);
  if (!timer_hook)
    link_set_timer_hook(nullptr);
  (void)link_time();

  link_registry_start();
  link_channels_start();
  link_conns_start();

  if (!exit_handler_registered) {
    if (std::atexit(exit_handler) != 0) {
      link_shutdown();
      return 1;
    }
    exit_handler_registered = true;
  }
  return 0;
}

int link_shutdown()
{
  if (!started)
    return 1;
  ++call_depth;  // nothing below may service the lingering list it tears down
  link_conns_stop();
  link_channels_stop();
  link_registry_stop();

  lock_create_hook = nullptr;
  lock_destroy_hook = nullptr;
  lock_hook = nullptr;
  unlock_hook = nullptr;
  timer_hook = nullptr;
  started = false;
  --call_depth;
  return 0;
}

void* link_wait_for_data(int limit, int* is_conn)
{
  uint32_t start = link_time();
  for (;;) {
    // Lingering conns are serviced once per round, before the lists are
    // walked: servicing inside a query could close a lingering channel the
    // walk has yet to reach.
    link_service();
    LINK_CALL_SCOPE scope;
    std::vector<LINK_CHANNEL*> channels = link_open_channels();
    std::vector<LINK_CONN*> conns = link_open_conns();
    for (LINK_CHANNEL* ch : channels) {
      if (link_query(ch)) {
        if (is_conn)
          *is_conn = 0;
        return ch;
      }
    }
    for (LINK_CONN* c : conns) {
      if (link_query_reliable(c)) {
        if (is_conn)
          *is_conn = 1;
        return c;
      }
    }
    if (limit >= 0 && link_time() - start >= uint32_t(limit))
      return nullptr;
    platform_sleep_ms(0);
  }
}

void link_service()
{
  LINK_CALL_SCOPE scope;
}
