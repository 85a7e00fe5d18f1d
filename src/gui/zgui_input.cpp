/*
 * Implements a single-line editable field: text holds the characters, cursor the caret index, and
 * first_visible..last_visible the run of characters that fits the box. Events drive it: a left
 * press takes focus and places the caret through place_caret, each typed key goes through
 * insert_char and then edit_key, and compute_window then slides the visible run so the caret stays
 * inside it. update drains the events and toggles the caret every BLINK_TICKS + 1 ticks; draw
 * shows the caret as an underscore in a copy of the text, clipped to the box.
 */
#include "gui/zgui_input.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"

ZEPHGUI_INPUT::ZEPHGUI_INPUT(int32_t x_, int32_t y_, int32_t w_, int32_t max_length_)
    : text{}, max_length(max_length_), blink_timer(0), cursor(0), first_visible(0), last_visible(0), caret_visible(0)
{
  type = ZEPHGUI_TYPE_INPUT;
  x = x_;
  y = y_;
  w = w_;
  // E.g. a 12-pixel font gives an 18-pixel field; a fraction is dropped.
  h = int32_t(zgui_font_height() * 1.5);
}

int32_t ZEPHGUI_INPUT::length() const { return int32_t(std::strlen(text)); }

void ZEPHGUI_INPUT::set_text(const char* t)
{
  std::snprintf(text, sizeof text, "%s", t ? t : "");
  cursor = length();
  // The window is measured afresh from the start, then slid to the caret at the end.
  first_visible = 0;
  compute_window();
}

// Every edit restarts the blink with the caret shown, so it doesn't vanish right after a key.
void ZEPHGUI_INPUT::caret_reset()
{
  caret_visible = 1;
  blink_timer = BLINK_TICKS;
}

void ZEPHGUI_INPUT::insert_char(int32_t c)
{
  const int32_t len = length();
  // Rejects control codes, everything above 'z' and the apostrophe; at 253 characters the move
  // below still fits the new character and the terminator in 255 bytes.
  if (c < 32 || c > 122 || c == '\'' || len >= max_length || len >= TYPING_LIMIT)
    return;
  // The rest moves whole, terminator included; the limit above leaves room.
  std::memmove(text + cursor + 1, text + cursor, size_t(len - cursor + 1));
  text[cursor] = char(c);
  ++cursor;
  caret_reset();
}

void ZEPHGUI_INPUT::edit_key(int32_t scancode)
{
  const int32_t len = length();
  switch (scancode) {
    case KEY_BACKSPACE:
      if (cursor > 0) {
        // Moves the tail and terminator one place left over the character before the caret: "abc"
        // with cursor 2 becomes "ac" with cursor 1.
        std::memmove(text + cursor - 1, text + cursor, size_t(len - cursor + 1));
        --cursor;
        caret_reset();
      }
      break;
    case KEY_INSERT:
      // Insert opens a space at the caret without moving it, and does nothing at the end of the
      // text.
      if (cursor < len && len < max_length && len < TYPING_LIMIT) {
        std::memmove(text + cursor + 1, text + cursor, size_t(len - cursor + 1));
        text[cursor] = ' ';
        caret_reset();
      }
      break;
    case KEY_DEL:
      if (cursor < len) {
        // len - cursor bytes are the tail after the deleted character plus the terminator.
        std::memmove(text + cursor, text + cursor + 1, size_t(len - cursor));
        caret_reset();
      }
      break;
    case KEY_HOME:
      cursor = 0;
      caret_reset();
      break;
    case KEY_END:
      cursor = len;
      caret_reset();
      break;
    case KEY_PGDN:
      // Page Down empties the field outright.
      text[0] = 0;
      cursor = 0;
      caret_reset();
      break;
    case KEY_LEFT:
      if (cursor > 0) {
        caret_reset();
        --cursor;
      }
      break;
    case KEY_RIGHT:
      if (cursor < len) {
        caret_reset();
        ++cursor;
      }
      break;
    default:
      break;
  }
}

// From first_visible, finds the longest run that fits, then shifts the window one character at a
// time until the caret lies after first_visible and no later than last_visible (first_visible 0
// excepted).
void ZEPHGUI_INPUT::compute_window()
{
  const int32_t len = length();
  if (len == 0) {
    first_visible = last_visible = 0;
    return;
  }
  // A shortened text can leave first_visible past its end.
  if (first_visible > len)
    first_visible = len;
  // The longest run from the first visible character that leaves room for
  // the caret; last visible is where it ends.
  const int32_t room = w - zgui_text_width("_");
  char copy[TEXT_SIZE];
  // Measured on a copy so the terminator can be moved down without touching text.
  std::memcpy(copy, text, size_t(len + 1));
  int32_t end = len;
  // Cuts one character off the end at a time; if not even one fits, end stops at first_visible.
  while (end > first_visible) {
    copy[end] = 0;
    if (zgui_text_width(copy + first_visible) < room)
      break;
    --end;
  }
  last_visible = end;
  while (cursor > last_visible) {
    ++first_visible;
    ++last_visible;
  }
  // Keeping the caret after first_visible leaves one character left of it in view.
  while (cursor <= first_visible && first_visible > 0) {
    --first_visible;
    --last_visible;
  }
}

