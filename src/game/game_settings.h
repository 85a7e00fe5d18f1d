#pragma once
#include <cstdint>

// The session settings: console variables, written by the menu's forms and
// copied whole by each session when it starts.
struct GAME_SETTINGS {
  char server_name[32];  // sv_name
  char level_file[32];   // map
  uint32_t game_port;    // sv_port
  // Bytes per 50 ticks for each slot; 0 is no limit.
  uint32_t max_rate;     // sv_maxrate
  char player_name[32];  // name
  uint8_t netspeed;      // n_speed
  char target[128];      // the server address to join
  uint8_t max_players;   // sv_maxplayers
  // Set by the host form only and never saved.
  char password[10];
  uint32_t reserved;
  uint8_t advertise;     // sv_advertise
  // What the join form's password field holds, for the server joined; like
  // the host's password it is never saved. A target set through the console
  // empties it.
  char join_password[10];
};

extern GAME_SETTINGS game_settings;

// The settings as console variables, with the values each may take; config.cfg
// lists them in their order of registration, n_speed apart among the debug
// switches. Nothing without a console.
void register_session_settings();
void register_netspeed_setting();
