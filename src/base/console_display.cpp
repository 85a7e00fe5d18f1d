// The console's panel: graphics, sliding, the notice and line editing. Only the
// notice's countdown is kept until the panel is built.
#include <cstdio>

#include "base/console.h"

void CONSOLE::init_display() {}

void CONSOLE::shutdown_display() {}

int CONSOLE::width_cut(const char*, int) const { return -1; }

void CONSOLE::load_graphics() {}

void CONSOLE::update()
{
  if (message_time > 0)
    --message_time;
}

void CONSOLE::draw() {}

void CONSOLE::toggle() { open = !open; }

void CONSOLE::open_instantly() { open = 1; }

void CONSOLE::receive_input(const EVENT&) {}

void CONSOLE::set_message(const char* text)
{
  std::snprintf(message, sizeof message, "%s", text ? text : "");
}

void CONSOLE::set_message_time(int ticks) { message_time = ticks; }
