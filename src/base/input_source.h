#pragma once

// What the input control reads of the library's keyboard and mouse, so that
// tests can feed key and mouse states without a display. Scancodes and shift
// flags are Allegro's.
class INPUT_SOURCE {
 public:
  virtual ~INPUT_SOURCE() = default;

  // The key array: whether the key with this scancode (0 to KEY_MAX - 1) is
  // held.
  virtual bool key_down(int scancode) = 0;
  // The typed-key buffer: readkey gives the character in the low byte and the
  // scancode in the high byte.
  virtual bool keypressed() = 0;
  virtual int readkey() = 0;
  virtual int key_shifts() = 0;
  virtual int scancode_to_ascii(int scancode) = 0;

  virtual int mouse_x() = 0;
  virtual int mouse_y() = 0;
  virtual int mouse_z() = 0;
  // The buttons held: bit 0 left, bit 1 right, bit 2 middle.
  virtual int mouse_b() = 0;
  virtual void position_mouse_z(int z) = 0;
};

// The library's own input. Without an installed keyboard or mouse driver (the
// dedicated server) it reports nothing held, nothing typed and the mouse at 0.
INPUT_SOURCE& allegro_input_source();

// The source a control made without one reads (the system base's): the one
// set here, or the library's while none is. A test sets its fake before the
// system base starts and null after it is gone; not owned.
void set_default_input_source(INPUT_SOURCE* source);
INPUT_SOURCE& default_input_source();
