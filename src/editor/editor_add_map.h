#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// The "ADD MAP" dialog: the new map's ID, size and endless flag.

// The largest width and height a map may have, in fields.
constexpr int32_t ADD_MAP_MAX_SIZE = 2040;

struct ADD_MAP_REQUEST {
  uint32_t id = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool endless = false;
};

// A map ID from its text: up to four characters, the first in the most
// significant byte, missing ones 0 ("AB" is 0x41420000).
uint32_t add_map_id(const char* text);
// A size field's number: its leading sign and digits as a decimal integer, 0
// when there are none (the fields hold at most four characters).
int32_t add_map_number(const char* text);
// "MEMORY: %5.1fk": 44 bytes a field, the two fields' numbers multiplied as
// unsigned 32-bit values, in thousands of bytes.
void add_map_memory_text(const char* width, const char* height, char* out, size_t size);

// Runs the modal dialog until Cancel, Escape or the quit flag (nothing is
// asked of `create`) or until Ok with valid input. Invalid input (a size
// outside 1..ADD_MAP_MAX_SIZE, an empty ID, an ID for which `id_in_use` is
// true) shows its alert and keeps the dialog open with the keyboard focus on
// the field concerned. Valid input goes to `create` while the dialog is
// still shown; whatever it answers, the dialog then closes. Returns whether
// `create` was called. Needs an active GUI control.
bool run_add_map_dialog(const std::function<bool(uint32_t id)>& id_in_use,
                        const std::function<void(const ADD_MAP_REQUEST&)>& create);
