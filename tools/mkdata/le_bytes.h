#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The little-endian byte stream that the WAV and module files are made of.
class LE_BYTES {
 public:
  void reserve(size_t n) { out.reserve(n); }
  void u8(unsigned v) { out.push_back(uint8_t(v)); }
  void u16(unsigned v)
  {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  void u32(uint32_t v)
  {
    u16(v & 0xffff);
    u16(v >> 16);
  }
  // Exactly size bytes: cut, or padded with pad.
  void text(const std::string& s, size_t size, uint8_t pad = 0)
  {
    for (size_t i = 0; i < size; ++i)
      u8(i < s.size() ? uint8_t(s[i]) : pad);
  }
  void zeros(size_t n) { out.insert(out.end(), n, 0); }
  size_t size() const { return out.size(); }
  void patch_u16(size_t at, unsigned v)
  {
    out[at] = uint8_t(v & 0xff);
    out[at + 1] = uint8_t((v >> 8) & 0xff);
  }

  std::vector<unsigned char> out;
};
