#pragma once
#include <cstdint>
#include <vector>

#include "base/list.h"

// One queued message. The server's and client's queues and every object's
// event queue are LIST<PACKET_RECORD>, oldest first; the queue's owner frees
// the records (packet_queue_clear).
struct PACKET_RECORD {
  std::vector<uint8_t> data;  // at most 65535 bytes: its bundle length is 16 bits
  uint8_t reliable = 0;       // the path it came on or goes by
  // Ticks until it is ready: set when made from a received bundle, counted
  // down by the queue's owner; ready below 1.
  int32_t delay = 0;

  int32_t size() const { return int32_t(data.size()); }
};

// Deletes every record of the queue and empties it.
void packet_queue_clear(LIST<PACKET_RECORD>& queue);

// Bundles queued messages into one datagram and splits received bundles back
// into messages. A bundle is a run of entries, each 0xFF, a 16-bit
// little-endian length n, then the n bytes of the message.
//
// Merging: make the merger over a queue, merge_packets, send, then exactly one
// of free_merged (sent) or restore_merged (not sent), then delete the merger.
// Splitting: make it over a received bundle and call unmerge_packets.
class PACKET_MERGER {
 public:
  // A merger taking from the front of source, bundles below max_size.
  PACKET_MERGER(LIST<PACKET_RECORD>* source, int32_t max_size);
  // A splitter over size bytes of bundle (not copied; must outlive the
  // splitter) appending to result.
  PACKET_MERGER(const uint8_t* bundle, int32_t size, LIST<PACKET_RECORD>* result);
  // Frees the bundle; records still taken and not freed or restored are
  // lost to the queue, so callers always free or restore.
  ~PACKET_MERGER();
  PACKET_MERGER(const PACKET_MERGER&) = delete;
  PACKET_MERGER& operator=(const PACKET_MERGER&) = delete;

  // Takes records from the front of the queue while each still fits below
  // the maximum (the first that doesn't ends the bundle) and bundles them; a
  // front record larger than the maximum travels alone. Null when the queue
  // is missing or empty; size gets the bundle's size.
  const uint8_t* merge_packets(int32_t* size);
  // The bundle was sent: frees the records taken into it.
  void free_merged();
  // The bundle was not sent: the taken records go back to the front of the
  // queue in their order.
  void restore_merged();

  // Appends one record per entry to the result list and returns it; null
  // without a bundle or list. An entry without its 0xFF, one that runs past
  // the end and an empty one end the split with a rate-limited log line; the
  // records before it stay.
  LIST<PACKET_RECORD>* unmerge_packets(int32_t delay, uint8_t reliable);
  // Whether the last split stopped at malformed data.
  bool found_invalid() const { return invalid; }

 private:
  std::vector<uint8_t> bundle;
  LIST<PACKET_RECORD> taken;
  LIST<PACKET_RECORD>* source = nullptr;
  LIST<PACKET_RECORD>* result = nullptr;
  const uint8_t* input = nullptr;
  int32_t input_size = 0;
  int32_t max_size = 0;
  bool invalid = false;
};