void ZEPHGUI_INPUT::place_caret(int32_t px)
{
  // Where draw starts the text, one space in from the box's left edge.
  const int32_t left = x + zgui_text_width(" ");
  // Brings the window up to date so measuring starts from the current first_visible.
  compute_window();
  const int32_t len = length();
  char copy[TEXT_SIZE];
  std::memcpy(copy, text, size_t(len + 1));
  // The first character whose right edge lies past the click is the one under
  // it; past the text the caret goes to the end.
  int32_t i = first_visible;
  while (i <= len) {
    const char kept = copy[i];
    // Cuts the copy at i to measure the characters from first_visible to i - 1, then restores it.
    copy[i] = 0;
    const int32_t right = left + zgui_text_width(copy + first_visible);
    copy[i] = kept;
    if (px < right)
      break;
    ++i;
  }
  // i stops one past the clicked character: a click past "a" but inside "ab" stops at 2, giving
  // caret 1; past the text the loop ends at len + 1, giving len.
  cursor = i - 1 < 0 ? 0 : i - 1;
  compute_window();
}

void ZEPHGUI_INPUT::update()
{
  handle_events();
  // The counter runs from BLINK_TICKS down to -1, so each phase lasts 17 updates.
  if (--blink_timer < 0) {
    blink_timer = BLINK_TICKS;
    caret_visible = caret_visible ? 0 : 1;
  }
}

void ZEPHGUI_INPUT::draw()
{
  if (!is_visible())
    return;
  zgui_draw_box(x, y, w, h, is_hovered(), alpha, true);

  // The caret is drawn into a copy: a full buffer has no room for a "_" after
  // the text.
  char shown[TEXT_SIZE + 2];
  const int32_t len = length();
  std::memcpy(shown, text, size_t(len + 1));
  if (has_focus() && caret_visible) {
    // The caret covers the character under it; at the end it replaces the terminator, so the copy
    // is re-terminated, which the two extra bytes allow.
    shown[cursor] = '_';
    if (cursor >= len)
      shown[cursor + 1] = 0;
  }

  const int32_t tx = x + zgui_text_width(" ");
  const int32_t ty = y + h / 2 - zgui_font_height() / 2;
  if (gfx_control)
    gfx_control->set_clip(tx, ty, x + w - 4, y + h);
  const bool plain = !is_hovered() && !has_focus() && !is_disabled();
  // Disabled outranks hover and focus; either of those alone highlights.
  zgui_set_color(plain ? zgui_color_normal : is_disabled() ? zgui_color_disabled : zgui_color_highlight, alpha);
  // The wheel or a shortened text can leave first_visible past the end.
  const int32_t first = first_visible <= len ? first_visible : len;
  zgui_text(shown + first, tx, ty);
  if (gfx_control)
    gfx_control->set_clip(-1, 0, 0, 0);
}

void ZEPHGUI_INPUT::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        mark_hover();
        zgui_play_sound(zgui_sound_enter);
        break;
      case ZEPHGUI_EV_LEAVE:
        unmark_hover();
        zgui_play_sound(zgui_sound_leave);
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          if (zgui_control)
            zgui_control->set_focus(this);
          zgui_play_sound(zgui_sound_click);
          // Data word 0 is the press's x; pressed stays set until the next left release.
          place_caret(e.data[0]);
          pressed = 1;
        }
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        pressed = 0;
        break;
      case ZEPHGUI_EV_WHEEL: {
        // 64-bit so a large wheel amount can't overflow; a positive amount moves toward the start,
        // clamped to 0..len - 1, which is 0 for an empty text.
        const int64_t len = length();
        int64_t first = int64_t(first_visible) - e.data[0];
        if (first > len - 1)
          first = len - 1;
        if (first < 0)
          first = 0;
        first_visible = int32_t(first);
        break;
      }
      case ZEPHGUI_EV_KEY_CHAR:
        if (has_focus()) {
          zgui_play_sound(zgui_sound_typing);
          // Each key event goes to both handlers: the character, cut to a signed byte so codes
          // above 127 turn negative and are rejected, and the scancode in data word 2.
          insert_char(int8_t(e.data[0]));
          edit_key(e.data[2]);
          set_flags(ZEPHGUI_FLAG_CHANGED);
          // Recomputed after each key so the next draw shows the caret.
          compute_window();
        }
        break;
      default:
        break;
    }
    return true;
  });
}
