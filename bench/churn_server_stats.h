#pragma once
#include <atomic>
#include <cstdint>

// What the dedicated server of server_churn_bench publishes while it runs, in
// a small file that it and the benchmark both map: reading it costs the
// server nothing, where asking it over the network would add to the load
// being measured.
struct CHURN_SERVER_STATS {
  // Session ticks run so far.
  std::atomic<uint64_t> ticks;
  // Closed connections still resending their last messages, sampled every
  // tenth tick: the sum of the samples and their number.
  std::atomic<uint64_t> lingering_sum;
  std::atomic<uint64_t> lingering_samples;
};

// Shared between two processes, so it must not hide a lock in either.
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the counters need lock-free 64-bit atomics");
