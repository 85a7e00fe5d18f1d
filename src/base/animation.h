#pragma once
#include <cstdint>
#include <vector>

struct DATAFILE;
class TEXTURE;

// A frame animation from a datafile, drawn stretched to a rectangle (menu
// screens, animated buttons). The datafile must outlive the animation: the
// textures draw from its bitmaps.
class ANIMATION {
 public:
  // How the frames step: once forward, once backward (both end "finished"
  // and draw nothing more), or looping either way.
  enum TYPE : int32_t { ONCE_FORWARD = 1, ONCE_BACKWARD = 2, LOOP_FORWARD = 3, LOOP_BACKWARD = 4 };

  // Takes the first object named name: a nested "FILE" gives one frame per
  // bitmap inside it, stepping every "SPED" ticks as its "TYPE" says; a
  // single bitmap gives a still picture. Anything else, or no such object,
  // logs a warning and the animation draws nothing.
  ANIMATION(DATAFILE* datafile, const char* name, int32_t x, int32_t y, int32_t w, int32_t h);
  ~ANIMATION();
  ANIMATION(const ANIMATION&) = delete;
  ANIMATION& operator=(const ANIMATION&) = delete;

  // One tick.
  void update();
  void draw();

  void set_position(int32_t new_x, int32_t new_y)
  {
    x = new_x;
    y = new_y;
  }
  void set_size(int32_t new_w, int32_t new_h)
  {
    w = new_w;
    h = new_h;
  }

  int32_t get_frame() const { return frame; }
  int32_t get_frame_count() const { return int32_t(frames.size()); }
  bool is_finished() const { return finished != 0; }

 private:
  int32_t x, y, w, h;
  std::vector<TEXTURE*> frames;
  TEXTURE* single = nullptr;
  int32_t speed = 0;
  int32_t counter = 0;
  int32_t type = 0;
  int32_t frame = 0;
  uint8_t finished = 0;
};
