#pragma once
#include <cstdint>

#include "platform/byte_io.h"

// What travels to and from the master server, on a reliable connection: each
// message begins with its type byte. A server sends only the advertisement;
// the master learns the server's host from the connection itself. A browser
// sends the list request and reads the list in one or more parts.
enum MASTER_MESSAGE_TYPE : uint8_t {
  MASTER_ADVERTISEMENT = 0,
  MASTER_LIST_REQUEST = 1,
  MASTER_LIST_PART = 2,  // more parts follow
  MASTER_LIST_END = 3,   // the last part
};

// 5 bytes: the type, the game port (the low 16 bits of sv_port), 2 reserved.
struct MASTER_ADVERTISEMENT_MSG {
  static constexpr MASTER_MESSAGE_TYPE TYPE = MASTER_ADVERTISEMENT;
  static constexpr size_t SIZE = 5;
  uint16_t game_port;
};
// False when the writer overflowed.
bool encode(BYTE_WRITER& w, const MASTER_ADVERTISEMENT_MSG& m);

// 1 byte: the type alone.
struct MASTER_LIST_REQUEST_MSG {
  static constexpr MASTER_MESSAGE_TYPE TYPE = MASTER_LIST_REQUEST;
  static constexpr size_t SIZE = 1;
};
// False when the writer overflowed.
bool encode(BYTE_WRITER& w, const MASTER_LIST_REQUEST_MSG& m);

// One listed server: its IPv4 address in dotted order and its game port.
struct MASTER_LIST_ENTRY {
  uint8_t address[4];
  uint16_t port;
};

// A part of the list: the type, a count byte, then count entries of 6 bytes
// (the address, the port little-endian). A part is at most MAX_SIZE bytes.
struct MASTER_LIST_MSG {
  static constexpr size_t HEADER_SIZE = 2;
  static constexpr size_t ENTRY_SIZE = 6;
  static constexpr size_t MAX_SIZE = 1000;
  static constexpr int MAX_ENTRIES = int((MAX_SIZE - HEADER_SIZE) / ENTRY_SIZE);
  bool last;
  // The entries the message holds: its count byte, cut to those present.
  int count;
  MASTER_LIST_ENTRY entries[MAX_ENTRIES];
};
// False when data is shorter than the header or its type is no list part.
// A count above what the bytes hold reads only the entries present, and
// never more than MAX_ENTRIES.
bool decode(const uint8_t* data, size_t size, MASTER_LIST_MSG& m);
