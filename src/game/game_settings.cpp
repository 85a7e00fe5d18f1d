#include "game/game_settings.h"

#include <cstdint>

#include "base/console.h"
#include "base/system.h"
#include "game/server.h"
#include "object/player_info.h"

GAME_SETTINGS game_settings = {
    "VRN2 Server", "test.vrm", 14200, 0, "Default", 4, "", 8, "", 0, 0, "",
};

namespace {

// A password given for one server is not for the next.
void forget_join_password() { game_settings.join_password[0] = 0; }

}  // namespace

void register_session_settings()
{
  if (!console)
    return;
  console->add_var_text("name", game_settings.player_name, sizeof game_settings.player_name, CONSOLE_NOT_BLANK);
  console->add_var_text("map", game_settings.level_file, sizeof game_settings.level_file);
  console->add_var_text("target", game_settings.target, sizeof game_settings.target, forget_join_password);
  // The server's slots; with none it would refuse even its host as full.
  console->add_var_u8("sv_maxplayers", &game_settings.max_players, {1, MAX_PLAYERS});
  // 0 is no limit.
  console->add_var_u32("sv_maxrate", &game_settings.max_rate, {SERVER::LEAST_MAX_RATE, UINT32_MAX, true});
  // The game-info port is the one above it.
  console->add_var_u32("sv_port", &game_settings.game_port, {1, 65534});
  console->add_var_bool("sv_advertise", &game_settings.advertise);
  console->add_var_text("sv_name", game_settings.server_name, sizeof game_settings.server_name);
}

void register_netspeed_setting()
{
  if (console)
    console->add_var_u8("n_speed", &game_settings.netspeed, {1, 4});
}
