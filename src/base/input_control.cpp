/*
 * Turns mouse callbacks, typed keys and key states from an INPUT_SOURCE into EVENTs for the
 * registered receiver queues, and runs the key bindings. Mouse flags arrive on the library's input
 * thread through a lock-free single-writer ring, and update drains that ring on the main thread
 * once per tick, then reads typed keys and compares key states with the previous tick. Every event
 * goes through send, which adds it to the receivers and fires the binding of its key or button
 * slot. Receivers can be added only after init creates their list. The console commands bind,
 * bindlist and keylist are registered at construction.
 */
#include "base/input_control.h"

#include <allegro.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/input_source.h"
#include "base/system.h"
#include "base/system_control.h"

// previous_keys and the key-state loops index by scancode, so there must be exactly one entry per
// scancode.
static_assert(INPUT_CONTROL::KEY_STATES == KEY_MAX, "one key state per scancode");

namespace {


// The library's key buffer holds 64 keys; more in one tick wait for the next.
constexpr int MAX_TYPED_PER_TICK = 64;

// The mouse queue: on_mouse on the library's input thread is the only writer
// of head, update on the main thread the only writer of tail. Indices run over
// twice the size so that a full queue and an empty one differ.
constexpr uint32_t MOUSE_SIZE = INPUT_CONTROL::MOUSE_QUEUE_SIZE;
constexpr uint32_t MOUSE_SPAN = 2 * MOUSE_SIZE;
uint32_t mouse_queue[MOUSE_SIZE];
std::atomic<uint32_t> mouse_head{0};
std::atomic<uint32_t> mouse_tail{0};

// Example for a queue of size S: head 1 and tail 2S - 1 give (1 + 2S - (2S - 1)) % 2S = 2 used. A
// difference of S means the queue is full.
uint32_t mouse_used(uint32_t head, uint32_t tail) { return (head + MOUSE_SPAN - tail) % MOUSE_SPAN; }

// The context pointer is the control passed to add_command in register_commands.
void cmd_bind(void* control, const char* args) { static_cast<INPUT_CONTROL*>(control)->bind(args); }

void cmd_bindlist(void* control, const char*) { static_cast<INPUT_CONTROL*>(control)->bindlist(); }

void cmd_keylist(void* control, const char*) { static_cast<INPUT_CONTROL*>(control)->keylist(); }

EVENT make_event(int32_t type, int32_t d0, int32_t d1, int32_t d2 = 0)
{
  EVENT e(type);
  e.data[0] = d0;
  e.data[1] = d1;
  e.data[2] = d2;
  return e;
}

}  // namespace

INPUT_CONTROL::INPUT_CONTROL() : INPUT_CONTROL(default_input_source()) {}

INPUT_CONTROL::INPUT_CONTROL(INPUT_SOURCE& src)
    : source(&src),
      started(0),
      mouse_hooked(0),
      saved_mouse_callback(nullptr),
      double_click_countdown(0),
      input_receiver(nullptr)
{
  std::memset(bindings, 0, sizeof bindings);
  std::memset(previous_keys, 0, sizeof previous_keys);
  register_commands();
}

INPUT_CONTROL::~INPUT_CONTROL()
{
  shutdown();
  if (console)
    console->remove_context(this);
}

void INPUT_CONTROL::register_commands()
{
  if (!console)
    return;
  console->add_command("bind", cmd_bind, this, true);
  console->add_command("bindlist", cmd_bindlist, this, true);
  console->add_command("keylist", cmd_keylist, this, true);
}

void INPUT_CONTROL::init()
{
  if (started) {
    system_log_level(LOG_LEVEL_WARNING, "INPUT_CONTROL: already initialized");
    return;
  }
  input_receiver = new (std::nothrow) LIST<EVENT_LIST>;
  if (!input_receiver)
    fatal_error("INPUT_CONTROL: unable to create 'input_receiver'");
  system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: input_receiver list created");
  // Bindings made between construction and init are cleared here.
  std::memset(bindings, 0, sizeof bindings);
  system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: startup complete");
  started = 1;
}

