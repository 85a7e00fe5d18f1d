#pragma once
#include <cstdint>

struct GAME_SETTINGS;

// Session modes.
enum SESSION_MODE : int32_t {
  SESSION_DEDICATED = 1,
  SESSION_HOST = 2,
  SESSION_JOIN = 3,
  SESSION_SINGLE = 4,
};

// The session object. Only the start-up's registration is in place yet.
class GAME {
 public:
  // The player commands, registered once at start-up.
  static void register_commands();
};

// Runs one whole session and returns when it ends.
void run_session(int32_t mode, int32_t flag, GAME_SETTINGS* settings);
