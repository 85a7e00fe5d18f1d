/*
 * Builds the golden table of protocol messages. Each row holds a record, the bytes it must travel
 * as, and closures that encode the record and decode bytes back for comparison. Helpers build byte
 * vectors from hex text, zero-padded fixed text fields and payload arrays, and key reduces each
 * record to a value that compares by content. decode_row makes a row with only a decoder and row
 * adds the encoder; make_table fills the table once, and proto_golden_table keeps it for the rest
 * of the program. Multi-byte integers go low byte first, so SYNC_MSG{0x01020304} becomes 04 03 02
 * 01.
 */
#include "proto_golden.h"

#include <cstring>
#include <sstream>
#include <tuple>

#include "game/protocol.h"

namespace {

using BYTES = std::vector<uint8_t>;

// "07 03 00" as bytes.
BYTES hex(const char* text)
{
  BYTES out;
  // Reads whitespace-separated tokens as hexadecimal until the first one that fails to parse; each
  // value is cut to its low byte, and empty text gives no bytes.
  std::istringstream in(text);
  unsigned v;
  while (in >> std::hex >> v) out.push_back(uint8_t(v));
  return out;
}

// A fixed text array as it travels: the characters, then NULs up to size.
BYTES text(const std::string& s, size_t size)
{
  BYTES out(s.begin(), s.end());
  // resize pads with NULs up to size, or cuts a longer string to size with no NUL left;
  // text("bye", 160) is 3 letters followed by 157 zeros.
  out.resize(size, 0);
  return out;
}

BYTES str(const std::string& s) { return BYTES(s.begin(), s.end()); }

// a is taken by value and b appended to it, so a chain of + builds one message from its parts
// without changing any operand.
BYTES operator+(BYTES a, const BYTES& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies the payload out from behind its pointer, so records compare by bytes rather than by
// address; a decoded record's pointer need not equal the original's.
BYTES payload_of(const uint8_t* p, size_t n) { return BYTES(p, p + n); }

// What a record holds, in a form that compares by value.
template <GAME_MESSAGE_TYPE T>
auto key(const TEXT_MSG<T>& m) { return std::string(m.text); }
// Signal messages carry nothing to compare, so every decoded one matches and the row checks only
// that decode accepts the bytes.
template <GAME_MESSAGE_TYPE T>
auto key(const SIGNAL_MSG<T>&) { return 0; }
template <GAME_MESSAGE_TYPE T>
auto key(const VALUE_MSG<T>& m) { return m.value; }
template <GAME_MESSAGE_TYPE T>
auto key(const FILE_ANSWER_MSG<T>& m) { return std::make_tuple(m.index, m.crc); }
template <GAME_MESSAGE_TYPE T>
auto key(const OBJECT_DATA_MSG<T>& m) { return std::make_tuple(m.object_id, payload_of(m.payload, m.payload_size)); }
auto key(const REGISTRATION_REQUEST_MSG& m) { return std::make_tuple(m.slot, m.version); }
auto key(const REGISTRATION_MSG& m) { return std::make_tuple(std::string(m.name), std::string(m.password), m.netspeed); }
auto key(const FILECHECK_MSG& m) { return std::make_tuple(m.index, std::string(m.name)); }
auto key(const GAMETIME_MSG& m) { return std::make_tuple(m.estimated_tick, m.server_tick); }
auto key(const FIRST_CHANNEL_MSG&) { return 0; }
auto key(const REPLICATION_MSG& m)
{
  return std::make_tuple(m.class_id, m.creator_id, m.object_id, payload_of(m.spawn, m.spawn_size));
}
auto key(const UPDATE_MSG& m)
{
  return std::make_tuple(m.object_id, m.server_tick, payload_of(m.payload, m.payload_size));
}
auto key(const ADJUSTPOS_MSG& m)
{
  // The floats are compared exactly, which holds only because the adjustpos row uses speeds whose
  // hundredths are exact in float.
  return std::make_tuple(m.client_tick, m.x, m.y, m.vx, m.vy, m.ax, m.ay, m.angle, m.turn_rate);
}
auto key(const CONTROLS_MSG& m) { return std::make_tuple(m.client_tick, m.controls, m.x, m.y, m.angle, m.turn_rate); }
auto key(const PING_REPLY_MSG& m) { return std::make_tuple(m.server_time, m.client_time); }
auto key(const PLAYERINFO_MSG& m)
{
  // Every field is compared whatever the flags say, so fields a message leaves out must come back
  // as zeros, as they are in the rows' records.
  return std::make_tuple(m.flags, m.slot, m.state, m.team, std::string(m.name), m.deaths, m.kills, m.ping, m.ship_id);
}
auto key(const SAY_MSG& m) { return std::make_tuple(m.team, std::string(m.text)); }
auto key(const SHIP_MSG& m) { return m.ship_id; }
auto key(const VIEW_MSG& m) { return std::make_tuple(m.x, m.y); }
auto key(const GAMEINFO_REQUEST_MSG&) { return 0; }
auto key(const GAMEINFO_MSG& m)
{
  // The reserved fields are included, so their zeros must survive the round trip too.
  const SERVER_INFO& i = m.info;
  return std::make_tuple(std::string(i.server_name), std::string(i.level_file), i.players, i.max_players,
                         i.password_required, i.reserved_byte, i.reserved, i.port);
}

template <class M>
PROTO_GOLDEN_ROW decode_row(const char* name, const M& m, BYTES bytes)
{
  // min_size is taken from M::SIZE and encode is left null. The decoder starts from a zeroed
  // record, answers REFUSED when decode returns false, and otherwise compares keys. The record is
  // captured by value, so any payload pointer in it must outlive the table.
  return PROTO_GOLDEN_ROW{
      name, std::move(bytes), M::SIZE, nullptr,
      [m](const uint8_t* data, size_t size) {
        M back{};
        if (!decode(data, size, back)) return PROTO_GOLDEN_ROW::REFUSED;
        return key(back) == key(m) ? PROTO_GOLDEN_ROW::SAME : PROTO_GOLDEN_ROW::DIFFERENT;
      }};
}

template <class M>
PROTO_GOLDEN_ROW row(const char* name, const M& m, BYTES bytes)
{
  PROTO_GOLDEN_ROW r = decode_row(name, m, std::move(bytes));
  // The encoder captures its own copy of the record; the unit test compares its output with the
  // row's bytes.
  r.encode = [m](BYTE_WRITER& w) { return encode(w, m); };
  return r;
}

template <class M>
M with_text(const char* s)
{
  // Used for messages whose only field is text; the record is zeroed before set_text fills it.
  M m{};
  set_text(m.text, s);
  return m;
}

// These arrays live at namespace scope because records keep only pointers to them, and the table
// built from them lasts for the whole program.
const uint8_t spawn[10] = {0x0A, 0xF3, 0x1F, 0x00, 0xFF, 0xFF, 0x01, 0x40, 0xF4, 0x01};
const uint8_t update[3] = {0x08, 0x00, 0x40};  // mask 0x0008, angle byte 0x40
const uint8_t repdata[6] = {0x01, 0x00, 0x00, 0x00, 0x2A, 0x00};
const uint8_t events[7] = {0xFF, 0x04, 0x00, 0x01, 0x00, 0x07, 0x00};

std::vector<PROTO_GOLDEN_ROW> make_table()
{
  std::vector<PROTO_GOLDEN_ROW> t;
  // Text messages are the type byte and a 160-byte field, 161 bytes in all.
  t.push_back(row("quit", with_text<QUIT_MSG>("bye"), hex("03") + text("bye", 160)));
  t.push_back(row("disconnect", with_text<DISCONNECT_MSG>("kicked"), hex("04") + text("kicked", 160)));
  t.push_back(row("refused", with_text<REFUSED_MSG>("server full"), hex("05") + text("server full", 160)));
  t.push_back(row("granted", GRANTED_MSG{}, hex("06 00")));
  // The slot and PROTOCOL_VERSION take two bytes each, so this row pins the version's wire value,
  // and changing the version means rewriting the row.
  t.push_back(row("registration_request", REGISTRATION_REQUEST_MSG{3, PROTOCOL_VERSION}, hex("07 03 00 01 00")));
  {
    REGISTRATION_MSG m{};
    set_text(m.name, "Ace");
    set_text(m.password, "secret");
    m.netspeed = 2;
    // 1 + 32 + 10 + 1 = 44 bytes, the size proto_test also checks.
    t.push_back(row("registration", m, hex("08") + text("Ace", 32) + text("secret", 10) + hex("02")));
  }
  {
    FILECHECK_MSG m{};
    m.index = 258;
    set_text(m.name, "maps/test.vrm");
    // 258 is 0x0102, so the two-byte index goes out as 02 01.
    t.push_back(row("filecheck", m, hex("09 02 01") + text("maps/test.vrm", 160)));
  }
  t.push_back(row("fileack", FILEACK_MSG{1, 0xCBF43926}, hex("0A 01 00 26 39 F4 CB")));
  t.push_back(row("filefail", FILEFAIL_MSG{2, 0}, hex("0B 02 00 00 00 00 00")));
  t.push_back(row("level_name", with_text<LEVEL_NAME_MSG>("duel.vrm"), hex("0C") + text("duel.vrm", 160)));
  t.push_back(row("level_loaded", LEVEL_LOADED_MSG{}, hex("0D 00")));
  t.push_back(row("sync", SYNC_MSG{0x01020304}, hex("0F 04 03 02 01")));
  t.push_back(row("sync_echo", SYNC_ECHO_MSG{0xFFFFFFFE}, hex("10 FE FF FF FF")));
  // 1003 is 0x3EB and 990 is 0x3DE, four bytes each.
  t.push_back(row("gametime", GAMETIME_MSG{1003, 990}, hex("11 EB 03 00 00 DE 03 00 00")));
  t.push_back(row("gametime_echo", GAMETIME_ECHO_MSG{990}, hex("12 DE 03 00 00")));
  t.push_back(row("synced", SYNCED_MSG{}, hex("13 00")));
  t.push_back(row("client_channel", with_text<CLIENT_CHANNEL_MSG>("127.0.0.1:40000"),
                  hex("14") + text("127.0.0.1:40000", 160)));
  t.push_back(row("server_channel", with_text<SERVER_CHANNEL_MSG>(":40001"), hex("15") + text(":40001", 160)));
  t.push_back(row("first_channel", FIRST_CHANNEL_MSG{}, hex("16 17 00")));
  t.push_back(row("channel_again", CHANNEL_AGAIN_MSG{}, hex("17 00")));
  // "SF01", no creator, ID 7, and the 10 bytes of the spawn record a built-in
  // class sends: 23 bytes.
  t.push_back(decode_row("replication", REPLICATION_MSG{0x53463031, -1, 7, spawn, sizeof spawn},
                  hex("18 31 30 46 53 FF FF FF FF 07 00 00 00") + payload_of(spawn, sizeof spawn)));
  t.push_back(row("remove", REMOVE_MSG{7}, hex("19 07 00 00 00")));
  // No length travels with the payload: the type, 7, then 500 as F4 01 00 00, then the 3 payload
  // bytes, 12 bytes in all. The decoder must therefore take the payload from whatever follows the
  // header.
  t.push_back(row("update", UPDATE_MSG{7, 500, update, 3},
                  hex("1A 07 00 00 00 F4 01 00 00") + payload_of(update, 3)));
  // 70000 is 0x11170, written as 70 11 01 00.
  t.push_back(row("repdata", REPDATA_MSG{70000, repdata, sizeof repdata},
                  hex("1B 70 11 01 00") + payload_of(repdata, sizeof repdata)));
  t.push_back(row("events", EVENTS_MSG{7, events, sizeof events}, hex("1C 07 00 00 00") + payload_of(events, 7)));
  t.push_back(row("client_events", CLIENT_EVENTS_MSG{12, events, sizeof events},
                  hex("1D 0C 00 00 00") + payload_of(events, 7)));
  // Speeds whose hundredths are exact in float, so they decode to themselves.
  t.push_back(row("adjustpos", ADJUSTPOS_MSG{100, -45, 1000, 1.25f, -0.5f, 2.0f, -3.75f, 0xFF, -7},
                  hex("1E 64 00 00 00 D3 FF FF FF E8 03 00 00 01 19 00 CE 02 00 FD B5 FF F9")));
  // 19 bytes: the type, the tick, the control word, x and y in four bytes each, then the angle and
  // turn rate in one byte each.
  t.push_back(row("controls", CONTROLS_MSG{100, CONTROL_ACCELERATE | CONTROL_ATTACK1 | CONTROL_WEAPON2, 1000, -20, 0x40, -3},
                  hex("1F 64 00 00 00 11 02 00 00 E8 03 00 00 EC FF FF FF 40 FD")));
  // Without a ship: the tick, the control word, and ten zeros.
  t.push_back(row("controls", CONTROLS_MSG{101, CONTROL_ATTACK1, 0, 0, 0, 0},
                  hex("1F 65 00 00 00 10 00 00 00") + BYTES(10, 0)));
  // 123456 is 0x1E240, written as 40 E2 01 00.
  t.push_back(row("ping", PING_MSG{123456}, hex("20 40 E2 01 00")));
  t.push_back(row("ping_reply", PING_REPLY_MSG{123456, 7890}, hex("21 40 E2 01 00 D2 1E 00 00")));
  t.push_back(row("ping_result", PING_RESULT_MSG{7890}, hex("22 D2 1E 00 00")));
  {
    PLAYERINFO_MSG none{};
    none.slot = 5;
    // With no flags only the type, flags and slot travel: 3 bytes.
    t.push_back(row("playerinfo", none, hex("23 00 05")));

    PLAYERINFO_MSG named{};
    named.flags = PINFO_NAME | PINFO_SHIP;
    named.slot = 1;
    set_text(named.name, "Ace");
    named.ship_id = -1;
    // The name travels unpadded, as its characters and a NUL, so the message length depends on the
    // name; the ship ID -1 follows as four FF bytes.
    t.push_back(row("playerinfo", named, hex("23 44 01") + str("Ace") + hex("00 FF FF FF FF")));

    PLAYERINFO_MSG all{};
    all.flags = 0x7F;
    all.slot = 15;
    all.state = 6;
    all.team = 2;
    // 31 characters is the longest name that leaves room for its NUL in 32 bytes, the limit
    // proto_test checks.
    set_text(all.name, std::string(31, 'n').c_str());
    all.deaths = 3;
    all.kills = 258;
    all.ping = 120;
    all.ship_id = 40;
    // kills 258 goes as 02 01 00 00, ping 120 as 78 00 in two bytes, and ship 40 as 28 00 00 00.
    t.push_back(row("playerinfo", all,
                    hex("23 7F 0F 06 00 00 00 02") + str(std::string(31, 'n')) +
                        hex("00 03 00 00 00 02 01 00 00 78 00 28 00 00 00")));
  }
  {
    SAY_MSG all{SAY_EVERYBODY, {}};
    set_text(all.text, "gg");
    // SAY_EVERYBODY travels as FF in the team byte, while a team number goes as itself.
    t.push_back(row("say", all, hex("25 FF") + text("gg", 160)));
    SAY_MSG team{1, {}};
    set_text(team.text, "left");
    t.push_back(row("say", team, hex("25 01") + text("left", 160)));
  }
  t.push_back(row("text", with_text<TEXT_SHOW_MSG>("Ace joined"), hex("26") + text("Ace joined", 160)));
  // -2 in four two's-complement bytes is FE FF FF FF.
  t.push_back(row("ship", SHIP_MSG{-2}, hex("27 FE FF FF FF")));
  t.push_back(row("ship_lost", SHIP_LOST_MSG{}, hex("28 00")));
  // 1536 is 0x600 and -640 is 0xFFFFFD80, each in four bytes.
  t.push_back(row("view", VIEW_MSG{1536, -640}, hex("29 00 06 00 00 80 FD FF FF")));
  t.push_back(row("keepalive", KEEPALIVE_MSG{}, hex("2A 00")));
  t.push_back(row("rate_limit", RATE_LIMIT_MSG{}, hex("2B 00")));
  t.push_back(row("gameinfo_request", GAMEINFO_REQUEST_MSG{}, hex("17")));
  {
    GAMEINFO_MSG m{};
    set_text(m.info.server_name, "VRN2 Server");
    set_text(m.info.level_file, "test.vrm");
    m.info.players = 3;
    m.info.max_players = 8;
    m.info.password_required = 1;
    m.info.port = 14200;
    // Two 32-byte texts, then 12 bytes ending in the port, where 14200 is 0x3778, written 78 37 00
    // 00.
    t.push_back(row("gameinfo", m,
                    hex("20") + text("VRN2 Server", 32) + text("test.vrm", 32) +
                        hex("03 08 01 00 00 00 00 00 78 37 00 00")));
  }
  return t;
}

}  // namespace

const std::vector<PROTO_GOLDEN_ROW>& proto_golden_table()
{
  // Built on the first call and kept; C++ runs a local static's initialisation once even with
  // concurrent callers, and the returned reference stays valid.
  static const std::vector<PROTO_GOLDEN_ROW> table = make_table();
  return table;
}
