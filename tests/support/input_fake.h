#pragma once
#include <allegro.h>

#include <deque>

#include "base/input_source.h"

// Key and mouse states a test sets by hand.
class FAKE_INPUT : public INPUT_SOURCE {
 public:
  bool keys[KEY_MAX] = {};
  std::deque<int> typed;
  int shifts = 0;
  int x = 0, y = 0, z = 0;
  int buttons = 0;

  void type(int scancode, int c) { typed.push_back(scancode << 8 | c); }

  bool key_down(int scancode) override { return keys[scancode]; }
  bool keypressed() override { return !typed.empty(); }
  int readkey() override
  {
    int k = typed.front();
    typed.pop_front();
    return k;
  }
  int key_shifts() override { return shifts; }
  // Distinct for every scancode, so tests see which one was asked for.
  int scancode_to_ascii(int scancode) override { return 1000 + scancode; }
  int mouse_x() override { return x; }
  int mouse_y() override { return y; }
  int mouse_z() override { return z; }
  int mouse_b() override { return buttons; }
  void position_mouse_z(int value) override { z = value; }
};
