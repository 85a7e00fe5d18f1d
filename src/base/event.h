#pragma once
#include <cstdint>

#include "base/list.h"

// System event types, broadcast to every registered queue.
enum SYSTEM_EVENT_TYPE : int32_t {
  SYS_VIDEO_MODE = 0,      // data 0, 1: width, height of the new mode
  SYS_CONSOLE_OPEN = 1,
  SYS_CONSOLE_CLOSE = 2,
  SYS_CONSOLE_TOGGLE = 3,  // F10
  SYS_CONSOLE_LOCK = 4,
  SYS_CONSOLE_UNLOCK = 5,
};

struct EVENT {
  int32_t type = 0;
  int32_t data[5] = {0, 0, 0, 0, 0};
  uint8_t handled = 0;

  EVENT() = default;
  explicit EVENT(int32_t t) : type(t) {}
};

// One receiver's queue, drained once per tick: take get_next(), handle it,
// remove() it, repeat. A receiver that may re-enter its own drain while
// handling marks the event handled first, so the nested drain skips it.
class EVENT_LIST {
 public:
  EVENT_LIST();
  ~EVENT_LIST();
  EVENT_LIST(const EVENT_LIST&) = delete;
  EVENT_LIST& operator=(const EVENT_LIST&) = delete;

  void add(const EVENT& e);
  EVENT* get_next();
  // Frees e only when it is queued here: a stray pointer is left alone.
  void remove(EVENT* e);
  void clear();
  int32_t get_count() const;

 private:
  LIST<EVENT>* queue;
};

// The registry of system event queues. Receivers own their queues; a queue
// still registered when the control goes is deleted with it.
class EVENT_CONTROL {
 public:
  EVENT_CONTROL();
  ~EVENT_CONTROL();
  EVENT_CONTROL(const EVENT_CONTROL&) = delete;
  EVENT_CONTROL& operator=(const EVENT_CONTROL&) = delete;

  void register_list(EVENT_LIST* list);
  void unregister_list(EVENT_LIST* list);
  void broadcast(const EVENT& e);
  void broadcast_type(int32_t type);

 private:
  LIST<EVENT_LIST>* lists;
};
