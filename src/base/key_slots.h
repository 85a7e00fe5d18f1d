#pragma once

// Binding slots: the numbers and names under which keys, mouse buttons and
// joystick inputs are bound. The names are what "bind" lines in config.cfg
// use, so they and their order never change. Slots 0 to 114 are keys, 115 to
// 117 the mouse buttons, 118 to 125 joystick inputs that nothing triggers yet.
constexpr int KEY_SLOT_COUNT = 126;
constexpr int KEY_SLOT_KEYS = 115;
constexpr int KEY_SLOT_MOUSE1 = 115;
constexpr int KEY_SLOT_MOUSE2 = 116;
constexpr int KEY_SLOT_MOUSE3 = 117;

// The slot's name; null outside 0 to 125.
const char* key_slot_name(int slot);
// The slot of a name, upper or lower case alike; -1 when there is none.
int key_slot_find(const char* name);
// The slot of an Allegro scancode. The library's modifier keys sit above the
// twelve codes it keeps for other platforms, which have no slot: -1 for
// those and for anything outside the key array.
int key_slot_of_scancode(int scancode);