void INPUT_CONTROL::shutdown()
{
  if (!started) {
    system_log_level(LOG_LEVEL_WARNING, "INPUT_CONTROL: cannot shutdown - not initialized");
    return;
  }
  system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: shutting down...");
  started = 0;
  delete input_receiver;
  // With a null list, add_receiver and send skip the receivers.
  input_receiver = nullptr;
  system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: input_receiver list deleted");
  system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: shutdown complete");
}

void INPUT_CONTROL::hook_mouse()
{
  if (mouse_hooked)
    return;
  // The callback is not installed yet, so the reader may move the tail.
  mouse_tail.store(mouse_head.load(std::memory_order_acquire), std::memory_order_release);
  // Kept so that unhook_mouse can put the previous callback back.
  saved_mouse_callback = ::mouse_callback;
  ::mouse_callback = on_mouse;
  if (gfx_control)
    gfx_control->set_pointer_visible(true);
  mouse_hooked = 1;
}

void INPUT_CONTROL::unhook_mouse()
{
  if (!mouse_hooked)
    return;
  ::mouse_callback = saved_mouse_callback;
  if (gfx_control)
    gfx_control->set_pointer_visible(false);
  mouse_hooked = 0;
}

void INPUT_CONTROL::on_mouse(int flags)
{
  // A call with no flags carries nothing to queue.
  if (flags == 0)
    return;
  uint32_t head = mouse_head.load(std::memory_order_relaxed);
  uint32_t tail = mouse_tail.load(std::memory_order_acquire);
  // When the queue is full, the flags are dropped rather than overwriting unread ones.
  if (mouse_used(head, tail) >= MOUSE_SIZE)
    return;
  mouse_queue[head % MOUSE_SIZE] = uint32_t(flags);
  // The release store publishes the slot written above before the reader can see the new head.
  mouse_head.store((head + 1) % MOUSE_SPAN, std::memory_order_release);
}

void INPUT_CONTROL::add_receiver(EVENT_LIST* list)
{
  if (input_receiver && list)
    input_receiver->append(list);
}

void INPUT_CONTROL::remove_receiver(EVENT_LIST* list)
{
  if (input_receiver && list)
    input_receiver->remove_data(list);
}

bool INPUT_CONTROL::console_has_keyboard() const
{
  return console && (console->is_open() || console->is_message_mode());
}

