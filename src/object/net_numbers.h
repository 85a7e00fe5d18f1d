#pragma once
#include <cstdint>

#include "platform/byte_io.h"

// The number encodings of object records, shared with the game's messages.

// 16-bit fixed value: the whole part truncated toward zero in the low byte,
// the hundredths (truncated, with the same sign) in the high byte, both
// signed; so -1.25 is (-1, -25). Values beyond +-127.99 are sent as +-127.99,
// and a value that is not a number as 0.
void write_fixed16(BYTE_WRITER& out, float v);
float read_fixed16(BYTE_READER& in);

// Angle byte: degrees x 256 / 360, truncated toward zero, kept to its low
// byte, so an angle just outside [0, 360) still names its direction; an angle
// that is not finite is sent as 0. Read back as 0 .. 358.6 in spawn records and
// as -180 .. 178.6 in physics updates: the same directions.
uint8_t angle_to_byte(float degrees);
float angle_from_byte(uint8_t b);
float signed_angle_from_byte(uint8_t b);

// Position: the remainder of x / 32 (with the sign of x) as a signed byte,
// then the quotient as an i16; exact for |x| below 1,048,576.
void write_position(BYTE_WRITER& out, int32_t x);
int32_t read_position(BYTE_READER& in);
