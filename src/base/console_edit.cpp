// The console's input line: typed keys, cursor movement, the two histories
// and entering a line.
#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/event.h"
#include "base/input_control.h"
#include "base/sound_control.h"
#include "base/system.h"

namespace {

constexpr char PROMPT = '>';
constexpr int BLINK_PERIOD = 25;
constexpr int APOSTROPHE = 39;

bool insertable(int c) { return c >= 32 && c <= 122 && c != APOSTROPHE; }

}  // namespace

void CONSOLE::receive_input(const EVENT& e)
{
  if (input_queue)
    input_queue->add(e);
}

void CONSOLE::set_message_mode(bool on)
{
  message_mode = on ? 1 : 0;
  history = &histories[on ? 1 : 0];
}

void CONSOLE::leave_message_mode()
{
  if (!message_mode && !saved_message_mode)
    return;
  saved_message_mode = 0;
  set_input("");
  set_message_mode(false);
}

int CONSOLE::get_history_count(int which) const
{
  return which == 0 || which == 1 ? histories[which].lines.get_count() : 0;
}

const char* CONSOLE::get_history_line(int which, int index) const
{
  if (which != 0 && which != 1)
    return nullptr;
  LIST_NODE<char>* n = histories[which].lines.get_nth(index);
  return n ? n->get_data() : nullptr;
}

void CONSOLE::show_cursor()
{
  cursor_shown = 1;
  blink = BLINK_PERIOD;
}

void CONSOLE::set_input(const char* text)
{
  std::snprintf(input, INPUT_MAX + 1, "%s", text ? text : "");
  cursor = int16_t(std::strlen(input));
  history->recall = nullptr;
  show_cursor();
}

// The rest of the line moves right; a full line loses its last character, so
// the line never grows past INPUT_MAX.
void CONSOLE::insert_char(char c, bool advance)
{
  int length = int(std::strlen(input));
  if (cursor > length)
    cursor = int16_t(length);
  int kept = length < INPUT_MAX ? length + 1 : INPUT_MAX;
  std::memmove(input + cursor + 1, input + cursor, size_t(kept - cursor - 1));
  input[cursor] = c;
  input[kept] = 0;
  if (advance)
    ++cursor;
  show_cursor();
}

void CONSOLE::delete_char(int at)
{
  int length = int(std::strlen(input));
  if (at < 0 || at >= length)
    return;
  std::memmove(input + at, input + at + 1, size_t(length - at));
  show_cursor();
}

void CONSOLE::recall_line(LIST_NODE<char>* node)
{
  history->recall = node;
  std::snprintf(input, INPUT_MAX + 1, "%s", node ? node->get_data() : "");
  cursor = int16_t(std::strlen(input));
  show_cursor();
}

void CONSOLE::enter_line()
{
  if (input[0]) {
    // Recall ends here, before the oldest line (perhaps the recalled one) may
    // go, and before the line can switch to the other history.
    history->recall = nullptr;
    char* kept = new (std::nothrow) char[std::strlen(input) + 1];
    if (kept) {
      std::strcpy(kept, input);
      if (history->lines.append(kept)) {
        while (history->lines.get_count() > MAX_HISTORY) {
          LIST_NODE<char>* oldest = history->lines.first();
          delete[] oldest->get_data();
          history->lines.remove(oldest);
        }
      } else {
        delete[] kept;
      }
    }
    if (!message_mode)
      printf("%c %s", PROMPT, input);
    // The line may replace the input ("message" does), so it runs from a copy.
    char line[sizeof input];
    std::memcpy(line, input, sizeof line);
    execute(line);
    input[0] = 0;
    cursor = 0;
    history->recall = nullptr;
    show_cursor();
  }
  set_message_mode(false);
}

// Scrolling never goes past the oldest line, whatever the last draw saw.
void CONSOLE::scroll_by(int n)
{
  int s = scroll + n;
  int last = lines.get_count() - 1;
  if (s > last)
    s = last;
  if (s < 0)
    s = 0;
  scroll = int16_t(s);
}

void CONSOLE::handle_key(const EVENT& e)
{
  if (!open && !message_mode)
    return;
  if (sound_control)
    sound_control->play_sample(SAMPLE_KEY, 127, true);

  const int c = e.data[0];
  const int shifts = e.data[1];
  const int scancode = e.data[2];
  // Keys that type a character are done here; the editing keys carry control
  // characters (Backspace 8, Enter 13, Del 127) or none and go by scancode.
  if (insertable(c)) {
    if (cursor < INPUT_MAX)
      insert_char(char(c), true);
    return;
  }

  const int length = int(std::strlen(input));
  if (shifts & KB_CTRL_FLAG) {
    switch (scancode) {
      case KEY_UP:
        if (top < lines.get_count())
          scroll_by(1);
        break;
      case KEY_DOWN:
        if (scroll > 0)
          scroll_by(-1);
        break;
      case KEY_PGDN:
        scroll = 0;
        break;
      default:
        break;
    }
    return;
  }

  switch (scancode) {
    case KEY_BACKSPACE:
      if (cursor > 0) {
        --cursor;
        delete_char(cursor);
      }
      break;
    case KEY_ENTER:
    case KEY_ENTER_PAD:
      enter_line();
      break;
    case KEY_LEFT:
      if (cursor > 0) {
        --cursor;
        show_cursor();
      }
      break;
    case KEY_RIGHT:
      if (cursor < INPUT_MAX + 1 && input[cursor]) {
        ++cursor;
        show_cursor();
      }
      break;
    case KEY_UP: {
      LIST_NODE<char>* node = history->recall ? history->recall->prev : history->lines.last();
      if (history->recall && !node)
        node = history->recall;  // stays at the oldest
      if (node)
        recall_line(node);
      break;
    }
    case KEY_DOWN:
      recall_line(history->recall ? history->recall->next : nullptr);
      break;
    case KEY_INSERT:
      if (cursor < length)
        insert_char(' ', false);
      break;
    case KEY_DEL:
      delete_char(cursor);
      break;
    case KEY_PGUP:
      if (top < lines.get_count()) {
        page = int16_t(top - scroll - 1 < 1 ? 1 : top - scroll - 1);
        scroll_by(top - 1 - scroll);
      }
      break;
    case KEY_PGDN:
      if (scroll > 0)
        scroll_by(page < 1 ? -1 : -page);
      break;
    case KEY_HOME:
      cursor = 0;
      show_cursor();
      break;
    case KEY_END:
      cursor = int16_t(length);
      show_cursor();
      break;
    default:
      break;
  }
}
