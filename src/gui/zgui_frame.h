#pragma once
#include <cstdint>

#include "gui/zgui.h"

// A panel that holds other widgets. Its REPORT buttons' result events become
// its result, which is how a dialog learns which button ended it. A hidden
// frame hides its children too.
class ZEPHGUI_FRAME : public ZEPHGUI {
 public:
  ZEPHGUI_FRAME(int32_t x, int32_t y, int32_t w, int32_t h);

  void draw() override;
};
