#pragma once
#include <algorithm>
#include <cstdint>

// The bytes a peer of the game sent and received, and the rates taken from
// them every 50 ticks: bytes per 50 ticks, which is bytes per second. The
// totals only grow, so they are 64-bit: a busy server passes 2^31 bytes
// within the hour.
struct TRAFFIC {
  int64_t sent = 0;
  int64_t received = 0;
  int32_t out_rate = 0;
  int32_t out_rate_max = 0;
  int32_t in_rate = 0;
  int32_t in_rate_max = 0;

  void sample()
  {
    out_rate = rate(sent - sent_at_sample);
    out_rate_max = std::max(out_rate_max, out_rate);
    sent_at_sample = sent;
    in_rate = rate(received - received_at_sample);
    in_rate_max = std::max(in_rate_max, in_rate);
    received_at_sample = received;
  }

 private:
  static int32_t rate(int64_t bytes) { return int32_t(std::min<int64_t>(bytes, INT32_MAX)); }

  int64_t sent_at_sample = 0;
  int64_t received_at_sample = 0;
};
