#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "object/go_class.h"
#include "object/object_class.h"
#include "tiles/collider.h"

class GAME_OBJECT;

// The classes the fake behaviour registers, one per subclass, in this order.
enum FAKE_SUBCLASS : int32_t {
  FAKE_SHIP,    // "FSHP" 0x68F, 32 x 32, circle r 16 at the centre, culling 32; replicated variables
  FAKE_SHOT,    // "FSHT" 0x64C, 8 x 8, circle r 4
  FAKE_STREAM,  // "FSTR" 0x688 streamed, 16 x 16, circle r 8
  FAKE_ROCK,    // "FROK" 0x60C: in its cells from the start, 32 x 32, circle r 16
  FAKE_MARK,    // "FMRK" 0x2109: drawn only for the editor, 32 x 32, no circles
  FAKE_FX,      // "FEFX" 0: not networked, 16 x 16, no circles
  FAKE_LOCKED,  // "FLCK" 0x1008: the handler refuses it
  FAKE_BROKEN,  // "FBRK": disables itself
  FAKE_ONCE,    // "FONC" 0x48: physics once per player
  FAKE_CLASS_COUNT
};

constexpr uint32_t FSHP = four_cc('F', 'S', 'H', 'P');
constexpr uint32_t FSHT = four_cc('F', 'S', 'H', 'T');
constexpr uint32_t FSTR = four_cc('F', 'S', 'T', 'R');
constexpr uint32_t FROK = four_cc('F', 'R', 'O', 'K');
constexpr uint32_t FMRK = four_cc('F', 'M', 'R', 'K');
constexpr uint32_t FEFX = four_cc('F', 'E', 'F', 'X');
constexpr uint32_t FLCK = four_cc('F', 'L', 'C', 'K');
constexpr uint32_t FBRK = four_cc('F', 'B', 'R', 'K');
constexpr uint32_t FONC = four_cc('F', 'O', 'N', 'C');

// A behaviour that does nothing of its own but answer as told and write down
// what reached it.
class FAKE_BEHAVIOUR : public GO_CLASS {
 public:
  explicit FAKE_BEHAVIOUR(int32_t sub);
  static GO_CLASS* create(int32_t sub);

  void class_init(OBJECT_CLASS* record) override;
  void register_replicated() override;
  void draw(int32_t x, int32_t y, float angle, float scale) override;
  void animate() override { ++animated; }
  void think() override { ++thought; }
  uint32_t map_collision(uint32_t bits) override;
  uint32_t object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth) override;
  bool wants_collision(GAME_OBJECT* other) override;
  void take_damage(GAME_OBJECT* attacker, int32_t damage) override;
  void net_event(int16_t type, const uint8_t* data, int32_t len) override;

  // Answers.
  uint32_t map_answer = 0x3;
  uint32_t object_answer = 0x3;
  bool wants = true;

  // What happened.
  int32_t animated = 0, thought = 0, drawn = 0;
  int32_t draw_x = 0, draw_y = 0;
  std::vector<uint32_t> wall_hits;
  struct HIT {
    uint32_t bits;
    GAME_OBJECT* other;
    bool not_auth;
  };
  std::vector<HIT> hits;
  struct DAMAGE {
    GAME_OBJECT* attacker;
    int32_t damage;
  };
  std::vector<DAMAGE> damage;
  std::vector<std::vector<uint8_t>> class_events;

  // FAKE_SHIP's replicated variables, in slot order.
  int32_t score = 0;        // slot 0
  int16_t secret = 0;       // slot 1, owner only
  int8_t badge = 0;         // slot 2, sent once
  // Drawn as a filled square of this colour when non-zero (the gl test).
  int32_t colour = 0;
};

// The behaviour of an object made by the fake classes.
FAKE_BEHAVIOUR* fake(GAME_OBJECT* object);
