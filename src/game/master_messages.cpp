/*
 * Encodes the messages sent to the master and decodes the list parts it sends back, through the
 * byte writer and reader.
 */
#include "game/master_messages.h"

bool encode(BYTE_WRITER& w, const MASTER_ADVERTISEMENT_MSG& m)
{
  w.u8(m.TYPE);
  w.u16(m.game_port);
  w.zeros(2);
  return !w.overflow();
}

bool encode(BYTE_WRITER& w, const MASTER_LIST_REQUEST_MSG& m)
{
  w.u8(m.TYPE);
  return !w.overflow();
}

bool decode(const uint8_t* data, size_t size, MASTER_LIST_MSG& m)
{
  BYTE_READER r(data, size);
  const uint8_t type = r.u8();
  const size_t count = r.u8();
  if (r.error() || (type != MASTER_LIST_PART && type != MASTER_LIST_END))
    return false;
  // Reached only after both header bytes were read, so size is at least 2; size 14 gives 2
  // entries.
  const size_t present = (size - MASTER_LIST_MSG::HEADER_SIZE) / MASTER_LIST_MSG::ENTRY_SIZE;
  size_t n = count < present ? count : present;
  if (n > size_t(MASTER_LIST_MSG::MAX_ENTRIES))
    n = size_t(MASTER_LIST_MSG::MAX_ENTRIES);
  m.last = type == MASTER_LIST_END;
  m.count = int(n);
  for (size_t k = 0; k < n; k++) {
    r.bytes(m.entries[k].address, 4);
    m.entries[k].port = r.u16();
  }
  return !r.error();
}
