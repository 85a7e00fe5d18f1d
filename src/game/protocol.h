#pragma once
#include <cstddef>
#include <cstdint>

#include "object/player_controls.h"
#include "platform/byte_io.h"

// What client and server say to each other, protocol version 1.
//
// A message is a byte string whose first byte is its type; integers are
// little-endian, texts are fixed NUL-padded char arrays. Each message below is
// a plain record with one encoder and one decoder (MSG_REPLICATION has only
// its decoder: see there):
//
//   bool encode(BYTE_WRITER& w, const M& m);
//     Appends the message at its full catalogue size (texts cut to the array
//     size - 1, NUL-padded). False when the writer overflowed or a payload is
//     above its limit; a refused payload writes nothing.
//   bool decode(const uint8_t* data, size_t size, M& m);
//     False when data is shorter than M::SIZE, its first byte is not M::TYPE,
//     or a variable part runs past the end; bytes beyond what the message
//     holds are ignored. Texts come back terminated whatever the peer sent.
//     Decoders don't log: a receiver logs through its own limiter.
//
// Payload pointers in decoded records point into the decoded bytes and live as
// long as they do.

enum GAME_MESSAGE_TYPE : uint8_t {
  MSG_QUIT = 3,
  MSG_DISCONNECT = 4,
  MSG_REFUSED = 5,
  MSG_GRANTED = 6,
  MSG_REGISTRATION_REQUEST = 7,
  MSG_REGISTRATION = 8,
  MSG_FILECHECK = 9,
  MSG_FILEACK = 10,
  MSG_FILEFAIL = 11,
  MSG_LEVEL_NAME = 12,
  MSG_LEVEL_LOADED = 13,
  MSG_SYNC = 15,
  MSG_SYNC_ECHO = 16,
  MSG_GAMETIME = 17,
  MSG_GAMETIME_ECHO = 18,
  MSG_SYNCED = 19,
  MSG_CLIENT_CHANNEL = 20,
  MSG_SERVER_CHANNEL = 21,
  MSG_FIRST_CHANNEL = 22,
  MSG_CHANNEL_AGAIN = 23,
  MSG_REPLICATION = 24,
  MSG_REMOVE = 25,
  MSG_UPDATE = 26,
  MSG_REPDATA = 27,
  MSG_EVENTS = 28,
  MSG_CLIENT_EVENTS = 29,
  MSG_ADJUSTPOS = 30,
  MSG_CONTROLS = 31,
  MSG_PING = 32,
  MSG_PING_REPLY = 33,
  MSG_PING_RESULT = 34,
  MSG_PLAYERINFO = 35,
  MSG_SAY = 37,
  MSG_TEXT = 38,
  MSG_SHIP = 39,
  MSG_SHIP_LOST = 40,
  MSG_VIEW = 41,
  MSG_KEEPALIVE = 42,
  MSG_RATE_LIMIT = 43,
  // The game-info channel's datagrams travel alone on a channel of their own,
  // so their bytes may repeat types of the game's conversation.
  MSG_GAMEINFO_REQUEST = 23,
  MSG_GAMEINFO = 32,
};

constexpr uint16_t PROTOCOL_VERSION = 1;
// The longest message a receiver handles.
constexpr size_t MAX_GAME_MESSAGE = 512;

constexpr size_t MSG_TEXT_SIZE = 160;
constexpr size_t PLAYER_NAME_SIZE = 32;
constexpr size_t PASSWORD_SIZE = 10;

// Object payloads: what is left of MAX_GAME_MESSAGE behind each header.
constexpr size_t MAX_UPDATE_PAYLOAD = MAX_GAME_MESSAGE - 9;
constexpr size_t MAX_OBJECT_PAYLOAD = MAX_GAME_MESSAGE - 5;

// The server's description for browsers: 76 bytes, in MSG_GAMEINFO.
struct SERVER_INFO {
  static constexpr size_t SIZE = 76;
  char server_name[32];
  char level_file[32];
  uint8_t players;
  uint8_t max_players;
  uint8_t password_required;
  uint8_t reserved_byte;
  uint32_t reserved;
  uint32_t port;
};
bool encode(BYTE_WRITER& w, const SERVER_INFO& info);
// Reads the 76 bytes at the reader's position.
bool decode(BYTE_READER& r, SERVER_INFO& info);

