/*
 * Runs periodic callbacks from one background thread on a steady clock; starting it installs
 * count_frame at 60 Hz. One TIMER, made on first use, holds eight slots with periods and due times
 * measured from origin, and its thread fires what is due, then waits on the condition variable for
 * the earliest next due time. Manual mode parks the thread and moves a virtual clock only through
 * platform_timer_advance. Callbacks run with the mutex held, so they must not call these
 * functions.
 */
#include "platform/timer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

std::atomic<int32_t> frame_ticks{0};

namespace {

using clock_type = std::chrono::steady_clock;
using nanos = std::chrono::nanoseconds;

// install answers -1 once all eight slots are taken.
constexpr int MAX_SLOTS = 8;

struct SLOT {
  TIMER_CALLBACK cb = nullptr;
  nanos period{0};
  nanos next_due{0};  // on the timer's own time line
};

void count_frame() { frame_ticks.fetch_add(1, std::memory_order_relaxed); }

struct TIMER {
  std::mutex lock;
  std::condition_variable wake;
  std::thread thread;
  bool running = false;
  bool stopping = false;
  bool manual = false;
  nanos virtual_now{0};
  clock_type::time_point origin;
  SLOT slots[MAX_SLOTS];

  // A program that exits without stopping the timer must not leave a joinable
  // thread behind (its destructor would abort the exit).
  ~TIMER()
  {
    {
      std::lock_guard<std::mutex> guard(lock);
      stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
      thread.join();
  }

  nanos now_locked() const
  {
    if (manual)
      return virtual_now;
    return std::chrono::duration_cast<nanos>(clock_type::now() - origin);
  }

  // Fires every callback due at `now`; a late thread catches up, so that a
  // counter never loses ticks to a slow scheduler.
  void fire_due_locked(nanos now)
  {
    // Each pass fires the earliest due slot; with a period of 16,666,666 ns, a first due time of
    // the same value and now at 50 ms, it fires three times and leaves next_due at about 66.67 ms.
    for (;;) {
      SLOT* next = nullptr;
      for (SLOT& s : slots)
        if (s.cb && s.next_due <= now && (!next || s.next_due < next->next_due))
          next = &s;
      if (!next)
        return;
      // next_due moves before the call, so one due time never fires twice.
      next->next_due += next->period;
      next->cb();
    }
  }

  nanos earliest_locked() const
  {
    nanos best = nanos::max();
    for (const SLOT& s : slots)
      if (s.cb && s.next_due < best)
        best = s.next_due;
    return best;
  }

  void run()
  {
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping) {
      if (manual) {
        wake.wait(guard);
        continue;
      }
      nanos now = now_locked();
      fire_due_locked(now);
      nanos due = earliest_locked();
      // With nothing installed the thread still wakes every 100 ms; install, mode changes and stop
      // wake it early.
      auto until = origin + (due == nanos::max() ? now + std::chrono::milliseconds(100) : due);
      wake.wait_until(guard, until);
    }
  }

  int install_locked(TIMER_CALLBACK cb, int hz)
  {
    // Integer nanoseconds: 60 Hz gives 16,666,666 ns, dropping two thirds of a nanosecond per
    // tick.
    nanos period(1000000000LL / hz);
    nanos now = now_locked();
    SLOT* free_slot = nullptr;
    for (SLOT& s : slots) {
      // A callback already present gets the new period and restarts one period from now, in the
      // same slot.
      if (s.cb == cb) {
        s.period = period;
        s.next_due = now + period;
        return 0;
      }
      if (!s.cb && !free_slot)
        free_slot = &s;
    }
    if (!free_slot)
      return -1;
    free_slot->cb = cb;
    free_slot->period = period;
    free_slot->next_due = now + period;
    return 0;
  }
};

TIMER& timer()
{
  // Destroyed at exit, where ~TIMER joins the thread.
  static TIMER t;
  return t;
}

}  // namespace

int platform_timer_start()
{
  TIMER& t = timer();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.running)
    return 0;
  t.origin = clock_type::now();
  t.virtual_now = nanos(0);
  t.stopping = false;
  t.manual = false;
  // A restart clears every slot, so only count_frame runs until more are installed.
  for (SLOT& s : t.slots)
    s = SLOT();
  frame_ticks.store(0);
  t.install_locked(count_frame, 60);
  t.thread = std::thread([&t] { t.run(); });
  t.running = true;
  return 0;
}

void platform_timer_stop()
{
  TIMER& t = timer();
  std::thread worker;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.running)
      return;
    t.stopping = true;
    t.running = false;
    // Moved out so the join happens without the lock, which run must retake to see stopping.
    worker = std::move(t.thread);
  }
  t.wake.notify_all();
  worker.join();
  std::lock_guard<std::mutex> guard(t.lock);
  for (SLOT& s : t.slots)
    s = SLOT();
  t.manual = false;
}

bool platform_timer_running()
{
  TIMER& t = timer();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.running;
}

int platform_timer_install(TIMER_CALLBACK cb, int hz)
{
  if (!cb || hz < 1 || hz > 1000)
    return -1;
  TIMER& t = timer();
  int result;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.running)
      return -1;
    result = t.install_locked(cb, hz);
  }
  t.wake.notify_all();
  return result;
}

void platform_timer_remove(TIMER_CALLBACK cb)
{
  TIMER& t = timer();
  std::lock_guard<std::mutex> guard(t.lock);
  // Nothing happens if cb is absent; the thread is not woken, so it may wake once at the old due
  // time and find nothing due.
  for (SLOT& s : t.slots)
    if (s.cb == cb)
      s = SLOT();
}

void platform_timer_set_manual(bool manual)
{
  TIMER& t = timer();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    // Setting the current mode again leaves the due times alone.
    if (t.manual == manual)
      return;
    if (manual) {
      // Whatever fell due before the switch is paid now, so the manual clock
      // starts owing nothing.
      t.virtual_now = t.now_locked();
      t.fire_due_locked(t.virtual_now);
    } else {
      // back on the real clock: nothing is owed for the time spent in manual mode
      nanos real = std::chrono::duration_cast<nanos>(clock_type::now() - t.origin);
      for (SLOT& s : t.slots)
        if (s.cb)
          s.next_due = real + s.period;
    }
    t.manual = manual;
  }
  t.wake.notify_all();
}

void platform_timer_advance(int ms)
{
  TIMER& t = timer();
  std::lock_guard<std::mutex> guard(t.lock);
  // Outside manual mode, or for 0 or negative ms, the clock stays put.
  if (!t.manual || ms <= 0)
    return;
  t.virtual_now += std::chrono::milliseconds(ms);
  t.fire_due_locked(t.virtual_now);
}
