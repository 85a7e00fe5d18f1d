#pragma once
#include <cstdint>

#include "object/go_class.h"

struct SPRITE_RESOURCE;

// A marker on a map: "TELEPORT_EXIT" "PTPE" (frame 0) or "DEATHMATCH_SPAWN"
// "PDMS" (frame 1). Drawn only where everything is drawn (the editor); the
// level collects the spawn points.
class GO_POSITION : public GO_CLASS {
 public:
  explicit GO_POSITION(int32_t subclass);
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
  };

 private:
  CLASS_DATA data{};
};
