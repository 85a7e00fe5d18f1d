/*
 * Implements the bundle format: merging moves records from a queue into a private list and writes
 * them as marked, length-prefixed entries into an owned buffer, after which the caller frees or
 * puts back what was taken; splitting walks a received bundle and appends one new record per
 * entry.
 */
#include "object/packet_merger.h"

#include <new>

#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/byte_io.h"

namespace {
// 0xFF and the 16-bit length.
constexpr int32_t ENTRY_HEADER = 3;
constexpr uint8_t ENTRY_MARK = 0xFF;
}  // namespace

void packet_queue_clear(LIST<PACKET_RECORD>& queue)
{
  for (LIST_NODE<PACKET_RECORD>* n = queue.first(); n; n = n->next)
    delete n->get_data();
  queue.clear();
}

PACKET_MERGER::PACKET_MERGER(LIST<PACKET_RECORD>* source_queue, int32_t max) : source(source_queue), max_size(max)
{
}

PACKET_MERGER::PACKET_MERGER(const uint8_t* data, int32_t size, LIST<PACKET_RECORD>* result_list)
    : result(result_list), input(data), input_size(size)
{
}

PACKET_MERGER::~PACKET_MERGER() = default;

const uint8_t* PACKET_MERGER::merge_packets(int32_t* size)
{
  if (size)
    *size = 0;
  if (!source || !source->first())
    return nullptr;
  taken.clear();
  int32_t total = 0;
  LIST_NODE<PACKET_RECORD>* front;
  // Each entry costs its size plus 3 header bytes and the total stays strictly below max_size:
  // with max 100, entries of 40 and 40 make 86, and one of 10 still fits at 99.
  while ((front = source->first()) && front->get_data()->size() + total + ENTRY_HEADER < max_size) {
    total += front->get_data()->size() + ENTRY_HEADER;
    taken.append(front->get_data());
    source->remove(front);
  }
  // Nothing fit, so the front record goes alone; only here can a bundle reach max_size.
  if (!taken.first()) {
    front = source->first();
    total = front->get_data()->size() + ENTRY_HEADER;
    taken.append(front->get_data());
    source->remove(front);
  }

  bundle.clear();
  bundle.reserve(size_t(total));
  BYTE_WRITER out(bundle);
  for (LIST_NODE<PACKET_RECORD>* n = taken.first(); n; n = n->next) {
    const PACKET_RECORD* r = n->get_data();
    out.u8(ENTRY_MARK);
    out.u16(uint16_t(r->size()));
    out.bytes(r->data.data(), r->data.size());
  }
  if (int32_t(out.size()) != total)
    fatal_error("pos != size: %d != %d", int32_t(out.size()), total);
  if (size)
    *size = total;
  // Points into the merger's own buffer, valid until the next merge or its destruction.
  return bundle.data();
}

void PACKET_MERGER::free_merged()
{
  packet_queue_clear(taken);
}

void PACKET_MERGER::restore_merged()
{
  if (!source)
    return;
  // Prepending from the last taken keeps the order: A, B taken go back as B then A, leaving A, B
  // in front.
  for (LIST_NODE<PACKET_RECORD>* n = taken.last(); n; n = n->prev)
    source->prepend(n->get_data());
  taken.clear();
}

LIST<PACKET_RECORD>* PACKET_MERGER::unmerge_packets(int32_t delay, uint8_t reliable)
{
  // Reset per call, so found_invalid covers only this split.
  invalid = false;
  if (!input || input_size < 1)
    return nullptr;
  if (!result) {
    system_log_level(LOG_LEVEL_ERROR, "PACKET_MERGER::unmerge_packets(): no result data structure given");
    return nullptr;
  }
  BYTE_READER in(input, size_t(input_size));
  while (!in.at_end()) {
    int32_t at = int32_t(in.position());
    uint8_t mark = in.u8();
    uint16_t n = in.u16();
    // An empty entry would be a record without even its type byte, which
    // every reader of a record takes first.
    if (in.error() || mark != ENTRY_MARK || n == 0 || n > in.remaining()) {
      static LOG_LIMITER limit;
      limit.log(LOG_LEVEL_ERROR, "PACKET_MERGER: invalid data at %d", at);
      invalid = true;
      break;
    }
    PACKET_RECORD* r = new (std::nothrow) PACKET_RECORD;
    if (!r)
      fatal_error("! ERROR: PACKET_MERGER::unmerge_packets(): out of memory");
    r->data.resize(n);
    in.bytes(r->data.data(), n);
    r->reliable = reliable;
    r->delay = delay;
    result->append(r);
  }
  return result;
}
