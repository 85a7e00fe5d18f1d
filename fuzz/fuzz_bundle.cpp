// The splitter of received bundles. Beyond what the sanitizers catch: no
// record may be empty (every reader takes a type byte first), every record
// must be the bytes of its entry in the input, and merging the records again
// must give back the part of the input that was split.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "object/packet_merger.h"

namespace {

[[noreturn]] void fail(const char* what, size_t at)
{
  std::fprintf(stderr, "fuzz_bundle: %s at %zu\n", what, at);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  LIST<PACKET_RECORD> records;
  PACKET_MERGER splitter(data, int32_t(size), &records);
  splitter.unmerge_packets(0, 1);

  size_t at = 0;
  for (LIST_NODE<PACKET_RECORD>* n = records.first(); n; n = n->next) {
    const PACKET_RECORD* r = n->get_data();
    if (r->data.empty()) fail("a record of 0 bytes", at);
    if (size_t(r->size()) + 3 > size - at) fail("a record beyond the input", at);
    if (std::memcmp(r->data.data(), data + at + 3, r->data.size()) != 0) fail("a record not from its entry", at);
    at += 3 + r->data.size();
  }
  if (splitter.found_invalid() == (at == size)) fail("the invalid-data flag wrong", at);

  if (records.first()) {
    PACKET_MERGER merger(&records, int32_t(size) + 1);
    int32_t merged_size = 0;
    const uint8_t* merged = merger.merge_packets(&merged_size);
    if (size_t(merged_size) != at || std::memcmp(merged, data, at) != 0) fail("a bundle not merged back", at);
    merger.free_merged();
  }
  packet_queue_clear(records);
  return 0;
}
