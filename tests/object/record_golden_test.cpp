#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "base/byte_io.h"
#include "object/net_numbers.h"

namespace {

using BYTES = std::vector<uint8_t>;

BYTES encode(const std::function<void(BYTE_WRITER&)>& write)
{
  BYTES out;
  BYTE_WRITER w(out);
  write(w);
  return out;
}

struct FIXED_CASE {
  float value;
  BYTES bytes;
  float decoded;
};

const FIXED_CASE fixed_cases[] = {
    {1.25f, {0x01, 0x19}, 1.25f},
    {-1.25f, {0xFF, 0xE7}, -1.25f},
    {-0.5f, {0x00, 0xCE}, -0.5f},
    {0.7f, {0x00, 0x46}, 0.7f},  // 70 hundredths: computed in float
    {5.0f, {0x05, 0x00}, 5.0f},
    {127.99f, {0x7F, 0x63}, 127.99f},
    {300.0f, {0x7F, 0x63}, 127.99f},  // saturates
    {-1e9f, {0x81, 0x9D}, -127.99f},
    {std::numeric_limits<float>::infinity(), {0x7F, 0x63}, 127.99f},
    {std::numeric_limits<float>::quiet_NaN(), {0x00, 0x00}, 0.0f},
};

struct ANGLE_CASE {
  float degrees;
  uint8_t byte;
  float as_unsigned;
  float as_signed;
};

const ANGLE_CASE angle_cases[] = {
    {0.0f, 0x00, 0.0f, 0.0f},
    {90.0f, 0x40, 90.0f, 90.0f},
    {270.0f, 0xC0, 270.0f, -90.0f},
    {359.0f, 0xFF, 358.59375f, -1.40625f},
    {365.0f, 0x03, 4.21875f, 4.21875f},      // a turn past 360: same direction
    {-5.0f, 0xFD, 355.78125f, -4.21875f},    // truncated toward zero, as ever
    {3690.0f, 0x40, 90.0f, 90.0f},           // whole turns change nothing
    {std::numeric_limits<float>::quiet_NaN(), 0x00, 0.0f, 0.0f},
};

struct POSITION_CASE {
  int32_t x;
  BYTES bytes;
};

const POSITION_CASE position_cases[] = {
    {1000, {0x08, 0x1F, 0x00}},
    {-45, {0xF3, 0xFF, 0xFF}},
    {0, {0x00, 0x00, 0x00}},
    {31, {0x1F, 0x00, 0x00}},
    {-32, {0x00, 0xFF, 0xFF}},
    {1048575, {0x1F, 0xFF, 0x7F}},
    {-1048575, {0xE1, 0x01, 0x80}},
};

}  // namespace

TEST(ObjRecordGolden, FixedValues)
{
  for (const FIXED_CASE& c : fixed_cases) {
    SCOPED_TRACE(c.value);
    BYTES bytes = encode([&](BYTE_WRITER& w) { write_fixed16(w, c.value); });
    EXPECT_EQ(bytes, c.bytes);
    BYTE_READER r(c.bytes.data(), c.bytes.size());
    EXPECT_FLOAT_EQ(read_fixed16(r), c.decoded);
  }
}

TEST(ObjRecordGolden, AngleBytes)
{
  for (const ANGLE_CASE& c : angle_cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(angle_to_byte(c.degrees), c.byte);
    EXPECT_EQ(angle_from_byte(c.byte), c.as_unsigned);
    EXPECT_EQ(signed_angle_from_byte(c.byte), c.as_signed);
  }
}

TEST(ObjRecordGolden, Positions)
{
  for (const POSITION_CASE& c : position_cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(encode([&](BYTE_WRITER& w) { write_position(w, c.x); }), c.bytes);
    BYTE_READER r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(read_position(r), c.x);
  }
}
