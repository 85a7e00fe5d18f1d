#pragma once
#include <atomic>
#include <cstdint>

// The program's clock thread. Allegro's own timer needs a display, and the
// dedicated server has none, so every mode counts time here: a thread on the
// steady clock that calls each installed callback at its rate and counts the
// 60 Hz frame counter. Callbacks run on that thread and must only count.

using TIMER_CALLBACK = void (*)();

// Counted up 60 times a second while the timer runs; its reader may zero it.
extern std::atomic<int32_t> frame_ticks;

// Starts the thread (0) or reports that it was already running (0 as well).
int platform_timer_start();
// Stops the thread and forgets every callback.
void platform_timer_stop();
bool platform_timer_running();

// Calls cb hz times a second; 0 on success, -1 when the timer is not running,
// the rate is out of range or every slot is taken. Installing a callback again
// changes its rate.
int platform_timer_install(TIMER_CALLBACK cb, int hz);
void platform_timer_remove(TIMER_CALLBACK cb);

// Test hook: in manual mode the thread stands still and time moves only by
// platform_timer_advance, which fires every callback that falls due, in order,
// so fixed-step loops can be driven one tick at a time.
void platform_timer_set_manual(bool manual);
void platform_timer_advance(int ms);
