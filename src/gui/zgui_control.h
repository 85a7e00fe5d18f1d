#pragma once
#include <cstdint>

// The GUI toolkit's one control object: the widget tree, modal objects and
// their drawing. Only its life cycle is in place yet.
class ZEPHGUI_CONTROL {
 public:
  ZEPHGUI_CONTROL();
  ~ZEPHGUI_CONTROL();
  ZEPHGUI_CONTROL(const ZEPHGUI_CONTROL&) = delete;
  ZEPHGUI_CONTROL& operator=(const ZEPHGUI_CONTROL&) = delete;

  void init(int32_t width, int32_t height);
};

// Null before the game's start-up and after its shutdown.
extern ZEPHGUI_CONTROL* zgui_control;
