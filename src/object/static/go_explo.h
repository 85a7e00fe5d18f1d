#pragma once
#include <cstdint>

#include "object/go_class.h"

struct SPRITE_RESOURCE;

// A sprite explosion: "EXPLO_LASER" "EXP1", "EXPLO_BIGORANGE" "EXP2",
// "EXPLO_BULLET" "EXBL". Made on a client's own handler; plays its frames
// once, fading (the laser's also spinning), then removes itself.
class GO_EXPLO : public GO_CLASS {
 public:
  explicit GO_EXPLO(int32_t subclass);
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;

  // Ticks before the first frame starts to count.
  void set_start_delay(int32_t ticks) { start_delay = ticks; }
  int32_t get_start_delay() const { return start_delay; }
  int32_t get_frame() const { return frame; }
  float get_spin() const { return spin; }

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
  };

 private:
  CLASS_DATA data{};
  int32_t frame_counter = 5;
  int32_t frame_delay = 5;
  int32_t frame = 0;
  int32_t start_delay = 0;
  float spin = 0;
};
