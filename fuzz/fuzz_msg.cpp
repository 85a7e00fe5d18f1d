// One libFuzzer target per game message decoder; VRN2_FUZZ_MESSAGE, set by
// the build, names the decoder this binary drives.
//
// Beyond what the sanitizers catch, a message that decodes must encode to
// bytes that decode to the same message again: otherwise a peer and we would
// read one message two ways.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/protocol.h"

namespace {

// Speeds travel as hundredths truncated in float, so a decoded speed may
// encode a hundredth lower: for these, only that the bytes decode is checked.
template <class M>
constexpr bool exact_round_trip = true;
template <>
constexpr bool exact_round_trip<ADJUSTPOS_MSG> = false;

template <class M>
void decode_and_check(const uint8_t* data, size_t size)
{
  M m{};
  if (!decode(data, size, m)) return;

  std::vector<uint8_t> once;
  BYTE_WRITER w1(once);
  // A payload longer than a message may carry decodes, but isn't sent again.
  if (!encode(w1, m)) return;
  M again{};
  if (!decode(once.data(), once.size(), again)) {
    std::fprintf(stderr, "re-encoded message does not decode\n");
    std::abort();
  }
  if (!exact_round_trip<M>) return;
  std::vector<uint8_t> twice;
  BYTE_WRITER w2(twice);
  if (!encode(w2, again) || twice != once) {
    std::fprintf(stderr, "message decodes differently once re-encoded\n");
    std::abort();
  }
}

// Messages whose encoder lives elsewhere (the object handler's replication).
template <class M>
void decode_only(const uint8_t* data, size_t size)
{
  M m{};
  decode(data, size, m);
}

struct TARGET {
  const char* name;
  void (*run)(const uint8_t*, size_t);
};

const TARGET targets[] = {
    {"quit", decode_and_check<QUIT_MSG>},
    {"disconnect", decode_and_check<DISCONNECT_MSG>},
    {"refused", decode_and_check<REFUSED_MSG>},
    {"granted", decode_and_check<GRANTED_MSG>},
    {"registration_request", decode_and_check<REGISTRATION_REQUEST_MSG>},
    {"registration", decode_and_check<REGISTRATION_MSG>},
    {"filecheck", decode_and_check<FILECHECK_MSG>},
    {"fileack", decode_and_check<FILEACK_MSG>},
    {"filefail", decode_and_check<FILEFAIL_MSG>},
    {"level_name", decode_and_check<LEVEL_NAME_MSG>},
    {"level_loaded", decode_and_check<LEVEL_LOADED_MSG>},
    {"sync", decode_and_check<SYNC_MSG>},
    {"sync_echo", decode_and_check<SYNC_ECHO_MSG>},
    {"gametime", decode_and_check<GAMETIME_MSG>},
    {"gametime_echo", decode_and_check<GAMETIME_ECHO_MSG>},
    {"synced", decode_and_check<SYNCED_MSG>},
    {"client_channel", decode_and_check<CLIENT_CHANNEL_MSG>},
    {"server_channel", decode_and_check<SERVER_CHANNEL_MSG>},
    {"first_channel", decode_and_check<FIRST_CHANNEL_MSG>},
    {"channel_again", decode_and_check<CHANNEL_AGAIN_MSG>},
    {"replication", decode_only<REPLICATION_MSG>},
    {"remove", decode_and_check<REMOVE_MSG>},
    {"update", decode_and_check<UPDATE_MSG>},
    {"repdata", decode_and_check<REPDATA_MSG>},
    {"events", decode_and_check<EVENTS_MSG>},
    {"client_events", decode_and_check<CLIENT_EVENTS_MSG>},
    {"adjustpos", decode_and_check<ADJUSTPOS_MSG>},
    {"controls", decode_and_check<CONTROLS_MSG>},
    {"ping", decode_and_check<PING_MSG>},
    {"ping_reply", decode_and_check<PING_REPLY_MSG>},
    {"ping_result", decode_and_check<PING_RESULT_MSG>},
    {"playerinfo", decode_and_check<PLAYERINFO_MSG>},
    {"say", decode_and_check<SAY_MSG>},
    {"text", decode_and_check<TEXT_SHOW_MSG>},
    {"ship", decode_and_check<SHIP_MSG>},
    {"ship_lost", decode_and_check<SHIP_LOST_MSG>},
    {"view", decode_and_check<VIEW_MSG>},
    {"keepalive", decode_and_check<KEEPALIVE_MSG>},
    {"rate_limit", decode_and_check<RATE_LIMIT_MSG>},
    {"gameinfo_request", decode_and_check<GAMEINFO_REQUEST_MSG>},
    {"gameinfo", decode_and_check<GAMEINFO_MSG>},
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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  chosen->run(data, size);
  return 0;
}
