/*
 * Runs every golden row through its encoder and decoder, then checks how the codec treats wrong
 * type bytes, short and long input, over-long text, malformed player info and oversized payloads.
 * Because each row's decode closure answers REFUSED, SAME or DIFFERENT, one loop covers every
 * message type.
 */
#include "game/protocol.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proto_golden.h"

namespace {

using BYTES = std::vector<uint8_t>;
using RESULT = PROTO_GOLDEN_ROW::RESULT;

TEST(ProtoGolden, EveryMessageEncodesToItsBytesAndBack)
{
  for (const PROTO_GOLDEN_ROW& row : proto_golden_table()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.decode(row.bytes.data(), row.bytes.size()), RESULT::SAME);
    if (row.encode) {
      BYTES out;
      BYTE_WRITER w(out);
      ASSERT_TRUE(row.encode(w));
      EXPECT_EQ(out, row.bytes);

      // An encoder reports a buffer too small to hold the message.
      BYTES small(row.bytes.size() - 1);
      // A writer over a fixed span one byte short of the golden size; encode must answer false
      // rather than write past it.
      BYTE_WRITER tight(small.data(), small.size());
      EXPECT_FALSE(row.encode(tight));
    }

    BYTES wrong_type = row.bytes;
    // 14 is 0x0E, a type byte no row in the table uses, so every decoder is handed a type other
    // than its own.
    wrong_type[0] = 14;
    EXPECT_EQ(row.decode(wrong_type.data(), wrong_type.size()), RESULT::REFUSED);
    // A null pointer with size zero must be refused, not read.
    EXPECT_EQ(row.decode(nullptr, 0), RESULT::REFUSED);

    // Shorter than the catalogue size: refused.
    EXPECT_EQ(row.decode(row.bytes.data(), row.min_size - 1), RESULT::REFUSED);
    // Only fixed-size rows are tested this way; in a row with a variable part, extra bytes could
    // be taken into the message.
    if (row.bytes.size() == row.min_size) {
      // Bytes beyond the message are not its business.
      BYTES longer = row.bytes;
      longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
      EXPECT_EQ(row.decode(longer.data(), longer.size()), RESULT::SAME);
    }
  }
}

// Every text field leaves room for its NUL, whatever the sender filled in.
TEST(ProtoTexts, CutToOneLessThanTheirArray)
{
  QUIT_MSG quit;
  std::memset(quit.text, 'x', sizeof quit.text);  // no terminator at all
  BYTES out;
  BYTE_WRITER w(out);
  ASSERT_TRUE(encode(w, quit));
  // The type byte and the 160-byte field, whose last byte is forced to NUL, so only 159 x's go
  // out.
  ASSERT_EQ(out.size(), 161u);
  EXPECT_EQ(std::string(out.begin() + 1, out.end()), std::string(159, 'x') + '\0');

  // A peer that fills all 160 bytes is read as 159 characters.
  BYTES full(161, 'y');
  full[0] = MSG_QUIT;
  ASSERT_TRUE(decode(full.data(), full.size(), quit));
  EXPECT_EQ(std::string(quit.text), std::string(159, 'y'));

  const std::string long_text(300, 'z');
  // set_text cuts the same way, so 300 characters become 159.
  set_text(quit.text, long_text.c_str());
  EXPECT_EQ(std::string(quit.text), std::string(159, 'z'));

  // The password keeps 9 characters on both ends.
  REGISTRATION_MSG reg{};
  set_text(reg.name, std::string(40, 'n').c_str());
  std::memset(reg.password, 'p', sizeof reg.password);
  out.clear();
  // w still appends to out, which was just cleared, so out holds only this message.
  ASSERT_TRUE(encode(w, reg));
  ASSERT_EQ(out.size(), 44u);
  // The 40-character name is cut to 31, and the NUL lands in the last byte of its 32-byte field,
  // which starts after the type byte.
  EXPECT_EQ(out[32], 0);
  EXPECT_EQ(std::string(out.begin() + 33, out.begin() + 43), std::string(9, 'p') + '\0');
  // Fills the name and password fields with q and no NULs, leaving the type and netspeed, to check
  // that the decoder cuts both fields.
  std::memset(out.data() + 1, 'q', 42);
  ASSERT_TRUE(decode(out.data(), out.size(), reg));
  EXPECT_EQ(std::string(reg.name), std::string(31, 'q'));
  EXPECT_EQ(std::string(reg.password), std::string(9, 'q'));
}

