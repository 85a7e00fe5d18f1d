#pragma once
#include <cstdint>

#include "base/byte_io.h"

// What travels to and from the master server, on a reliable connection: each
// message begins with its type byte. A server sends only the advertisement;
// the master learns the server's host from the connection itself.
enum MASTER_MESSAGE_TYPE : uint8_t {
  MASTER_ADVERTISEMENT = 0,
};

// 5 bytes: the type, the game port (the low 16 bits of sv_port), 2 reserved.
struct MASTER_ADVERTISEMENT_MSG {
  static constexpr MASTER_MESSAGE_TYPE TYPE = MASTER_ADVERTISEMENT;
  static constexpr size_t SIZE = 5;
  uint16_t game_port;
};
// False when the writer overflowed.
bool encode(BYTE_WRITER& w, const MASTER_ADVERTISEMENT_MSG& m);
