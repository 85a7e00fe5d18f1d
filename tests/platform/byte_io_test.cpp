#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace {

// One record with a field of every kind, as both sides lay it out.
struct RECORD {
  uint8_t a;
  int8_t b;
  uint16_t c;
  int16_t d;
  uint32_t e;
  int32_t f;
  float g;
  char name[8];
  uint8_t raw[3];
  uint32_t stamp;  // most significant byte first
};

const RECORD sample = {0xFE, -2, 0xBEEF, -300, 0xDEADBEEF, -70000, 1.5f, "ship", {7, 8, 9}, 0x01020304};

void write_record(BYTE_WRITER& w, const RECORD& r)
{
  w.u8(r.a);
  w.i8(r.b);
  w.u16(r.c);
  w.i16(r.d);
  w.u32(r.e);
  w.i32(r.f);
  w.f32(r.g);
  w.text(r.name, sizeof r.name);
  w.bytes(r.raw, sizeof r.raw);
  w.u32_be(r.stamp);
}

RECORD read_record(BYTE_READER& rd)
{
  RECORD r;
  std::memset(&r, 0x55, sizeof r);  // anything a read leaves behind shows
  r.a = rd.u8();
  r.b = rd.i8();
  r.c = rd.u16();
  r.d = rd.i16();
  r.e = rd.u32();
  r.f = rd.i32();
  r.g = rd.f32();
  rd.text(r.name, sizeof r.name);
  rd.bytes(r.raw, sizeof r.raw);
  r.stamp = rd.u32_be();
  return r;
}

// Where each field ends in the written record.
const size_t field_ends[] = {1, 2, 4, 6, 10, 14, 18, 26, 29, 33};

// A copy of exactly n bytes on the heap, so a read past it is caught by the
// address sanitizer.
std::unique_ptr<uint8_t[]> exact_copy(const std::vector<uint8_t>& bytes, size_t n)
{
  std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
  if (n)
    std::memcpy(copy.get(), bytes.data(), n);
  return copy;
}

}  // namespace

TEST(ByteWriter, LaysOutFieldsInTheirByteOrderAndPaddedText)
{
  std::vector<uint8_t> out;
  BYTE_WRITER w(out);
  write_record(w, sample);
  const std::vector<uint8_t> expected = {
      0xFE, 0xFE,                                // u8, i8 -2
      0xEF, 0xBE, 0xD4, 0xFE,                    // u16, i16 -300
      0xEF, 0xBE, 0xAD, 0xDE, 0x90, 0xEE, 0xFE, 0xFF,  // u32, i32 -70000
      0x00, 0x00, 0xC0, 0x3F,                    // 1.5f
      's', 'h', 'i', 'p', 0, 0, 0, 0,            // text[8]
      7, 8, 9,                                   // bytes
      1, 2, 3, 4};                               // u32_be
  EXPECT_EQ(out, expected);
  EXPECT_EQ(w.size(), expected.size());
  EXPECT_FALSE(w.overflow());
}

