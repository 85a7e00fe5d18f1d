#pragma once
#include <cstdint>

// The menu's forms. Each builds its form, runs it until a button closes it
// (or the program quits), writes *choice, stores what the player entered
// into the session settings when its accepting button closed it, and
// deletes the form. A field takes no more characters than its setting
// stores; a value the setting's console check refuses keeps the form open,
// as typed, with an alert over it naming the setting and what it takes.

class ZEPHGUI;

// Singleplayer, Multiplayer, Editor, Options, Credits, Quit.
void MENU_main_screen(int32_t* choice);
// The main form as MENU_main_screen shows it, not yet run (its widgets
// registered for the fade-in); the caller deletes it.
ZEPHGUI* menu_build_main_form();
// Start Game, Join Game, Player Setup, Cancel.
void MENU_multiplayer_screen(int32_t* choice);
// The target address, the password for it and the server browser's list;
// Connect stores the target, with ":14200" when it names no port, and the
// password (which is never saved). The password field is emptied whenever
// the target changes, typed or picked from the list, and a target set in the
// console empties the stored password.
void MENU_join_screen(int32_t* choice);
// Game name, password, port, player limit, rate limit, map, advertising;
// Start stores them, the port and the limits through the console.
void MENU_start_server_screen(int32_t* choice);
// Player name and connection speed; Ok stores them through the console (a
// blank name is refused).
void MENU_player_setup_screen(int32_t* choice);

// The chain of forms from the main form on; the last form's result.
int32_t menu_screen_chain();
