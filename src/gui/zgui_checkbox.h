#pragma once
#include <cstdint>

#include "gui/zgui.h"

// A 16 by 16 box with a label to its right. A left press on it toggles it and
// sets CHANGED; the release does nothing. It is always drawn opaque.
class ZEPHGUI_CHECKBOX : public ZEPHGUI {
 public:
  static constexpr int32_t LABEL_SIZE = 255;
  static constexpr int32_t SIZE = 16;
  // From the box's left edge to the label's.
  static constexpr int32_t LABEL_OFFSET = 20;

  ZEPHGUI_CHECKBOX(int32_t x, int32_t y);

  void draw() override;
  void handle_events() override;

  // At most 254 characters are kept; the width becomes the label's + 20.
  void set_text(const char* label);
  const char* get_text() const { return label; }
  bool is_checked() const { return checked != 0; }
  // Leaves CHANGED alone: only the user's toggles raise it.
  void set_checked(bool value) { checked = value ? 1 : 0; }

 private:
  uint8_t checked;
  char label[LABEL_SIZE];
};
