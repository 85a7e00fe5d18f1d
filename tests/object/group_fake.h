#pragma once
#include <cstdint>

#include "object/go_class.h"
#include "object/object_class.h"

// Stand-ins for what the HUD looks for in the object lists: one class per
// object group it tells apart, doing nothing of their own.
enum GROUP_FAKE_SUBCLASS : int32_t {
  GROUP_FAKE_SHIP,  // "GSHP", group "SHIP", 32 x 32
  GROUP_FAKE_ITEM,  // "GITM", group "ITEM", 16 x 16
  GROUP_FAKE_PROJ,  // "GPRJ", group "PROJ", 8 x 8
  GROUP_FAKE_FX,    // "GEFX", group "FX  ", 16 x 16
  GROUP_FAKE_COUNT
};

constexpr uint32_t GSHP = four_cc('G', 'S', 'H', 'P');
constexpr uint32_t GITM = four_cc('G', 'I', 'T', 'M');
constexpr uint32_t GPRJ = four_cc('G', 'P', 'R', 'J');
constexpr uint32_t GEFX = four_cc('G', 'E', 'F', 'X');

class GROUP_FAKE : public GO_CLASS {
 public:
  explicit GROUP_FAKE(int32_t sub);
  static GO_CLASS* create(int32_t sub);
  void class_init(OBJECT_CLASS* record) override;
};
