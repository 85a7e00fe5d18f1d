#include "game/game_settings.h"

GAME_SETTINGS game_settings = {
    "VRN2 Server", "test.vrm", 14200, 0, "Default", 4, "", 8, "", 0, 0, "",
};