// --- Shapes shared by several types ---

// A text of at most 159 characters: the reasons of MSG_QUIT, MSG_DISCONNECT
// and MSG_REFUSED, the level name, the channel addresses, a text to show.
template <GAME_MESSAGE_TYPE T>
struct TEXT_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = T;
  static constexpr size_t SIZE = 1 + MSG_TEXT_SIZE;
  char text[MSG_TEXT_SIZE];
};
using QUIT_MSG = TEXT_MSG<MSG_QUIT>;
using DISCONNECT_MSG = TEXT_MSG<MSG_DISCONNECT>;
using REFUSED_MSG = TEXT_MSG<MSG_REFUSED>;
using LEVEL_NAME_MSG = TEXT_MSG<MSG_LEVEL_NAME>;
using CLIENT_CHANNEL_MSG = TEXT_MSG<MSG_CLIENT_CHANNEL>;
using SERVER_CHANNEL_MSG = TEXT_MSG<MSG_SERVER_CHANNEL>;
using TEXT_SHOW_MSG = TEXT_MSG<MSG_TEXT>;

// The type and one zero byte.
template <GAME_MESSAGE_TYPE T>
struct SIGNAL_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = T;
  static constexpr size_t SIZE = 2;
};
using GRANTED_MSG = SIGNAL_MSG<MSG_GRANTED>;
using LEVEL_LOADED_MSG = SIGNAL_MSG<MSG_LEVEL_LOADED>;
using SYNCED_MSG = SIGNAL_MSG<MSG_SYNCED>;
using CHANNEL_AGAIN_MSG = SIGNAL_MSG<MSG_CHANNEL_AGAIN>;
using SHIP_LOST_MSG = SIGNAL_MSG<MSG_SHIP_LOST>;
using KEEPALIVE_MSG = SIGNAL_MSG<MSG_KEEPALIVE>;
using RATE_LIMIT_MSG = SIGNAL_MSG<MSG_RATE_LIMIT>;

// One u32: ticks and millisecond times echoed back, an object ID.
template <GAME_MESSAGE_TYPE T>
struct VALUE_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = T;
  static constexpr size_t SIZE = 5;
  uint32_t value;
};
using SYNC_MSG = VALUE_MSG<MSG_SYNC>;                // server tick
using SYNC_ECHO_MSG = VALUE_MSG<MSG_SYNC_ECHO>;      // MSG_SYNC's value
using GAMETIME_ECHO_MSG = VALUE_MSG<MSG_GAMETIME_ECHO>;  // MSG_GAMETIME's server_tick
using REMOVE_MSG = VALUE_MSG<MSG_REMOVE>;            // object ID
using PING_MSG = VALUE_MSG<MSG_PING>;                // server milliseconds
using PING_RESULT_MSG = VALUE_MSG<MSG_PING_RESULT>;  // MSG_PING_REPLY's client_time

// The answer to MSG_FILECHECK: the client's CRC-32 of the file, or 0 in a
// MSG_FILEFAIL.
template <GAME_MESSAGE_TYPE T>
struct FILE_ANSWER_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = T;
  static constexpr size_t SIZE = 7;
  uint16_t index;
  uint32_t crc;
};
using FILEACK_MSG = FILE_ANSWER_MSG<MSG_FILEACK>;
using FILEFAIL_MSG = FILE_ANSWER_MSG<MSG_FILEFAIL>;

// An object's ID, then a payload for the object's own readers: the
// replicated-variable block (MSG_REPDATA), merged events (MSG_EVENTS, and
// MSG_CLIENT_EVENTS naming the sender's ship). At most MAX_OBJECT_PAYLOAD.
template <GAME_MESSAGE_TYPE T>
struct OBJECT_DATA_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = T;
  static constexpr size_t SIZE = 5;
  uint32_t object_id;
  const uint8_t* payload;
  size_t payload_size;
};
using REPDATA_MSG = OBJECT_DATA_MSG<MSG_REPDATA>;
using EVENTS_MSG = OBJECT_DATA_MSG<MSG_EVENTS>;
using CLIENT_EVENTS_MSG = OBJECT_DATA_MSG<MSG_CLIENT_EVENTS>;

// --- Messages of their own shape ---

