/*
 * Turns each catalogue record into its bytes and back, through BYTE_WRITER and BYTE_READER. Every
 * decoder first asks fits whether the bytes are long enough and start with the right type, then
 * reads the body behind the type byte. Every encoder writes the type byte, then the fields in
 * catalogue order. Neither side checks the stream after each field: the result is the writer's
 * overflow flag or the reader's error flag, taken once at the end. The shared shapes are templates
 * defined only here and made for each type by the explicit instantiations, which is what lets the
 * header's declarations link.
 */
#include "game/protocol.h"

#include <algorithm>
#include <cstring>

#include "object/net_numbers.h"

namespace {

// Whether data can hold a message of type M; the decoders read its body
// behind the type byte.
template <class M>
bool fits(const uint8_t* data, size_t size)
{
  // Only the minimum length is checked: a longer message passes, and fixed-shape decoders leave
  // its extra bytes unread.
  return data && size >= M::SIZE && data[0] == M::TYPE;
}

// Callers have passed fits, and every SIZE is at least 1, so size - 1 can't wrap.
BYTE_READER body(const uint8_t* data, size_t size) { return BYTE_READER(data + 1, size - 1); }

// The flag is read only after all fields, so a decoder may already have filled some fields when it
// returns false; such a record must not be used.
bool done(const BYTE_WRITER& w) { return !w.overflow(); }
bool done(const BYTE_READER& r) { return !r.error(); }

}  // namespace

// Example: size 4 and src "hello" give n = 3, copying "hel" and one NUL. A null src leaves the
// whole field NUL, and size 0 writes nothing. In every other case the last byte is NUL, so the
// field is terminated.
void set_text(char* field, size_t size, const char* src)
{
  if (size == 0) return;
  size_t n = 0;
  if (src)
    while (n + 1 < size && src[n]) n++;
  if (n) std::memcpy(field, src, n);
  std::memset(field + n, 0, size - n);
}

bool encode(BYTE_WRITER& w, const SERVER_INFO& info)
{
  // Two 32-byte texts, four single bytes and two u32 make the 76 bytes of SERVER_INFO::SIZE; the
  // order here must match decode's.
  w.text(info.server_name, sizeof info.server_name);
  w.text(info.level_file, sizeof info.level_file);
  w.u8(info.players);
  w.u8(info.max_players);
  w.u8(info.password_required);
  w.u8(info.reserved_byte);
  w.u32(info.reserved);
  w.u32(info.port);
  return done(w);
}

bool decode(BYTE_READER& r, SERVER_INFO& info)
{
  // Reads from the reader's current position, so GAMEINFO's decoder hands it a reader that is
  // already past the type byte.
  r.text(info.server_name, sizeof info.server_name);
  r.text(info.level_file, sizeof info.level_file);
  info.players = r.u8();
  info.max_players = r.u8();
  info.password_required = r.u8();
  info.reserved_byte = r.u8();
  info.reserved = r.u32();
  info.port = r.u32();
  return done(r);
}

// --- Shapes shared by several types ---

template <GAME_MESSAGE_TYPE T>
bool encode(BYTE_WRITER& w, const TEXT_MSG<T>& m)
{
  w.u8(T);
  w.text(m.text, sizeof m.text);
  return done(w);
}

template <GAME_MESSAGE_TYPE T>
bool decode(const uint8_t* data, size_t size, TEXT_MSG<T>& m)
{
  if (!fits<TEXT_MSG<T>>(data, size)) return false;
  BYTE_READER r = body(data, size);
  // The text array is read whole, so a TEXT_MSG is always 1 + 160 = 161 bytes, however short the
  // text is.
  r.text(m.text, sizeof m.text);
  return done(r);
}

template <GAME_MESSAGE_TYPE T>
bool encode(BYTE_WRITER& w, const SIGNAL_MSG<T>&)
{
  w.u8(T);
  // The zero byte fills out SIZE 2. The decoder below checks only the type and the length, never
  // this byte's value.
  w.u8(0);
  return done(w);
}

