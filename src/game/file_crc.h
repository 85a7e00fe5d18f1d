#pragma once
#include <cstdint>

// The CRC-32 of a file's bytes (IEEE 802.3, as zlib computes it), which client
// and server compare to be sure they play the same level file.
// Answers 0 for a missing file, one that can't be read, an empty file, and
// anything that is not a regular file: a FIFO or a device would block or never
// end, and a peer names the files that get checked.
uint32_t file_crc32(const char* path);
