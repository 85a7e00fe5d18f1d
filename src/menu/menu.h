#pragma once
#include <cstdint>

// What closed the front-end menu.
enum MENU_CHOICE : int32_t {
  MENU_SINGLEPLAYER = 2,
  MENU_EDITOR = 6,
  MENU_QUIT = 7,
  MENU_CONNECT = 13,
  MENU_HOST_START = 15,
};

// Runs the front end until the user leaves it; *choice tells how.
void MENU_Init(int32_t* choice);
