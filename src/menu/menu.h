#pragma once
#include <cstdint>

// The buttons of the menu's forms, and so what closed the menu.
enum MENU_CHOICE : int32_t {
  MENU_NONE = -1,  // the program is quitting
  MENU_SINGLEPLAYER = 2,
  MENU_MULTIPLAYER = 3,
  MENU_OPTIONS = 4,
  MENU_CREDITS = 5,
  MENU_EDITOR = 6,
  MENU_QUIT = 7,
  MENU_START_GAME = 8,
  MENU_JOIN_GAME = 9,
  MENU_PLAYER_SETUP = 10,
  MENU_CANCEL = 11,
  MENU_JOIN_BACK = 12,
  MENU_CONNECT = 13,
  MENU_HOST_BACK = 14,
  MENU_HOST_START = 15,
  MENU_SETUP_BACK = 16,
  MENU_SETUP_OK = 17,
};

// Runs the front end: sets the 800 by 600 mode, loads the menu's graphics,
// runs its chain of forms over the animated background, writes what the
// player entered into the session settings and releases everything again.
// *choice is what the caller acts on: MENU_EDITOR, MENU_QUIT, MENU_CONNECT,
// MENU_HOST_START, or MENU_NONE when the program is quitting.
void MENU_Init(int32_t* choice);
