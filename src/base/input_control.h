#pragma once
#include <cstdint>

#include "base/key_slots.h"
#include "base/list.h"

struct EVENT;
class EVENT_LIST;
class INPUT_SOURCE;
struct CONSOLE_COMMAND;
struct CONSOLE_ALIAS;

// Input events handed to receivers: mouse events carry the pointer's x and y
// in data 0 and 1 (the wheel its movement in data 0); key events the
// character, the shift flags and Allegro's scancode in data 0 to 2.
enum INPUT_EVENT_TYPE : int32_t {
  EV_LBUTTON_UP = 0,
  EV_LBUTTON_DOWN = 1,
  EV_LBUTTON_DBLCLK = 2,
  EV_RBUTTON_UP = 3,
  EV_RBUTTON_DOWN = 4,
  EV_RBUTTON_DBLCLK = 5,
  EV_MBUTTON_UP = 6,
  EV_MBUTTON_DOWN = 7,
  EV_MBUTTON_DBLCLK = 8,
  EV_MOUSE_WHEEL = 9,
  EV_MOUSE_MOVE = 10,
  EV_KEY_CHAR = 11,
  EV_KEY_UP = 12,
  // Never queued to receivers: it only fires bindings.
  EV_KEY_DOWN = 13,
};

enum KEY_BINDING_KIND : uint8_t {
  BINDING_NONE = 0,
  BINDING_COMMAND = 1,
  BINDING_ALIAS = 2,
};

struct KEY_BINDING {
  uint8_t kind;
  // Commands live as long as the console.
  CONSOLE_COMMAND* command;
  // Only ever compared: "alias <name>" frees aliases, so a bound alias is run
  // by name.
  const CONSOLE_ALIAS* alias;
  char name[255];
  char args[255];
  // The command's name begins with "+": it is called with null when the key
  // goes down and with "1" when it comes up.
  uint8_t plus;
};

// Turns the keyboard and mouse into input events once per tick, hands typed
// keys to the console while it has the keyboard, and fires key bindings.
class INPUT_CONTROL {
 public:
  // The mouse callback's queue.
  static constexpr int MOUSE_QUEUE_SIZE = 100;
  // One entry per Allegro scancode.
  static constexpr int KEY_STATES = 127;
  // A press this many ticks or fewer after another is a double-click.
  static constexpr int DOUBLE_CLICK_TICKS = 16;

  // Reads the default source (input_source.h). Both register "bind",
  // "bindlist" and "keylist" with the console, which must exist.
  INPUT_CONTROL();
  // Reads the given source, which must outlive the control.
  explicit INPUT_CONTROL(INPUT_SOURCE& source);
  ~INPUT_CONTROL();
  INPUT_CONTROL(const INPUT_CONTROL&) = delete;
  INPUT_CONTROL& operator=(const INPUT_CONTROL&) = delete;

  void init();
  void shutdown();
  bool is_started() const { return started != 0; }

  // Where the pointer, the buttons and the shift flags are read: whoever
  // needs them between events asks here, so injected input reaches them too.
  INPUT_SOURCE& get_source() const { return *source; }

  // While hooked the library reports mouse changes to on_mouse.
  void hook_mouse();
  void unhook_mouse();
  bool is_mouse_hooked() const { return mouse_hooked != 0; }
  // The library's mouse callback, called from its input thread. It only
  // queues the flags; a full queue drops them.
  static void on_mouse(int flags);

  // Receivers own their queues; removing one that is not registered does
  // nothing.
  void add_receiver(EVENT_LIST* list);
  void remove_receiver(EVENT_LIST* list);

  // One tick: mouse queue, typed keys, key presses and releases.
  void update();
  // Hands the event to every receiver (but a key press) and fires its binding.
  void send(const EVENT& e);

  // Appends a "bind" line per command binding; alias bindings are left out.
  // False, with a log line, when the file can't be opened, written or closed.
  bool write_bindings(const char* file);

  // The console commands.
  void bind(const char* args);
  void bindlist();
  void keylist();
  const KEY_BINDING& get_binding(int slot) const { return bindings[slot]; }

 private:
  void register_commands();
  void fire_binding(int slot, bool down);
  bool console_has_keyboard() const;

  INPUT_SOURCE* source;
  uint8_t started;
  uint8_t mouse_hooked;
  void (*saved_mouse_callback)(int flags);
  int32_t double_click_countdown;
  LIST<EVENT_LIST>* input_receiver;
  KEY_BINDING bindings[KEY_SLOT_COUNT];
  uint8_t previous_keys[KEY_STATES];
};
