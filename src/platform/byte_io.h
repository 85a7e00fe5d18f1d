#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The one coder for bytes that go to or come from a file or the network:
// little-endian integers, IEEE-754 floats, and fixed NUL-padded text arrays,
// written field by field so a layout never depends on a compiler's struct.
// Header-only and free of the rest of the program, on the lowest floor, so the
// link layer, the data builder and the tests use the same coder as the game.

// Appends to a vector, or fills a caller's buffer of fixed capacity. A write
// that doesn't fit a fixed buffer sets overflow() and writes nothing, nor does
// any write after it, so a record is checked once at its end.
class BYTE_WRITER {
 public:
  explicit BYTE_WRITER(std::vector<uint8_t>& out) : vec(&out) {}
  BYTE_WRITER(uint8_t* buffer, size_t capacity) : buf(buffer), cap(buffer ? capacity : 0) {}

  void u8(uint8_t v) { put(&v, 1); }
  void i8(int8_t v) { u8(uint8_t(v)); }
  void u16(uint16_t v)
  {
    uint8_t b[2];
    encode16(b, v);
    put(b, 2);
  }
  void i16(int16_t v) { u16(uint16_t(v)); }
  void u32(uint32_t v)
  {
    uint8_t b[4];
    encode32(b, v);
    put(b, 4);
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  // Most significant byte first: the one field that order was chosen for is
  // the link layer's connect stamp.
  void u32_be(uint32_t v)
  {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    put(b, 4);
  }
  // The float's IEEE-754 bits, as a u32.
  void f32(float v)
  {
    uint32_t bits;
    static_assert(sizeof bits == sizeof v, "32-bit float");
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void bytes(const void* p, size_t n) { put(p, n); }
  // n zero bytes: reserved and padding fields.
  void zeros(size_t n)
  {
    if (!fits(n))
      return;
    if (vec) {
      vec->insert(vec->end(), n, 0);
    } else {
      std::memset(buf + used, 0, n);
      used += n;
    }
  }
  // A fixed char array of array_size bytes: at most array_size - 1 characters
  // of s (up to its NUL), then NULs, so a reader always finds a terminator.
  void text(const char* s, size_t array_size)
  {
    if (array_size == 0 || !fits(array_size))
      return;
    size_t n = 0;
    if (s)
      while (n + 1 < array_size && s[n])
        ++n;
    put(s, n);
    zeros(array_size - n);
  }
  // Rewrites bytes already written (a size known only after what follows).
  // Positions count from the start of the vector or buffer; a patch outside
  // what was written counts as an overflow.
  void patch_u16(size_t at, uint16_t v)
  {
    uint8_t* p = patch_at(at, 2);
    if (p)
      encode16(p, v);
  }
  void patch_u32(size_t at, uint32_t v)
  {
    uint8_t* p = patch_at(at, 4);
    if (p)
      encode32(p, v);
  }

  // The vector's size, or the bytes written into the buffer.
  size_t size() const { return vec ? vec->size() : used; }
  bool overflow() const { return failed; }

 private:
  static void encode16(uint8_t* b, uint16_t v)
  {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
  }
  static void encode32(uint8_t* b, uint32_t v)
  {
    encode16(b, uint16_t(v));
    encode16(b + 2, uint16_t(v >> 16));
  }
  bool fits(size_t n)
  {
    if (failed)
      return false;
    if (vec || n <= cap - used)
      return true;
    failed = true;
    return false;
  }
  void put(const void* p, size_t n)
  {
    if (n == 0 || !fits(n))
      return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (vec) {
      vec->insert(vec->end(), b, b + n);
    } else {
      std::memcpy(buf + used, b, n);
      used += n;
    }
  }
  uint8_t* patch_at(size_t at, size_t n)
  {
    if (failed)
      return nullptr;
    if (at > size() || n > size() - at) {
      failed = true;
      return nullptr;
    }
    return vec ? vec->data() + at : buf + at;
  }

  std::vector<uint8_t>* vec = nullptr;
  uint8_t* buf = nullptr;
  size_t cap = 0;
  size_t used = 0;
  bool failed = false;
};

// Reads (data, size) and never touches a byte outside it. A read past the end
// sets error() and moves to the end; from then on every read answers 0 and
// copies nothing (destinations are zeroed), so a record's fields are read in a
// row and checked once.
class BYTE_READER {
 public:
  BYTE_READER(const void* data, size_t size) : p(static_cast<const uint8_t*>(data)), n(data ? size : 0) {}

  uint8_t u8()
  {
    const uint8_t* b = take(1);
    return b ? b[0] : 0;
  }
  int8_t i8() { return int8_t(u8()); }
  uint16_t u16()
  {
    const uint8_t* b = take(2);
    return b ? uint16_t(b[0] | b[1] << 8) : 0;
  }
  int16_t i16() { return int16_t(u16()); }
  uint32_t u32()
  {
    const uint8_t* b = take(4);
    return b ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24 : 0;
  }
  int32_t i32() { return int32_t(u32()); }
  uint32_t u32_be()
  {
    const uint8_t* b = take(4);
    return b ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]) : 0;
  }
  float f32()
  {
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void bytes(void* dst, size_t count)
  {
    const uint8_t* b = take(count);
    // An empty vector's data() may be null, and memcpy wants a pointer even
    // for no bytes.
    if (b && count)
      std::memcpy(dst, b, count);
    else if (!b && dst && count)
      std::memset(dst, 0, count);
  }
  // A fixed char array of array_size bytes into dst (array_size bytes too):
  // the characters up to the first NUL, at most array_size - 1, and always a
  // terminator, whether or not the stored array had one.
  void text(char* dst, size_t array_size)
  {
    if (array_size == 0)
      return;
    const uint8_t* b = take(array_size);
    size_t len = 0;
    if (b)
      while (len + 1 < array_size && b[len])
        ++len;
    if (len)
      std::memcpy(dst, b, len);
    dst[len] = 0;
  }
  // A u32 count of elements of element_size bytes each that are to follow:
  // an error, and 0, when it is above max or more than what is left can hold.
  uint32_t count(size_t element_size, uint32_t max) { return checked_count(u32(), element_size, max); }
  // The same for counts stored in 16 and 8 bits.
  uint16_t count_u16(size_t element_size, uint16_t max) { return uint16_t(checked_count(u16(), element_size, max)); }
  uint8_t count_u8(size_t element_size, uint8_t max) { return uint8_t(checked_count(u8(), element_size, max)); }
  void skip(size_t count) { take(count); }

  size_t remaining() const { return n - pos; }
  size_t position() const { return pos; }
  bool at_end() const { return pos == n; }
  bool error() const { return failed; }

 private:
  const uint8_t* take(size_t count)
  {
    if (failed)
      return nullptr;
    if (count > n - pos) {
      fail();
      return nullptr;
    }
    const uint8_t* b = p + pos;
    pos += count;
    return b;
  }
  void fail()
  {
    failed = true;
    pos = n;
  }
  uint32_t checked_count(uint32_t value, size_t element_size, uint32_t max)
  {
    if (failed)
      return 0;
    if (value > max || (element_size && value > remaining() / element_size)) {
      fail();
      return 0;
    }
    return value;
  }

  const uint8_t* p;
  size_t n;
  size_t pos = 0;
  bool failed = false;
};
