#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// One character of a message line in its own colour, so a line can ease in
// and fade out glyph by glyph.
struct HUD_GLYPH {
  float r, g, b, a;
  char c;
};

struct HUD_MESSAGE_LINE {
  std::vector<HUD_GLYPH> glyphs;
  // Ticks left to live.
  int32_t timer;
};

// The fading message area for chat and announcements: at most 10 lines,
// newest at the bottom. A line eases from the fade colour (invisible) toward
// the text colour for 150 ticks, fades back over its last 50 and goes after
// 200; an eleventh line pushes the oldest out at once.
class HUD_MESSAGE {
 public:
  static constexpr int32_t MAX_LINES = 10;
  static constexpr int32_t LINE_TICKS = 200;
  // From this timer down a line fades out.
  static constexpr int32_t FADE_TICKS = 50;

  // The rectangle starts as the whole screen.
  HUD_MESSAGE();

  void set_rect(int32_t x, int32_t y, int32_t w, int32_t h);
  // Plain text, never a format.
  void add(const char* text);
  // One tick: every glyph eases toward its goal, every timer runs down.
  void update();
  // Each glyph on a dark blue backing that shows as the glyph appears; the
  // colour is white afterwards.
  void draw();

  int32_t get_line_count() const { return int32_t(lines.size()); }
  // Oldest first; null outside 0 .. count - 1.
  const HUD_MESSAGE_LINE* get_line(int32_t index) const;
  std::string get_text(int32_t index) const;
  int32_t get_x() const { return x; }
  int32_t get_y() const { return y; }
  int32_t get_w() const { return w; }
  int32_t get_h() const { return h; }

  static constexpr float TEXT_R = 0.95f, TEXT_G = 0.59f, TEXT_B = 0.09f, TEXT_A = 1.0f;
  static constexpr float FADE_R = 0.0f, FADE_G = 0.0f, FADE_B = 0.0f, FADE_A = 0.0f;

 private:
  std::deque<HUD_MESSAGE_LINE> lines;
  int32_t x, y, w, h;
  // Kept between frames so drawing allocates nothing once they are grown: a
  // line's glyph edges and the text of one run.
  std::vector<int32_t> advance;
  std::string run;
};
