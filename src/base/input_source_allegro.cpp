/*
 * Passes the library's keyboard and mouse globals through the INPUT_SOURCE interface, answering
 * false or 0 whenever the matching driver pointer is null, and picks what a control reads: a
 * test's fake while one is set, else the library's.
 */
#include <allegro.h>

#include "base/input_source.h"

namespace {

class ALLEGRO_INPUT_SOURCE : public INPUT_SOURCE {
 public:
  bool key_down(int scancode) override
  {
    if (!keyboard_driver || scancode < 0 || scancode >= KEY_MAX)
      return false;
    // Drivers that need polling fill the key array only when polled, so the read follows the poll.
    if (keyboard_needs_poll())
      poll_keyboard();
    return key[scancode] != 0;
  }
  bool keypressed() override { return keyboard_driver && ::keypressed(); }
  int readkey() override { return keyboard_driver ? ::readkey() : 0; }
  int key_shifts() override { return keyboard_driver ? ::key_shifts : 0; }
  // The library asks its keyboard driver, which must be there.
  int scancode_to_ascii(int scancode) override { return keyboard_driver ? ::scancode_to_ascii(scancode) : 0; }

  int mouse_x() override { return mouse_driver ? ::mouse_x : 0; }
  int mouse_y() override { return mouse_driver ? ::mouse_y : 0; }
  int mouse_z() override { return mouse_driver ? ::mouse_z : 0; }
  int mouse_b() override { return mouse_driver ? ::mouse_b : 0; }
  void position_mouse_z(int z) override
  {
    if (mouse_driver)
      ::position_mouse_z(z);
  }
};

}  // namespace

INPUT_SOURCE& allegro_input_source()
{
  // Built on the first call and shared by every caller afterwards.
  static ALLEGRO_INPUT_SOURCE source;
  return source;
}

namespace {
INPUT_SOURCE* default_source = nullptr;
}

void set_default_input_source(INPUT_SOURCE* source) { default_source = source; }

INPUT_SOURCE& default_input_source() { return default_source ? *default_source : allegro_input_source(); }