struct REGISTRATION_REQUEST_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_REGISTRATION_REQUEST;
  static constexpr size_t SIZE = 5;
  uint16_t slot;
  uint16_t version;
};

// The password holds at most 9 characters; compare it over all 10 bytes.
struct REGISTRATION_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_REGISTRATION;
  static constexpr size_t SIZE = 44;
  char name[PLAYER_NAME_SIZE];
  char password[PASSWORD_SIZE];
  uint8_t netspeed;
};

// A file the client must have, by its name inside the data directory.
struct FILECHECK_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_FILECHECK;
  static constexpr size_t SIZE = 163;
  uint16_t index;
  char name[MSG_TEXT_SIZE];
};

struct GAMETIME_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_GAMETIME;
  static constexpr size_t SIZE = 9;
  uint32_t estimated_tick;  // server tick + ping / 2
  uint32_t server_tick;
};

// The first datagram on the client's channel; its two bytes are fixed.
struct FIRST_CHANNEL_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_FIRST_CHANNEL;
  static constexpr size_t SIZE = 3;
};

// The announcement of a new object: class, creator (-1 none) and ID, then the
// spawn record. The object handler's make_replication builds the whole
// message and its replicate reads it whole, so only its header is decoded
// here, for the receiver's checks and log lines.
struct REPLICATION_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_REPLICATION;
  static constexpr size_t SIZE = 13;
  uint32_t class_id;
  int32_t creator_id;
  int32_t object_id;
  const uint8_t* spawn;
  size_t spawn_size;
};

// A physics update of an object (up to MAX_UPDATE_PAYLOAD).
struct UPDATE_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_UPDATE;
  static constexpr size_t SIZE = 9;
  uint32_t object_id;
  uint32_t server_tick;
  const uint8_t* payload;
  size_t payload_size;
};

// The server's answer to a MSG_CONTROLS whose position differs from its own.
// Speeds are the object records' 16-bit fixed values; the angle byte and the
// turn rate are copied from the MSG_CONTROLS answered.
struct ADJUSTPOS_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_ADJUSTPOS;
  static constexpr size_t SIZE = 23;
  uint32_t client_tick;
  int32_t x;
  int32_t y;
  float vx, vy, ax, ay;
  uint8_t angle;
  int8_t turn_rate;
};

// Sent every tick; without a ship the last four fields are 0.
struct CONTROLS_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_CONTROLS;
  static constexpr size_t SIZE = 19;
  uint32_t client_tick;
  uint32_t controls;  // PLAYER_CONTROLS bits
  int32_t x;
  int32_t y;
  uint8_t angle;
  int8_t turn_rate;
};

struct PING_REPLY_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_PING_REPLY;
  static constexpr size_t SIZE = 9;
  uint32_t server_time;  // MSG_PING's value
  uint32_t client_time;
};

// Which MSG_PLAYERINFO fields are present, in this order.
enum PLAYERINFO_FIELDS : uint8_t {
  PINFO_STATE = 0x01,
  PINFO_TEAM = 0x02,
  PINFO_NAME = 0x04,
  PINFO_DEATHS = 0x08,
  PINFO_KILLS = 0x10,
  PINFO_PING = 0x20,
  PINFO_SHIP = 0x40,
};

// Changes to one player slot; fields whose flag is clear are neither written
// nor read (decoded, they are 0). The name travels as its characters and a
// NUL, 32 bytes at most.
struct PLAYERINFO_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_PLAYERINFO;
  static constexpr size_t SIZE = 3;
  uint8_t flags;
  uint8_t slot;
  uint32_t state;
  uint8_t team;
  char name[PLAYER_NAME_SIZE];
  uint32_t deaths;
  uint32_t kills;
  uint16_t ping;
  int32_t ship_id;
};

// A chat line; team 0xFF is everybody.
constexpr uint8_t SAY_EVERYBODY = 0xFF;
struct SAY_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_SAY;
  static constexpr size_t SIZE = 162;
  uint8_t team;
  char text[MSG_TEXT_SIZE];
};

struct SHIP_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_SHIP;
  static constexpr size_t SIZE = 5;
  int32_t ship_id;
};

// Where a player without a ship looks, in world pixels.
struct VIEW_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_VIEW;
  static constexpr size_t SIZE = 9;
  int32_t x;
  int32_t y;
};

