/*
 * Fixes the byte formats of network numbers and object records against golden bytes. The first
 * tests write and read 16-bit fixed values, angle bytes and three-byte positions through
 * BYTE_WRITER and BYTE_READER. The fixture then makes one server ship with a distinct value in
 * every field, and checks its state, spawn, replication and physics records byte by byte before
 * decoding each into another object. Decoding checks the rounding and clamping each format
 * applies, and which state of the receiving object each value goes to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "object/net_numbers.h"
#include "platform/byte_io.h"

namespace {

using BYTES = std::vector<uint8_t>;

// Runs write on a writer over an empty vector and returns whatever it appended.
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

// One byte covers a turn in steps of 360/256 degrees: 359 gives 255.29, truncated to 0xFF, which
// reads back as 358.59375, or minus 360 as -1.40625 in signed form. 365 gives 259, which wraps to
// 3.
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

// The first byte is x % 32 and the next two are x / 32, little-endian, both truncated toward zero.
// 1000 gives 8 and 31; -45 gives -13 (0xF3) and -1 (0xFF 0xFF); ±1048575 is ±(32767 * 32 + 31).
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

// --- records of one object, encoded and decoded both ways ---

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"

namespace {

class ObjRecordGoldenTest : public OBJECT_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    // Two maps let a copy start on map 1, so the tests can see a record move it to map 0.
    use_maps({open_rows(40, 20), open_rows(40, 20)});
    ship = make(*server, FSHP, 1000, 300);
    ship->set_vx(1.25f);
    ship->set_vy(-0.5f);
    ship->set_target_vx(-1.25f);
    ship->set_target_vy(0.7f);
    ship->set_ax(5.0f);
    ship->set_ay(-127.99f);
    ship->set_turn_rate(-5);
    ship->set_angle(359);
    ship->set_scale(0.5f);
    ship->set_hit_points(100);
  }
  GAME_OBJECT* ship = nullptr;
};

// 35 bytes: a version byte, the id, six little-endian floats, hit points as four bytes, a map byte
// and an alive byte. Target velocity, acceleration and turn rate are not part of this record.
const BYTES state_golden = {
    0x01,                    // version
    0x01, 0x00, 0x00, 0x00,  // ID 1
    0x00, 0x00, 0x7A, 0x44,  // x 1000.0
    0x00, 0x00, 0x96, 0x43,  // y 300.0
    0x00, 0x00, 0xA0, 0x3F,  // vx 1.25
    0x00, 0x00, 0x00, 0xBF,  // vy -0.5
    0x00, 0x80, 0xB3, 0x43,  // angle 359.0
    0x00, 0x00, 0x00, 0x3F,  // scale 0.5
    0x64, 0x00, 0x00, 0x00,  // hit points 100
    0x00,                    // map 0
    0xFF,                    // alive
};

// x and y are split as in write_position: both remainders first, then both quotients as two-byte
// values.
const BYTES spawn_golden = {
    0x08, 0x0C,              // 1000 % 32, 300 % 32
    0x1F, 0x00, 0x09, 0x00,  // 1000 / 32, 300 / 32
    0x00,                    // map
    0xFF,                    // 359 degrees
    0xF4, 0x01,              // scale 500 thousandths
    0x00, 0x00, 0x00, 0x00,  // reserved
};

}  // namespace

TEST_F(ObjRecordGoldenTest, ObjectState)
{
  ASSERT_EQ(ship->get_state_size(), 35);
  BYTES out(35);
  int32_t len = 0;
  ASSERT_TRUE(ship->write_state(out.data(), 35, &len));
  EXPECT_EQ(len, 35);
  EXPECT_EQ(out, state_golden);

  // The copy starts on map 1 and ends on map 0, as read from the record's map byte.
  GAME_OBJECT* copy = make(*server, FSHP, 0, 0, 1);
  ASSERT_TRUE(copy->read_state(state_golden.data(), int32_t(state_golden.size())));
  EXPECT_EQ(copy->get_id(), 1);  // stored raw; the loader binds it
  EXPECT_EQ(copy->get_fx(), 1000.0f);
  EXPECT_EQ(copy->get_x(), 1000);
  EXPECT_EQ(copy->get_y(), 300);
  EXPECT_EQ(copy->get_vy(), -0.5f);
  EXPECT_EQ(copy->get_angle(), 359.0f);
  EXPECT_EQ(copy->get_scale(), 0.5f);
  EXPECT_EQ(copy->get_hit_points(), 100);
  EXPECT_EQ(copy->get_map(), 0);
  EXPECT_FALSE(copy->is_removed());
  copy->set_id(-1);
}

TEST_F(ObjRecordGoldenTest, SpawnAndReplicationRecords)
{
  BYTES spawn(14);
  int16_t len = 0;
  ship->save_spawn(spawn.data(), &len, 14);
  EXPECT_EQ(len, 14);
  EXPECT_EQ(spawn, spawn_golden);

  uint8_t buffer[REPLICATION_BUFFER_SIZE];
  int32_t length = 0;
  ASSERT_EQ(server->make_replication(buffer, &length, ship), ship);
  // 13 header bytes followed by the first 10 spawn bytes, 23 in all; the 4 reserved spawn bytes
  // are not sent.
  BYTES expected = {24, 0x50, 0x48, 0x53, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), spawn_golden.begin(), spawn_golden.begin() + 10);
  ASSERT_EQ(length, 23);
  EXPECT_EQ(BYTES(buffer, buffer + length), expected);

  // Decoded: the angle byte unsigned, the scale clamped, on its map.
  ASSERT_TRUE(client->replicate(buffer, length));
  GAME_OBJECT* proxy = client->get_object_by_id(1);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->get_x(), 1000);
  EXPECT_EQ(proxy->get_y(), 300);
  // 359 degrees went out as 0xFF and is read back unsigned as 358.59375.
  EXPECT_EQ(proxy->get_angle(), 358.59375f);
  EXPECT_EQ(proxy->get_scale(), 0.5f);
  EXPECT_EQ(proxy->get_map(), 0);
  EXPECT_EQ(proxy->get_role(), PROX);
}

TEST_F(ObjRecordGoldenTest, PhysicsUpdates)
{
  struct CASE {
    uint16_t mask;
    int16_t size;
  };
  // The mask takes the first two bytes, low byte first, so 0x0000 and 0x2080 both produce the 2
  // mask bytes only. 0x63 gives 12: the mask, two three-byte positions, then vx and vy as fixed16.
  const CASE cases[] = {{0x63, 12}, {0x1F6B, 22}, {0x416B, 14}, {0x1F7F, 26}, {0x0000, 2}, {0x2080, 2}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.mask);
    uint8_t buf[PHYSICS_UPDATE_MAX];
    int16_t len = 0;
    ASSERT_TRUE(ship->write_physics(buf, &len, PHYSICS_UPDATE_MAX, c.mask));
    EXPECT_EQ(len, c.size);
  }

  uint8_t buf[PHYSICS_UPDATE_MAX];
  int16_t len = 0;
  ship->write_physics(buf, &len, PHYSICS_UPDATE_MAX, 0x63);
  EXPECT_EQ(BYTES(buf, buf + len),
            (BYTES{0x63, 0x00, 0x08, 0x1F, 0x00, 0x0C, 0x09, 0x00, 0x01, 0x19, 0x00, 0xCE}));
  ship->write_physics(buf, &len, PHYSICS_UPDATE_MAX, 0x1F7F);
  EXPECT_EQ(BYTES(buf, buf + len), (BYTES{0x7F, 0x1F, 0x08, 0x1F, 0x00, 0x0C, 0x09, 0x00, 0xF4, 0x01, 0xFF, 0x00,
                                          0x00, 0x01, 0x19, 0x00, 0xCE, 0xFB, 0xFF, 0xE7, 0x00, 0x46, 0x05, 0x00,
                                          0x81, 0x9D}));

  // Back into a client's copy of the streamed ship: the motion goes to the
  // received state, the angle signed; scale, map and turn rate to its own.
  GAME_OBJECT* copy = make(*client, FSHP, 0, 0, 1, 7);
  ASSERT_TRUE(copy->read_physics(0, buf, len));
  const PHYSICS_STATE& t = *copy->get_target();
  EXPECT_EQ(t.ix, 1000);
  EXPECT_EQ(t.y, 300.0f);
  // The angle byte 0xFF is decoded signed here, to -1.40625.
  EXPECT_EQ(t.angle, -1.40625f);
  EXPECT_FLOAT_EQ(t.vx, 1.25f);
  EXPECT_FLOAT_EQ(t.vy, -0.5f);
  EXPECT_EQ(t.turn_rate, -5);
  EXPECT_FLOAT_EQ(t.tvx, -1.25f);
  EXPECT_FLOAT_EQ(t.tvy, 0.7f);
  EXPECT_FLOAT_EQ(t.ax, 5.0f);
  EXPECT_FLOAT_EQ(t.ay, -127.99f);
  EXPECT_EQ(copy->get_scale(), 0.5f);
  EXPECT_EQ(copy->get_turn_rate(), -5);
  EXPECT_EQ(copy->get_map(), 0);  // moved between the handler's maps
  EXPECT_EQ(client->get_object_count(0), 1);
  EXPECT_EQ(client->get_object_count(1), 0);
}
