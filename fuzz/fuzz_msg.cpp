// One libFuzzer target per game message decoder; VRN2_FUZZ_MESSAGE, set by
// the build, names the decoder this binary drives. Messages that carry an
// object's payload hand it on, as the session does, to the object readers of
// the real classes: replication records to a client's handler, physics
// updates, replicated variables and events to client copies, a client's
// events to the server's object.
//
// Beyond what the sanitizers catch, a message that decodes must encode to
// bytes that decode to the same message again: otherwise a peer and we would
// read one message two ways.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_world.h"
#include "game/protocol.h"
#include "object/game_object.h"
#include "object/obj_handler.h"

namespace {

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "fuzz_msg: %s\n", what);
  std::abort();
}

// Speeds travel as hundredths truncated in float, so a decoded speed may
// encode a hundredth lower: for these, only that the bytes decode is checked.
template <class M>
constexpr bool exact_round_trip = true;
template <>
constexpr bool exact_round_trip<ADJUSTPOS_MSG> = false;

template <class M>
void check_round_trip(const M& m)
{
  std::vector<uint8_t> once;
  BYTE_WRITER w1(once);
  // A payload longer than a message may carry decodes, but isn't sent again.
  if (!encode(w1, m)) return;
  M again{};
  if (!decode(once.data(), once.size(), again)) fail("re-encoded message does not decode");
  if (!exact_round_trip<M>) return;
  std::vector<uint8_t> twice;
  BYTE_WRITER w2(twice);
  if (!encode(w2, again) || twice != once) fail("message decodes differently once re-encoded");
}
// The object handler builds replication records itself.
void check_round_trip(const REPLICATION_MSG&) {}

// Where a decoded payload goes on.
template <class M>
void feed(const M&, const uint8_t*, size_t)
{
}
void feed(const REPLICATION_MSG&, const uint8_t* data, size_t size)
{
  FUZZ_OBJECTS world;
  world.client().replicate(data, int32_t(size));
  world.tick();
}
void feed(const UPDATE_MSG& m, const uint8_t*, size_t)
{
  FUZZ_OBJECTS world;
  if (GAME_OBJECT* o = world.client_object(m.object_id)) o->read_physics(0, m.payload, int32_t(m.payload_size));
  world.tick();
}
void feed(const REPDATA_MSG& m, const uint8_t*, size_t)
{
  FUZZ_OBJECTS world;
  if (GAME_OBJECT* o = world.client_object(m.object_id)) o->read_replicated(m.payload, int32_t(m.payload_size));
  world.tick();
}
void feed(const EVENTS_MSG& m, const uint8_t*, size_t)
{
  FUZZ_OBJECTS world;
  if (GAME_OBJECT* o = world.client_object(m.object_id)) o->net_event_receive(m.payload, int32_t(m.payload_size));
  world.tick();
}
void feed(const CLIENT_EVENTS_MSG& m, const uint8_t*, size_t)
{
  FUZZ_OBJECTS world;
  if (GAME_OBJECT* o = world.server_object(m.object_id)) o->net_event_receive(m.payload, int32_t(m.payload_size));
  world.tick();
}

template <class M>
void run(const uint8_t* data, size_t size)
{
  // A receiver handles messages of at most this size.
  if (size > MAX_GAME_MESSAGE) return;
  M m{};
  if (!decode(data, size, m)) return;
  check_round_trip(m);
  feed(m, data, size);
}

struct TARGET {
  const char* name;
  void (*run)(const uint8_t*, size_t);
  bool objects;  // hands payloads on to the object system
};

const TARGET targets[] = {
    {"quit", run<QUIT_MSG>, false},
    {"disconnect", run<DISCONNECT_MSG>, false},
    {"refused", run<REFUSED_MSG>, false},
    {"granted", run<GRANTED_MSG>, false},
    {"registration_request", run<REGISTRATION_REQUEST_MSG>, false},
    {"registration", run<REGISTRATION_MSG>, false},
    {"filecheck", run<FILECHECK_MSG>, false},
    {"fileack", run<FILEACK_MSG>, false},
    {"filefail", run<FILEFAIL_MSG>, false},
    {"level_name", run<LEVEL_NAME_MSG>, false},
    {"level_loaded", run<LEVEL_LOADED_MSG>, false},
    {"sync", run<SYNC_MSG>, false},
    {"sync_echo", run<SYNC_ECHO_MSG>, false},
    {"gametime", run<GAMETIME_MSG>, false},
    {"gametime_echo", run<GAMETIME_ECHO_MSG>, false},
    {"synced", run<SYNCED_MSG>, false},
    {"client_channel", run<CLIENT_CHANNEL_MSG>, false},
    {"server_channel", run<SERVER_CHANNEL_MSG>, false},
    {"first_channel", run<FIRST_CHANNEL_MSG>, false},
    {"channel_again", run<CHANNEL_AGAIN_MSG>, false},
    {"replication", run<REPLICATION_MSG>, true},
    {"remove", run<REMOVE_MSG>, false},
    {"update", run<UPDATE_MSG>, true},
    {"repdata", run<REPDATA_MSG>, true},
    {"events", run<EVENTS_MSG>, true},
    {"client_events", run<CLIENT_EVENTS_MSG>, true},
    {"adjustpos", run<ADJUSTPOS_MSG>, false},
    {"controls", run<CONTROLS_MSG>, false},
    {"ping", run<PING_MSG>, false},
    {"ping_reply", run<PING_REPLY_MSG>, false},
    {"ping_result", run<PING_RESULT_MSG>, false},
    {"playerinfo", run<PLAYERINFO_MSG>, false},
    {"say", run<SAY_MSG>, false},
    {"text", run<TEXT_SHOW_MSG>, false},
    {"ship", run<SHIP_MSG>, false},
    {"ship_lost", run<SHIP_LOST_MSG>, false},
    {"view", run<VIEW_MSG>, false},
    {"keepalive", run<KEEPALIVE_MSG>, false},
    {"rate_limit", run<RATE_LIMIT_MSG>, false},
    {"gameinfo_request", run<GAMEINFO_REQUEST_MSG>, false},
    {"gameinfo", run<GAMEINFO_MSG>, false},
};

const TARGET* chosen = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  for (const TARGET& t : targets)
    if (std::strcmp(t.name, VRN2_FUZZ_MESSAGE) == 0) chosen = &t;
  if (!chosen) {
    std::fprintf(stderr, "fuzz_msg: no decoder named '%s'\n", VRN2_FUZZ_MESSAGE);
    std::abort();
  }
  if (chosen->objects) fuzz_start_object_system();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  chosen->run(data, size);
  return 0;
}
