#include "game/game.h"

#include "base/system.h"
#include "base/system_control.h"

void GAME::register_commands() {}

void run_session(int32_t, int32_t, GAME_SETTINGS*)
{
  system_log_level(LOG_LEVEL_INFO, "run_session: not built yet");
}
