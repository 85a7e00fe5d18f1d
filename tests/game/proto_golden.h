#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_io.h"

// One message per row: a record, the bytes it must encode to (written out by
// hand from the catalogue), and a check that decoding the bytes gives the
// record back. The unit tests run the table; the fuzz seeds are its bytes.
struct PROTO_GOLDEN_ROW {
  const char* name;    // the fuzz target's suffix: fuzz_msg_<name>
  std::vector<uint8_t> bytes;
  size_t min_size;     // the catalogue size; the bytes hold more when a part varies
  // Null for a message encoded elsewhere (MSG_REPLICATION).
  std::function<bool(BYTE_WRITER&)> encode;
  // Decodes (data, size): REFUSED when the decoder answers false, else
  // whether it gave the row's record back.
  enum RESULT { REFUSED, SAME, DIFFERENT };
  std::function<RESULT(const uint8_t*, size_t)> decode;
};

const std::vector<PROTO_GOLDEN_ROW>& proto_golden_table();