void INPUT_CONTROL::update()
{
  // A button press within DOUBLE_CLICK_TICKS updates of the last press sends a double click first.
  if (double_click_countdown > 0)
    --double_click_countdown;

  // Mouse: at most what was queued when the tick began, so a busy callback
  // can't hold the tick.
  uint32_t tail = mouse_tail.load(std::memory_order_relaxed);
  uint32_t head = mouse_head.load(std::memory_order_acquire);
  while (tail != head) {
    uint32_t flags = mouse_queue[tail % MOUSE_SIZE];
    tail = (tail + 1) % MOUSE_SPAN;
    // Stored at once, so the slot is free for the writer while the events go out.
    mouse_tail.store(tail, std::memory_order_release);

    // The position is read while draining, so all flags drained in one tick carry the same current
    // position.
    int32_t x = source->mouse_x();
    int32_t y = source->mouse_y();
    int32_t pending = -1;
    int32_t data0 = x;
    if (flags & MOUSE_FLAG_MOVE)
      pending = EV_MOUSE_MOVE;
    struct BUTTON {
      uint32_t down_flag, up_flag;
      int32_t dblclk, down, up;
    };
    // Checked left, middle, then right. With several buttons in one flag word, the last one's
    // event is sent, and a wheel move overrides them all.
    static const BUTTON buttons[3] = {
        {MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP, EV_LBUTTON_DBLCLK, EV_LBUTTON_DOWN, EV_LBUTTON_UP},
        {MOUSE_FLAG_MIDDLE_DOWN, MOUSE_FLAG_MIDDLE_UP, EV_MBUTTON_DBLCLK, EV_MBUTTON_DOWN, EV_MBUTTON_UP},
        {MOUSE_FLAG_RIGHT_DOWN, MOUSE_FLAG_RIGHT_UP, EV_RBUTTON_DBLCLK, EV_RBUTTON_DOWN, EV_RBUTTON_UP},
    };
    for (const BUTTON& b : buttons) {
      if (flags & b.down_flag) {
        if (double_click_countdown > 0) {
          send(make_event(b.dblclk, x, y));
          double_click_countdown = 0;
        }
        pending = b.down;
        double_click_countdown = DOUBLE_CLICK_TICKS;
      } else if (flags & b.up_flag) {
        pending = b.up;
      }
    }
    if (flags & MOUSE_FLAG_MOVE_Z) {
      int32_t z = source->mouse_z();
      if (z != 0) {
        pending = EV_MOUSE_WHEEL;
        data0 = z;
        // Reset to 0 so that the next wheel read reports only new movement. The wheel event
        // carries z in data 0 instead of x.
        source->position_mouse_z(0);
      }
    }
    if (pending >= 0)
      send(make_event(pending, pending == EV_MOUSE_WHEEL ? data0 : x, y));
  }

  // Typed keys: while the console has the keyboard they are its alone.
  for (int n = 0; n < MAX_TYPED_PER_TICK && source->keypressed(); ++n) {
    int k = source->readkey();
    // readkey gives the character in the low byte and the scancode in the next byte.
    int32_t c = k & 0xff;
    int32_t scancode = (k >> 8) & 0xff;
    if (scancode == KEY_SPACE)
      c = ' ';
    if (scancode == KEY_F10) {
      // F10 only toggles the console, and neither the console nor the receivers see it as a
      // character.
      if (event_control)
        event_control->broadcast_type(SYS_CONSOLE_TOGGLE);
      continue;
    }
    EVENT e = make_event(EV_KEY_CHAR, c, source->key_shifts(), scancode);
    if (console_has_keyboard())
      console->receive_input(e);
    else
      send(e);
  }

  // Presses, then releases. A release goes out even while the console has the
  // keyboard, so that a held "+" command is let go.
  uint8_t now[KEY_STATES];
  for (int sc = 0; sc < KEY_STATES; ++sc)
    now[sc] = source->key_down(sc) ? 1 : 0;
  bool changed = false;
  for (int sc = 0; sc < KEY_STATES; ++sc) {
    if (now[sc] && !previous_keys[sc]) {
      changed = true;
      // Presses are held back while the console has the keyboard, but previous_keys still records
      // them, so the later release goes out.
      if (!console_has_keyboard())
        send(make_event(EV_KEY_DOWN, source->scancode_to_ascii(sc), source->key_shifts(), sc));
    }
  }
  for (int sc = 0; sc < KEY_STATES; ++sc) {
    if (!now[sc] && previous_keys[sc]) {
      changed = true;
      send(make_event(EV_KEY_UP, source->scancode_to_ascii(sc), source->key_shifts(), sc));
    }
  }
  if (changed)
    std::memcpy(previous_keys, now, sizeof now);
}

void INPUT_CONTROL::send(const EVENT& e)
{
  // Key downs are not queued for receivers, who get typed characters instead. A key down only
  // fires its binding.
  if (e.type != EV_KEY_DOWN && input_receiver)
    for (LIST_NODE<EVENT_LIST>* n = input_receiver->first(); n; n = n->next)
      n->get_data()->add(e);

  int slot = -1;
  bool down = false;
  switch (e.type) {
    case EV_LBUTTON_UP:
    case EV_LBUTTON_DOWN:
      slot = KEY_SLOT_MOUSE1;
      down = e.type == EV_LBUTTON_DOWN;
      break;
    case EV_RBUTTON_UP:
    case EV_RBUTTON_DOWN:
      slot = KEY_SLOT_MOUSE2;
      down = e.type == EV_RBUTTON_DOWN;
      break;
    case EV_MBUTTON_UP:
    case EV_MBUTTON_DOWN:
      slot = KEY_SLOT_MOUSE3;
      down = e.type == EV_MBUTTON_DOWN;
      break;
    case EV_KEY_UP:
    case EV_KEY_DOWN:
      // data 2 holds the scancode for both key events, as update builds them.
      slot = key_slot_of_scancode(e.data[2]);
      down = e.type == EV_KEY_DOWN;
      break;
    default:
      break;
  }
  if (slot >= 0)
    fire_binding(slot, down);
}

