#pragma once
#include <cstdint>

// Milliseconds on the monotonic clock, cut to 32 bits: callers compare
// differences, which stay right across the wrap.
uint32_t platform_ms();

// Sleeps the calling thread; a value of 0 or less only yields.
void platform_sleep_ms(int ms);
