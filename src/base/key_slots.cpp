/*
 * Maps binding slots to their fixed names and back, and library scancodes to slots. The name table
 * holds the keys in the library's order through KANJI, then the twelve modifiers, the mouse
 * buttons and the joystick inputs; the static asserts tie that layout to the library's key
 * constants, so a library with another order fails to build.
 */
#include "base/key_slots.h"

#include <allegro.h>
#include <strings.h>

namespace {

const char* const slot_names[KEY_SLOT_COUNT] = {
    "(none)",     "A",         "B",          "C",          "D",         "E",         "F",
    "G",          "H",         "I",          "J",          "K",         "L",         "M",
    "N",          "O",         "P",          "Q",          "R",         "S",         "T",
    "U",          "V",         "W",          "X",          "Y",         "Z",         "0",
    "1",          "2",         "3",          "4",          "5",         "6",         "7",
    "8",          "9",         "0_PAD",      "1_PAD",      "2_PAD",     "3_PAD",     "4_PAD",
    "5_PAD",      "6_PAD",     "7_PAD",      "8_PAD",      "9_PAD",     "F1",        "F2",
    "F3",         "F4",        "F5",         "F6",         "F7",        "F8",        "F9",
    "F10",        "F11",       "F12",        "ESC",        "TILDE",     "MINUS",     "EQUALS",
    "BACKSPACE",  "TAB",       "OPENBRACE",  "CLOSEBRACE", "ENTER",     "COLON",     "QUOTE",
    "BACKSLASH",  "BACKSLASH2", "COMMA",     "STOP",       "SLASH",     "SPACE",     "INSERT",
    "DEL",        "HOME",      "END",        "PGUP",       "PGDN",      "LEFT",      "RIGHT",
    "UP",         "DOWN",      "SLASH_PAD",  "ASTERISK",   "MINUS_PAD", "PLUS_PAD",  "DEL_PAD",
    "ENTER_PAD",  "PRTSCR",    "PAUSE",      "ABNT_C1",    "YEN",       "KANA",      "CONVERT",
    "NOCONVERT",  "AT",        "CIRCUMFLEX", "COLON2",     "KANJI",     "LSHIFT",    "RSHIFT",
    "LCONTROL",   "RCONTROL",  "ALT",        "ALTGR",      "LWIN",      "RWIN",      "MENU",
    "SCRLOCK",    "NUMLOCK",   "CAPSLOCK",   "MOUSE1",     "MOUSE2",    "MOUSE3",    "JOY_LEFT",
    "JOY_RIGHT",  "JOY_UP",    "JOY_DOWN",   "JOY1",       "JOY2",      "JOY3",      "JOY4",
};

// The keys both tables share run up to KANJI; the modifiers follow in the
// same order in both, twelve codes higher in the library's.
constexpr int SHARED_KEYS = KEY_KANJI + 1;
// Subtracted from a modifier's scancode to reach its slot: LSHIFT lands on slot 103, right after
// KANJI at 102, and CAPSLOCK on 114, the last key slot.
constexpr int MODIFIER_OFFSET = KEY_LSHIFT - SHARED_KEYS;

static_assert(SHARED_KEYS == 103, "slot names assume the library's key order");
static_assert(KEY_CAPSLOCK - MODIFIER_OFFSET == KEY_SLOT_KEYS - 1, "modifier slots end where the keys end");
static_assert(KEY_F10 == 56, "the console toggle is slot 56");

}  // namespace

const char* key_slot_name(int slot)
{
  if (slot < 0 || slot >= KEY_SLOT_COUNT)
    return nullptr;
  return slot_names[slot];
}

int key_slot_find(const char* name)
{
  if (!name)
    return -1;
  // A linear, case-insensitive scan over all 126 names, so "f10" finds slot 56 and "(none)" finds
  // slot 0.
  for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
    if (strcasecmp(slot_names[slot], name) == 0)
      return slot;
  return -1;
}

int key_slot_of_scancode(int scancode)
{
  // Up to KANJI a scancode is its own slot.
  if (scancode >= 0 && scancode < SHARED_KEYS)
    return scancode;
  if (scancode >= KEY_LSHIFT && scancode <= KEY_CAPSLOCK)
    return scancode - MODIFIER_OFFSET;
  // Codes between KANJI and LSHIFT, above CAPSLOCK or negative end here, so no scancode ever
  // yields a mouse or joystick slot (115 up).
  return -1;
}