template <GAME_MESSAGE_TYPE T>
bool decode(const uint8_t* data, size_t size, SIGNAL_MSG<T>&)
{
  return fits<SIGNAL_MSG<T>>(data, size);
}

template <GAME_MESSAGE_TYPE T>
bool encode(BYTE_WRITER& w, const VALUE_MSG<T>& m)
{
  w.u8(T);
  w.u32(m.value);
  return done(w);
}

template <GAME_MESSAGE_TYPE T>
bool decode(const uint8_t* data, size_t size, VALUE_MSG<T>& m)
{
  if (!fits<VALUE_MSG<T>>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.value = r.u32();
  return done(r);
}

template <GAME_MESSAGE_TYPE T>
bool encode(BYTE_WRITER& w, const FILE_ANSWER_MSG<T>& m)
{
  w.u8(T);
  w.u16(m.index);
  w.u32(m.crc);
  return done(w);
}

template <GAME_MESSAGE_TYPE T>
bool decode(const uint8_t* data, size_t size, FILE_ANSWER_MSG<T>& m)
{
  if (!fits<FILE_ANSWER_MSG<T>>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.index = r.u16();
  m.crc = r.u32();
  return done(r);
}

template <GAME_MESSAGE_TYPE T>
bool encode(BYTE_WRITER& w, const OBJECT_DATA_MSG<T>& m)
{
  // Checked before the type byte is written, so a refused payload leaves the writer untouched. A
  // zero-size payload may have a null pointer.
  if (m.payload_size > MAX_OBJECT_PAYLOAD || (m.payload_size && !m.payload)) return false;
  w.u8(T);
  w.u32(m.object_id);
  w.bytes(m.payload, m.payload_size);
  return done(w);
}

template <GAME_MESSAGE_TYPE T>
bool decode(const uint8_t* data, size_t size, OBJECT_DATA_MSG<T>& m)
{
  if (!fits<OBJECT_DATA_MSG<T>>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.object_id = r.u32();
  // The payload is everything behind the 5-byte header and points into data, so its length is
  // whatever the datagram holds. Example: a 12-byte MSG_EVENTS gives object_id from bytes 1 to 4
  // and a 7-byte payload at data + 5.
  m.payload = data + OBJECT_DATA_MSG<T>::SIZE;
  m.payload_size = size - OBJECT_DATA_MSG<T>::SIZE;
  return done(r);
}

// The types of each shape.
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_QUIT>&);
// Each line makes one of the header's declarations exist for other files to link against. A new
// type of a shared shape needs its encode and its decode listed here.
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_QUIT>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_DISCONNECT>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_DISCONNECT>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_REFUSED>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_REFUSED>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_LEVEL_NAME>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_LEVEL_NAME>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_CLIENT_CHANNEL>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_CLIENT_CHANNEL>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_SERVER_CHANNEL>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_SERVER_CHANNEL>&);
template bool encode(BYTE_WRITER&, const TEXT_MSG<MSG_TEXT>&);
template bool decode(const uint8_t*, size_t, TEXT_MSG<MSG_TEXT>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_GRANTED>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_GRANTED>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_LEVEL_LOADED>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_LEVEL_LOADED>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_SYNCED>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_SYNCED>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_CHANNEL_AGAIN>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_CHANNEL_AGAIN>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_SHIP_LOST>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_SHIP_LOST>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_KEEPALIVE>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_KEEPALIVE>&);
template bool encode(BYTE_WRITER&, const SIGNAL_MSG<MSG_RATE_LIMIT>&);
template bool decode(const uint8_t*, size_t, SIGNAL_MSG<MSG_RATE_LIMIT>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_SYNC>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_SYNC>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_SYNC_ECHO>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_SYNC_ECHO>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_GAMETIME_ECHO>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_GAMETIME_ECHO>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_REMOVE>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_REMOVE>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_PING>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_PING>&);
template bool encode(BYTE_WRITER&, const VALUE_MSG<MSG_PING_RESULT>&);
template bool decode(const uint8_t*, size_t, VALUE_MSG<MSG_PING_RESULT>&);
template bool encode(BYTE_WRITER&, const FILE_ANSWER_MSG<MSG_FILEACK>&);
template bool decode(const uint8_t*, size_t, FILE_ANSWER_MSG<MSG_FILEACK>&);
template bool encode(BYTE_WRITER&, const FILE_ANSWER_MSG<MSG_FILEFAIL>&);
template bool decode(const uint8_t*, size_t, FILE_ANSWER_MSG<MSG_FILEFAIL>&);
template bool encode(BYTE_WRITER&, const OBJECT_DATA_MSG<MSG_REPDATA>&);
template bool decode(const uint8_t*, size_t, OBJECT_DATA_MSG<MSG_REPDATA>&);
template bool encode(BYTE_WRITER&, const OBJECT_DATA_MSG<MSG_EVENTS>&);
template bool decode(const uint8_t*, size_t, OBJECT_DATA_MSG<MSG_EVENTS>&);
template bool encode(BYTE_WRITER&, const OBJECT_DATA_MSG<MSG_CLIENT_EVENTS>&);
template bool decode(const uint8_t*, size_t, OBJECT_DATA_MSG<MSG_CLIENT_EVENTS>&);

// --- Messages of their own shape ---

bool encode(BYTE_WRITER& w, const REGISTRATION_REQUEST_MSG& m)
{
  // The type and two u16 make SIZE 5. Neither slot nor version is checked here, not even against
  // PROTOCOL_VERSION.
  w.u8(m.TYPE);
  w.u16(m.slot);
  w.u16(m.version);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, REGISTRATION_REQUEST_MSG& m)
{
  if (!fits<REGISTRATION_REQUEST_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.slot = r.u16();
  m.version = r.u16();
  return done(r);
}

bool encode(BYTE_WRITER& w, const REGISTRATION_MSG& m)
{
  // 1 + 32 + 10 + 1 make SIZE 44. The password array is written whole, all 10 bytes, matching the
  // decoder's read.
  w.u8(m.TYPE);
  w.text(m.name, sizeof m.name);
  w.text(m.password, sizeof m.password);
  w.u8(m.netspeed);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, REGISTRATION_MSG& m)
{
  if (!fits<REGISTRATION_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  r.text(m.name, sizeof m.name);
  r.text(m.password, sizeof m.password);
  m.netspeed = r.u8();
  return done(r);
}

bool encode(BYTE_WRITER& w, const FILECHECK_MSG& m)
{
  // 1 + 2 + 160 make SIZE 163. index comes before the name, in both directions.
  w.u8(m.TYPE);
  w.u16(m.index);
  w.text(m.name, sizeof m.name);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, FILECHECK_MSG& m)
{
  if (!fits<FILECHECK_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.index = r.u16();
  r.text(m.name, sizeof m.name);
  return done(r);
}

bool encode(BYTE_WRITER& w, const GAMETIME_MSG& m)
{
  // The type and two u32 make SIZE 9, with estimated_tick first.
  w.u8(m.TYPE);
  w.u32(m.estimated_tick);
  w.u32(m.server_tick);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, GAMETIME_MSG& m)
{
  if (!fits<GAMETIME_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.estimated_tick = r.u32();
  m.server_tick = r.u32();
  return done(r);
}

bool encode(BYTE_WRITER& w, const FIRST_CHANNEL_MSG& m)
{
  w.u8(m.TYPE);
  // These two bytes are the fixed content of the first datagram. decode checks only the length and
  // the type, not these bytes.
  w.u8(23);
  w.u8(0);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, FIRST_CHANNEL_MSG&)
{
  return fits<FIRST_CHANNEL_MSG>(data, size);
}

bool decode(const uint8_t* data, size_t size, REPLICATION_MSG& m)
{
  // The 13-byte header is the type and three 4-byte fields. creator_id and object_id are read
  // signed, so the creator's -1 survives. spawn covers the rest of data and is not copied.
  if (!fits<REPLICATION_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.class_id = r.u32();
  m.creator_id = r.i32();
  m.object_id = r.i32();
  m.spawn = data + m.SIZE;
  m.spawn_size = size - m.SIZE;
  return done(r);
}

bool encode(BYTE_WRITER& w, const UPDATE_MSG& m)
{
  // MAX_UPDATE_PAYLOAD is 512 - 9 = 503, so header and payload together stay within
  // MAX_GAME_MESSAGE. A refused payload writes nothing, as in the object-data encoder.
  if (m.payload_size > MAX_UPDATE_PAYLOAD || (m.payload_size && !m.payload)) return false;
  w.u8(m.TYPE);
  w.u32(m.object_id);
  w.u32(m.server_tick);
  w.bytes(m.payload, m.payload_size);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, UPDATE_MSG& m)
{
  if (!fits<UPDATE_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.object_id = r.u32();
  m.server_tick = r.u32();
  // The payload is a view into data behind the 9-byte header. A message of exactly 9 bytes gives
  // payload_size 0.
  m.payload = data + m.SIZE;
  m.payload_size = size - m.SIZE;
  return done(r);
}

bool encode(BYTE_WRITER& w, const ADJUSTPOS_MSG& m)
{
  w.u8(m.TYPE);
  w.u32(m.client_tick);
  w.i32(m.x);
  w.i32(m.y);
  // Speeds and accelerations go through write_fixed16 as the object records' 16-bit fixed values,
  // so the decoded floats carry only that precision.
  write_fixed16(w, m.vx);
  write_fixed16(w, m.vy);
  write_fixed16(w, m.ax);
  write_fixed16(w, m.ay);
  w.u8(m.angle);
  w.i8(m.turn_rate);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, ADJUSTPOS_MSG& m)
{
  if (!fits<ADJUSTPOS_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.client_tick = r.u32();
  m.x = r.i32();
  m.y = r.i32();
  m.vx = read_fixed16(r);
  m.vy = read_fixed16(r);
  m.ax = read_fixed16(r);
  m.ay = read_fixed16(r);
  m.angle = r.u8();
  m.turn_rate = r.i8();
  return done(r);
}

bool encode(BYTE_WRITER& w, const CONTROLS_MSG& m)
{
  // The type, four 4-byte fields and two single bytes make SIZE 19, and the decoder reads them in
  // the same order.
  w.u8(m.TYPE);
  w.u32(m.client_tick);
  w.u32(m.controls);
  w.i32(m.x);
  w.i32(m.y);
  w.u8(m.angle);
  w.i8(m.turn_rate);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, CONTROLS_MSG& m)
{
  if (!fits<CONTROLS_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.client_tick = r.u32();
  m.controls = r.u32();
  m.x = r.i32();
  m.y = r.i32();
  m.angle = r.u8();
  m.turn_rate = r.i8();
  return done(r);
}

bool encode(BYTE_WRITER& w, const PING_REPLY_MSG& m)
{
  w.u8(m.TYPE);
  w.u32(m.server_time);
  w.u32(m.client_time);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, PING_REPLY_MSG& m)
{
  if (!fits<PING_REPLY_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.server_time = r.u32();
  m.client_time = r.u32();
  return done(r);
}

bool encode(BYTE_WRITER& w, const PLAYERINFO_MSG& m)
{
  // Only flagged fields follow flags and slot, in the bit order of PLAYERINFO_FIELDS, so the
  // length varies. Flags PINFO_TEAM | PINFO_PING give 3 + 1 + 2 = 6 bytes.
  w.u8(m.TYPE);
  w.u8(m.flags);
  w.u8(m.slot);
  if (m.flags & PINFO_STATE) w.u32(m.state);
  if (m.flags & PINFO_TEAM) w.u8(m.team);
  if (m.flags & PINFO_NAME) {
    // At most 31 characters plus the NUL, 32 bytes, which fits the decoder's 32-byte window.
    const size_t n = strnlen(m.name, sizeof m.name - 1);
    w.bytes(m.name, n);
    w.u8(0);
  }
  if (m.flags & PINFO_DEATHS) w.u32(m.deaths);
  if (m.flags & PINFO_KILLS) w.u32(m.kills);
  if (m.flags & PINFO_PING) w.u16(m.ping);
  if (m.flags & PINFO_SHIP) w.i32(m.ship_id);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, PLAYERINFO_MSG& m)
{
  if (!fits<PLAYERINFO_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  // Cleared first, so fields whose flag is clear read as 0 and the name reads as empty.
  m = PLAYERINFO_MSG{};
  m.flags = r.u8();
  m.slot = r.u8();
  if (m.flags & PINFO_STATE) m.state = r.u32();
  if (m.flags & PINFO_TEAM) m.team = r.u8();
  if (m.flags & PINFO_NAME) {
    // The NUL must come within the name's 32 bytes and within the message.
    const size_t at = 1 + r.position();
    const size_t window = std::min(sizeof m.name, size - at);
    const void* nul = std::memchr(data + at, 0, window);
    // With no NUL in the window, either the name is longer than 31 characters or the message ends
    // inside it; either way the whole message is refused.
    if (!nul) return false;
    const size_t n = static_cast<const uint8_t*>(nul) - (data + at);
    // The n characters and the NUL, at most 32 bytes, fill the front of the already cleared name.
    r.bytes(m.name, n + 1);
  }
  if (m.flags & PINFO_DEATHS) m.deaths = r.u32();
  if (m.flags & PINFO_KILLS) m.kills = r.u32();
  if (m.flags & PINFO_PING) m.ping = r.u16();
  if (m.flags & PINFO_SHIP) m.ship_id = r.i32();
  return done(r);
}

bool encode(BYTE_WRITER& w, const SAY_MSG& m)
{
  // 1 + 1 + 160 make SIZE 162. team is passed through unchecked, including SAY_EVERYBODY.
  w.u8(m.TYPE);
  w.u8(m.team);
  w.text(m.text, sizeof m.text);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, SAY_MSG& m)
{
  if (!fits<SAY_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.team = r.u8();
  r.text(m.text, sizeof m.text);
  return done(r);
}

bool encode(BYTE_WRITER& w, const SHIP_MSG& m)
{
  w.u8(m.TYPE);
  w.i32(m.ship_id);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, SHIP_MSG& m)
{
  if (!fits<SHIP_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.ship_id = r.i32();
  return done(r);
}

bool encode(BYTE_WRITER& w, const VIEW_MSG& m)
{
  w.u8(m.TYPE);
  w.i32(m.x);
  w.i32(m.y);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, VIEW_MSG& m)
{
  if (!fits<VIEW_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  m.x = r.i32();
  m.y = r.i32();
  return done(r);
}

bool encode(BYTE_WRITER& w, const GAMEINFO_REQUEST_MSG& m)
{
  w.u8(m.TYPE);
  return done(w);
}

bool decode(const uint8_t* data, size_t size, GAMEINFO_REQUEST_MSG&)
{
  return fits<GAMEINFO_REQUEST_MSG>(data, size);
}

bool encode(BYTE_WRITER& w, const GAMEINFO_MSG& m)
{
  w.u8(m.TYPE);
  // The type byte, then SERVER_INFO's own encoder, whose overflow result is returned: 1 + 76
  // bytes, which is GAMEINFO_MSG::SIZE.
  return encode(w, m.info);
}

bool decode(const uint8_t* data, size_t size, GAMEINFO_MSG& m)
{
  if (!fits<GAMEINFO_MSG>(data, size)) return false;
  BYTE_READER r = body(data, size);
  // The reader starts behind the type byte, where SERVER_INFO's 76 bytes begin.
  return decode(r, m.info);
}
