#pragma once
#include <cstdint>

// The player's control word: what a ship reads each tick, and what a client
// sends its server in every MSG_CONTROLS.
enum PLAYER_CONTROLS : uint32_t {
  CONTROL_ACCELERATE = 0x1,
  CONTROL_DECELERATE = 0x2,
  CONTROL_TURNLEFT = 0x4,
  CONTROL_TURNRIGHT = 0x8,
  CONTROL_ATTACK1 = 0x10,
  CONTROL_ATTACK2 = 0x20,
  CONTROL_AFTERBURNER = 0x40,
  CONTROL_WEAPON0 = 0x80,
  CONTROL_WEAPON1 = 0x80u << 1,
  CONTROL_WEAPON2 = 0x80u << 2,
  CONTROL_WEAPON3 = 0x80u << 3,
  CONTROL_WEAPON4 = 0x80u << 4,
  CONTROL_WEAPON5 = 0x80u << 5,
  CONTROL_WEAPON6 = 0x80u << 6,
  CONTROL_WEAPON7 = 0x80u << 7,
  CONTROL_WEAPON8 = 0x80u << 8,
  CONTROL_WEAPON9 = 0x80u << 9,
};
// The weapon bits are one-shot: the client clears them once its ship took them.
constexpr uint32_t CONTROL_WEAPONS = 0x3FFu << 7;