TEST(ByteWriter, TextKeepsRoomForItsTerminator)
{
  struct CASE {
    const char* s;
    size_t array_size;
    std::vector<uint8_t> bytes;
  };
  const CASE cases[] = {
      {"abcd", 4, {'a', 'b', 'c', 0}},
      {"abc", 4, {'a', 'b', 'c', 0}},
      {"", 3, {0, 0, 0}},
      {nullptr, 2, {0, 0}},
      {"abc", 1, {0}},
      {"abc", 0, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.s ? c.s : "(null)") << " in " << c.array_size);
    std::vector<uint8_t> out;
    BYTE_WRITER w(out);
    w.text(c.s, c.array_size);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(ByteWriter, FixedBufferStopsAtItsCapacityForGood)
{
  uint8_t buf[8];
  std::memset(buf, 0xAA, sizeof buf);
  BYTE_WRITER w(buf, 6);
  w.u32(0x04030201);
  w.u32(0x08070605);  // doesn't fit: nothing of it is written
  w.u8(9);            // would fit, but the record is already broken
  EXPECT_TRUE(w.overflow());
  EXPECT_EQ(w.size(), 4u);
  const uint8_t expected[8] = {1, 2, 3, 4, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(0, std::memcmp(buf, expected, sizeof buf));

  uint8_t exact[4];
  BYTE_WRITER fill(exact, sizeof exact);
  fill.u16(1);
  fill.text("x", 2);
  EXPECT_FALSE(fill.overflow());
  fill.zeros(1);
  EXPECT_TRUE(fill.overflow());
}

TEST(ByteWriter, PatchesOnlyWhatWasWritten)
{
  std::vector<uint8_t> out;
  BYTE_WRITER w(out);
  w.u16(0);
  w.u32(0);
  w.patch_u16(0, 0x0201);
  w.patch_u32(2, 0x06050403);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(w.overflow());
  w.patch_u32(3, 0);  // one byte past the end
  EXPECT_TRUE(w.overflow());
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(ByteReader, EveryPrefixOfARecordReadsWhatIsThereAndFailsOnce)
{
  std::vector<uint8_t> full;
  BYTE_WRITER w(full);
  write_record(w, sample);
  ASSERT_EQ(full.size(), field_ends[std::size(field_ends) - 1]);

  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "prefix of " << n << " bytes");
    std::unique_ptr<uint8_t[]> bytes = exact_copy(full, n);
    BYTE_READER rd(bytes.get(), n);
    RECORD r = read_record(rd);
    EXPECT_EQ(rd.error(), n < full.size());
    EXPECT_TRUE(rd.at_end());
    EXPECT_EQ(rd.remaining(), 0u);

    // A field wholly inside the prefix reads its value; every later one 0.
    auto whole = [&](int field) { return n >= field_ends[field]; };
    EXPECT_EQ(r.a, whole(0) ? sample.a : 0);
    EXPECT_EQ(r.b, whole(1) ? sample.b : 0);
    EXPECT_EQ(r.c, whole(2) ? sample.c : 0);
    EXPECT_EQ(r.d, whole(3) ? sample.d : 0);
    EXPECT_EQ(r.e, whole(4) ? sample.e : 0u);
    EXPECT_EQ(r.f, whole(5) ? sample.f : 0);
    EXPECT_EQ(r.g, whole(6) ? sample.g : 0.0f);
    EXPECT_STREQ(r.name, whole(7) ? sample.name : "");
    const uint8_t none[3] = {0, 0, 0};
    EXPECT_EQ(0, std::memcmp(r.raw, whole(8) ? sample.raw : none, 3));
    EXPECT_EQ(r.stamp, whole(9) ? sample.stamp : 0u);
  }
}

TEST(ByteReader, CountsAreBoundedByTheirMaximumAndByWhatIsLeft)
{
  struct CASE {
    uint32_t stored;
    size_t element_size;
    uint32_t max;
    size_t following;  // bytes after the count
    bool ok;
  };
  const CASE cases[] = {
      {3, 4, 3, 12, true},            // at both bounds
      {4, 4, 3, 16, false},           // above the maximum
      {3, 4, 10, 11, false},          // one byte short
      {0, 4, 10, 0, true},            // empty list
      {5, 0, 5, 0, true},             // zero-size elements: only the maximum
      {0xFFFFFFFF, 8, 0xFFFFFFFF, 16, false},  // the product would overflow
      {0x20000001, 8, 0xFFFFFFFF, 8, false},   // wraps to 8 in 32 bits
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " of " << c.element_size << " max " << c.max << " with "
                                    << c.following);
    std::vector<uint8_t> bytes;
    BYTE_WRITER w(bytes);
    w.u32(c.stored);
    w.zeros(c.following);
    BYTE_READER rd(bytes.data(), bytes.size());
    EXPECT_EQ(rd.count(c.element_size, c.max), c.ok ? c.stored : 0u);
    EXPECT_EQ(rd.error(), !c.ok);
    EXPECT_EQ(rd.remaining(), c.ok ? c.following : 0u);
  }

  // Narrow counts keep the same rules.
  const uint8_t narrow[] = {2, 0, 9, 9, 9, 9, 3};
  BYTE_READER rd(narrow, sizeof narrow);
  EXPECT_EQ(rd.count_u16(2, 2), 2);
  EXPECT_EQ(rd.count_u8(1, 2), 0);  // 9 is above 2
  EXPECT_TRUE(rd.error());
}

TEST(ByteReader, TextWithoutTerminatorIsCutAndTerminated)
{
  const char stored[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  char dst[6];
  BYTE_READER rd(stored, sizeof stored);
  rd.text(dst, sizeof dst);
  EXPECT_STREQ(dst, "abcde");
  EXPECT_TRUE(rd.at_end());
  EXPECT_FALSE(rd.error());

  // What follows the first NUL is padding, not text.
  const char padded[6] = {'h', 'i', 0, 'x', 'y', 0};
  BYTE_READER rd2(padded, sizeof padded);
  std::memset(dst, 0x55, sizeof dst);
  rd2.text(dst, sizeof dst);
  EXPECT_STREQ(dst, "hi");
}

TEST(ByteReader, AfterAnErrorEveryReadAnswersZeroAndCopiesNothing)
{
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE_READER rd(bytes, sizeof bytes);
  EXPECT_EQ(rd.u16(), 0x0201);
  rd.skip(7);  // one more than is left
  ASSERT_TRUE(rd.error());

  EXPECT_EQ(rd.u8(), 0);
  EXPECT_EQ(rd.u32(), 0u);
  EXPECT_EQ(rd.f32(), 0.0f);
  EXPECT_EQ(rd.count(0, 10), 0u);
  char name[4] = {'x', 'x', 'x', 0};
  rd.text(name, sizeof name);
  EXPECT_STREQ(name, "");
  uint8_t raw[2] = {9, 9};
  rd.bytes(raw, sizeof raw);
  EXPECT_EQ(raw[0] | raw[1], 0);
  EXPECT_EQ(rd.remaining(), 0u);
  EXPECT_TRUE(rd.error());

  BYTE_READER none(nullptr, 16);  // no data reads as empty
  EXPECT_EQ(none.u8(), 0);
  EXPECT_TRUE(none.error());
}

// Zero bytes into an empty vector's storage (data() may be null) reads
// nothing, and is no error.
TEST(ByteReader, NoBytesIntoNoStorage)
{
  const uint8_t bytes[] = {1, 2};
  BYTE_READER rd(bytes, sizeof bytes);
  std::vector<uint8_t> empty;
  rd.bytes(empty.data(), 0);
  rd.bytes(nullptr, 0);
  EXPECT_FALSE(rd.error());
  EXPECT_EQ(rd.remaining(), 2u);
}
