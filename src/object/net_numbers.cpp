#include "object/net_numbers.h"

#include <cmath>

void write_fixed16(BYTE_WRITER& out, float v)
{
  int whole = 0, hundredths = 0;
  if (v >= 127.99f) {
    whole = 127;
    hundredths = 99;
  } else if (v <= -127.99f) {
    whole = -127;
    hundredths = -99;
  } else if (!std::isnan(v)) {
    whole = int(v);
    // In float: 0.7f x 100 is 70 in float arithmetic, 69 in double.
    hundredths = int((v - float(whole)) * 100.0f);
  }
  out.i8(int8_t(whole));
  out.i8(int8_t(hundredths));
}

float read_fixed16(BYTE_READER& in)
{
  int8_t whole = in.i8();
  int8_t hundredths = in.i8();
  return float(whole) + float(hundredths) / 100.0f;
}

uint8_t angle_to_byte(float degrees)
{
  if (!std::isfinite(degrees))
    return 0;
  // Whole turns change nothing in the byte; dropping them first keeps the
  // product within int for any angle.
  float a = std::fmod(degrees, 360.0f);
  return uint8_t(int(a * 256.0f / 360.0f) & 0xFF);
}

float angle_from_byte(uint8_t b)
{
  return float(b) * 360.0f / 256.0f;
}

float signed_angle_from_byte(uint8_t b)
{
  return float(int8_t(b)) * 360.0f / 256.0f;
}

void write_position(BYTE_WRITER& out, int32_t x)
{
  out.i8(int8_t(x % 32));
  out.i16(int16_t(x / 32));
}

int32_t read_position(BYTE_READER& in)
{
  int32_t rest = in.i8();
  int32_t q = in.i16();
  return q * 32 + rest;
}