// The handler may rebind this very key ("bind" bound to a key), so it gets
// copies and the binding is not read once it runs.
void INPUT_CONTROL::fire_binding(int slot, bool down)
{
  const KEY_BINDING& b = bindings[slot];
  if (b.kind == BINDING_COMMAND && b.command) {
    const CONSOLE_COMMAND command = *b.command;
    if (b.plus) {
      // A "+" command runs with no argument on press and with "1" on release.
      command.run(down ? nullptr : "1");
    } else if (down) {
      char args[sizeof b.args];
      std::memcpy(args, b.args, sizeof args);
      command.run(args);
    }
  } else if (b.kind == BINDING_ALIAS && down && console) {
    char name[sizeof b.name];
    std::memcpy(name, b.name, sizeof name);
    console->execute(name);
  }
}

void INPUT_CONTROL::bind(const char* args)
{
  if (!console)
    return;
  // get_word returns a new[] string that this function deletes on every path.
  char* key = console->get_word(args, 0);
  if (!key) {
    console->print("usage: bind <key> <cmd> ( leave cmd blank to unbind )");
    return;
  }
  int slot = key_slot_find(key);
  if (slot < 0) {
    console->printf("unknown key: <%s>", key);
    delete[] key;
    return;
  }
  char* word = console->get_word(args, 1);
  if (!word) {
    // A key with no command word becomes unbound.
    bindings[slot].kind = BINDING_NONE;
    delete[] key;
    return;
  }
  CONSOLE_COMMAND* command = console->find_command(word);
  // Commands are searched first, and an alias is looked up only when no command matches.
  CONSOLE_ALIAS* alias = command ? nullptr : console->find_alias(word);
  if (!command && !alias) {
    console->printf("unknown command: <%s>", word);
    delete[] word;
    delete[] key;
    return;
  }

  const char* rest = CONSOLE::rest_of_line(args, 2);
  if (!rest)
    rest = "";
  // The new binding is built in a copy and compared with the old, so the log line appears only on
  // a real change.
  KEY_BINDING next = bindings[slot];
  next.plus = word[0] == '+' ? 1 : 0;
  if (command) {
    next.kind = BINDING_COMMAND;
    next.command = command;
    next.alias = nullptr;
    // Arguments longer than the field are cut to fit, ending in a terminator.
    std::snprintf(next.args, sizeof next.args, "%s", rest);
  } else {
    next.kind = BINDING_ALIAS;
    next.command = nullptr;
    next.alias = alias;
  }
  std::snprintf(next.name, sizeof next.name, "%s", word);

  KEY_BINDING& b = bindings[slot];
  bool differs = b.kind != next.kind || b.plus != next.plus || b.command != next.command ||
                 b.alias != next.alias || std::strcmp(b.args, next.args) != 0 ||
                 std::strcmp(b.name, next.name) != 0;
  b = next;
  if (differs)
    system_log_level(LOG_LEVEL_INFO, "INPUT_CONTROL: key <%s> bound to <%s %s>", key, word, rest);
  delete[] word;
  delete[] key;
}

void INPUT_CONTROL::bindlist()
{
  if (!console)
    return;
  for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
    if (bindings[slot].kind != BINDING_NONE)
      console->printf("%s -> %s", key_slot_name(slot), bindings[slot].name);
}

void INPUT_CONTROL::keylist()
{
  if (!console)
    return;
  for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
    console->print(key_slot_name(slot));
}

bool INPUT_CONTROL::write_bindings(const char* file)
{
  // Appends to the file, so the lines follow what is already there.
  std::FILE* f = file ? std::fopen(file, "a") : nullptr;
  bool ok = f != nullptr;
  if (f) {
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
      const KEY_BINDING& b = bindings[slot];
      // Only command bindings are written, each as a bind line with its name and arguments. Alias
      // bindings are skipped.
      if (b.kind == BINDING_COMMAND && std::fprintf(f, "bind %s %s %s\n", key_slot_name(slot), b.name, b.args) < 0)
        ok = false;
    }
    // A failed close also counts, since buffered lines may not have reached the file.
    if (std::fclose(f) != 0)
      ok = false;
  }
  if (!ok)
    system_log_level(LOG_LEVEL_ERROR, "INPUT_CONTROL: unable to write binding config to <%s>", file ? file : "");
  return ok;
}
