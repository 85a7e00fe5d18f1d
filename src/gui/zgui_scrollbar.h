#pragma once
#include <cstdint>

#include "gui/zgui.h"

enum ZEPHGUI_ORIENTATION : int32_t {
  ZEPHGUI_HORIZONTAL = 1,
  // Any value but 1 is laid out vertically.
  ZEPHGUI_VERTICAL = 2,
};

class ZEPHGUI_SCROLLBUTTON;

// An integer value 0..max shown as the position of a draggable knob along a
// bar. The knob keeps 2 pixels from each end of the bar, so its track is the
// bar's length less 14. A left press on the bar beside the knob pages by 10
// percent of the track.
//
// CHANGED on the bar tells its owner the value changed (set by the user or
// by set_value and set_max); the owner clears it.
class ZEPHGUI_SCROLLBAR : public ZEPHGUI {
 public:
  ZEPHGUI_SCROLLBAR(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t max, int32_t orientation);

  void update() override;
  void draw() override;
  // The knob shows it, so it appears while the knob is hovered.
  void set_tooltip(const char* text) override;
  void handle_events() override;

  int32_t get_value() const { return value; }
  // Kept within 0..max.
  void set_value(int32_t value);
  int32_t get_max() const { return max; }
  // The knob is placed from the current value; the bar takes the value back
  // from the knob at its next update.
  void set_max(int32_t max);
  int32_t get_orientation() const { return orientation; }
  ZEPHGUI_SCROLLBUTTON* get_knob() const { return knob; }

 private:
  void place_knob();
  // Moves the knob 10 percent of the track toward a press beside it.
  void page(int32_t px, int32_t py);

  int32_t value;
  int32_t max;
  int32_t orientation;
  // A child, deleted with the bar.
  ZEPHGUI_SCROLLBUTTON* knob;
};

// A list's scrolling while a drag holds the pointer above or below it: the
// list's bar moves a row toward the pointer every TICKS ticks.
struct ZEPHGUI_AUTO_SCROLL {
  static constexpr int32_t TICKS = 10;

  // -1 up, 1 down, 0 none.
  int32_t direction = 0;
  int32_t timer = 0;

  // A drag event's pointer y against the list's top and bottom edges.
  void follow(int32_t py, int32_t top, int32_t bottom);
  // One tick of the list; the bar moves only while the list is dragged.
  void tick(bool dragging, ZEPHGUI_SCROLLBAR* bar);
};

// The knob of a scroll bar, 10 pixels along the track and 6 across it. It is
// dragged along the track (a pointer beyond the bar pins it to the nearer end)
// and carries CHANGED to its bar, which turns its position into the value.
class ZEPHGUI_SCROLLBUTTON : public ZEPHGUI {
 public:
  ZEPHGUI_SCROLLBUTTON(int32_t x, int32_t y, int32_t orientation, int32_t track_length);

  void update() override;
  void draw() override;
  // The track moves along with the knob.
  void move(int32_t dx, int32_t dy, bool with_children) override;
  void handle_events() override;

  // The offset along the track, 0..100; 0 on a track of no length.
  double get_percent() const;
  // Integer pixels, kept on the track; sets CHANGED.
  void set_percent(int32_t percent);
  int32_t get_offset() const { return offset; }
  int32_t get_track_length() const { return track_length; }

 private:
  void drag(int32_t delta, int32_t pointer, int32_t bar_start, int32_t bar_end);

  int32_t offset;
  int32_t track_origin;
  int32_t orientation;
  int32_t track_length;
};
