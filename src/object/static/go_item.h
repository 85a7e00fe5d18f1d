#pragma once
#include <cstdint>

#include "object/go_class.h"

struct DYN_SAMPLE;
struct SPRITE_RESOURCE;

// An ammunition pickup: "ITEM_LASERAMMO" "ILSA", "ITEM_BULLETAMMO" "IBLA",
// "ITEM_MINEAMMO" "IMNA". Item subclass k refills weapon slot k by 50 (so the
// names don't match the slots: ILSA fills the bullets). It spins, bounces off
// walls and goes when a ship touches it on the server.
class GO_ITEM : public GO_CLASS {
 public:
  static constexpr int32_t REFILL = 50;

  explicit GO_ITEM(int32_t subclass);
  static GO_CLASS* create(int32_t subclass);

  void class_init(OBJECT_CLASS* record) override;
  void init(OBJECT_CLASS* record, GAME_OBJECT* owner_object) override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override;
  uint32_t map_collision(uint32_t bits) override;
  uint32_t object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth) override;
  bool wants_collision(GAME_OBJECT* other) override;

  struct CLASS_DATA {
    SPRITE_RESOURCE* sprite;
    DYN_SAMPLE* pickup;  // requested, never played
  };

 private:
  CLASS_DATA data{};
  int8_t frame = 0;
  int8_t frame_counter = 0;
};