TEST(ProtoPlayerInfo, NameMustEndWithinItsBytesAndTheMessage)
{
  // The type, flags that name the name and ship ID, and slot 2; each case supplies the rest.
  const BYTES head = {MSG_PLAYERINFO, PINFO_NAME | PINFO_SHIP, 2};
  const std::string ship_one("\x01\0\0\0", 4);
  struct CASE {
    const char* what;
    std::string name_bytes;  // what follows the slot
    bool accepted;
  };
  const CASE cases[] = {
      {"31 characters and the NUL", std::string(31, 'n') + '\0' + ship_one, true},
      {"32 characters before the NUL", std::string(32, 'n') + '\0' + ship_one, false},
      {"no NUL before the end", "Ace", false},
      {"the NUL is the last byte, the ship ID missing", std::string("Ace") + '\0', false},
      {"the ship ID cut short", std::string("Ace") + '\0' + ship_one.substr(0, 3), false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BYTES msg = head;
    msg.insert(msg.end(), c.name_bytes.begin(), c.name_bytes.end());
    PLAYERINFO_MSG m{};
    EXPECT_EQ(decode(msg.data(), msg.size(), m), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(std::string(m.name), std::string(31, 'n'));
      EXPECT_EQ(m.ship_id, 1);
    }
  }

  // Every proper prefix of a message with all fields is refused.
  PLAYERINFO_MSG all{};
  all.flags = 0x7F;
  set_text(all.name, "Ace");
  BYTES out;
  BYTE_WRITER w(out);
  ASSERT_TRUE(encode(w, all));
  // Every length from 0 up to one short of the full message must be refused, so no field may be
  // read past the end.
  for (size_t n = 0; n < out.size(); n++) {
    PLAYERINFO_MSG m{};
    EXPECT_FALSE(decode(out.data(), n, m)) << n;
  }
}

TEST(ProtoPayloads, AtMostWhatFitsInTheLongestMessage)
{
  // 600 bytes is more than any limit below, so each case can ask for limit + 1.
  const BYTES big(600, 0x55);
  struct CASE {
    const char* what;
    std::function<bool(BYTE_WRITER&, size_t)> encode;
    size_t limit;
  };
  const CASE cases[] = {
      {"update", [&](BYTE_WRITER& w, size_t n) { return encode(w, UPDATE_MSG{1, 2, big.data(), n}); },
       MAX_UPDATE_PAYLOAD},
      {"repdata", [&](BYTE_WRITER& w, size_t n) { return encode(w, REPDATA_MSG{1, big.data(), n}); },
       MAX_OBJECT_PAYLOAD},
      {"events", [&](BYTE_WRITER& w, size_t n) { return encode(w, EVENTS_MSG{1, big.data(), n}); },
       MAX_OBJECT_PAYLOAD},
      {"client_events", [&](BYTE_WRITER& w, size_t n) { return encode(w, CLIENT_EVENTS_MSG{1, big.data(), n}); },
       MAX_OBJECT_PAYLOAD},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BYTES out;
    BYTE_WRITER w(out);
    ASSERT_TRUE(c.encode(w, c.limit));
    // The largest allowed payload must encode and fit in MAX_GAME_MESSAGE; one byte more must fail
    // and leave out empty.
    EXPECT_LE(out.size(), MAX_GAME_MESSAGE);
    out.clear();
    EXPECT_FALSE(c.encode(w, c.limit + 1));
    EXPECT_TRUE(out.empty());
  }
  // A length without bytes behind it.
  BYTES out;
  BYTE_WRITER w(out);
  EXPECT_FALSE(encode(w, UPDATE_MSG{1, 2, nullptr, 3}));
}

}  // namespace