// The game-info channel: the one-byte question and the server's answer.
struct GAMEINFO_REQUEST_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_GAMEINFO_REQUEST;
  static constexpr size_t SIZE = 1;
};
struct GAMEINFO_MSG {
  static constexpr GAME_MESSAGE_TYPE TYPE = MSG_GAMEINFO;
  static constexpr size_t SIZE = 1 + SERVER_INFO::SIZE;
  SERVER_INFO info;
};

template <GAME_MESSAGE_TYPE T> bool encode(BYTE_WRITER& w, const TEXT_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool decode(const uint8_t* data, size_t size, TEXT_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool encode(BYTE_WRITER& w, const SIGNAL_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool decode(const uint8_t* data, size_t size, SIGNAL_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool encode(BYTE_WRITER& w, const VALUE_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool decode(const uint8_t* data, size_t size, VALUE_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool encode(BYTE_WRITER& w, const FILE_ANSWER_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool decode(const uint8_t* data, size_t size, FILE_ANSWER_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool encode(BYTE_WRITER& w, const OBJECT_DATA_MSG<T>& m);
template <GAME_MESSAGE_TYPE T> bool decode(const uint8_t* data, size_t size, OBJECT_DATA_MSG<T>& m);

bool encode(BYTE_WRITER& w, const REGISTRATION_REQUEST_MSG& m);
bool decode(const uint8_t* data, size_t size, REGISTRATION_REQUEST_MSG& m);
bool encode(BYTE_WRITER& w, const REGISTRATION_MSG& m);
bool decode(const uint8_t* data, size_t size, REGISTRATION_MSG& m);
bool encode(BYTE_WRITER& w, const FILECHECK_MSG& m);
bool decode(const uint8_t* data, size_t size, FILECHECK_MSG& m);
bool encode(BYTE_WRITER& w, const GAMETIME_MSG& m);
bool decode(const uint8_t* data, size_t size, GAMETIME_MSG& m);
bool encode(BYTE_WRITER& w, const FIRST_CHANNEL_MSG& m);
bool decode(const uint8_t* data, size_t size, FIRST_CHANNEL_MSG& m);
bool decode(const uint8_t* data, size_t size, REPLICATION_MSG& m);
bool encode(BYTE_WRITER& w, const UPDATE_MSG& m);
bool decode(const uint8_t* data, size_t size, UPDATE_MSG& m);
bool encode(BYTE_WRITER& w, const ADJUSTPOS_MSG& m);
bool decode(const uint8_t* data, size_t size, ADJUSTPOS_MSG& m);
bool encode(BYTE_WRITER& w, const CONTROLS_MSG& m);
bool decode(const uint8_t* data, size_t size, CONTROLS_MSG& m);
bool encode(BYTE_WRITER& w, const PING_REPLY_MSG& m);
bool decode(const uint8_t* data, size_t size, PING_REPLY_MSG& m);
bool encode(BYTE_WRITER& w, const PLAYERINFO_MSG& m);
bool decode(const uint8_t* data, size_t size, PLAYERINFO_MSG& m);
bool encode(BYTE_WRITER& w, const SAY_MSG& m);
bool decode(const uint8_t* data, size_t size, SAY_MSG& m);
bool encode(BYTE_WRITER& w, const SHIP_MSG& m);
bool decode(const uint8_t* data, size_t size, SHIP_MSG& m);
bool encode(BYTE_WRITER& w, const VIEW_MSG& m);
bool decode(const uint8_t* data, size_t size, VIEW_MSG& m);
bool encode(BYTE_WRITER& w, const GAMEINFO_REQUEST_MSG& m);
bool decode(const uint8_t* data, size_t size, GAMEINFO_REQUEST_MSG& m);
bool encode(BYTE_WRITER& w, const GAMEINFO_MSG& m);
bool decode(const uint8_t* data, size_t size, GAMEINFO_MSG& m);

// Copies at most size - 1 characters of src into a text field and pads it
// with NULs: how a message's texts are filled before encoding.
void set_text(char* field, size_t size, const char* src);
template <size_t N>
void set_text(char (&field)[N], const char* src)
{
  set_text(field, N, src);
}
