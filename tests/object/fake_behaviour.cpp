/*
 * A behaviour that acts out a preset part. The subclass index picks a row of fake_classes, and
 * class_init writes that row into the class record. The overrides count their calls or push their
 * arguments into vectors and return the preset answers. create builds one per valid index, and
 * fake() gets the behaviour back from a game object through two dynamic casts.
 */
#include "fake_behaviour.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "object/game_object.h"
#include "object/game_object_intern.h"

namespace {

struct FAKE_CLASS {
  const char* name;
  uint32_t id;
  uint32_t flags;
  int32_t size;
  int32_t radius;  // 0: no circle
  // A disabled row makes class_init disable the record and set nothing else.
  bool disabled;
};

// The constructor and class_init index this by subclass, so the rows must stay in FAKE_SUBCLASS
// order.
const FAKE_CLASS fake_classes[FAKE_CLASS_COUNT] = {
    {"FAKE_SHIP", FSHP, 0x68F, 32, 16, false},   {"FAKE_SHOT", FSHT, 0x64C, 8, 4, false},
    {"FAKE_STREAM", FSTR, 0x688, 16, 8, false},  {"FAKE_ROCK", FROK, 0x60C, 32, 16, false},
    {"FAKE_MARK", FMRK, 0x2109, 32, 0, false},   {"FAKE_FX", FEFX, 0, 16, 0, false},
    {"FAKE_LOCKED", FLCK, 0x1008, 16, 0, false}, {"FAKE_BROKEN", FBRK, 0x8, 16, 0, true},
    {"FAKE_ONCE", FONC, 0x48, 16, 0, false},
};

// Circles are borrowed by the class records: they live as long as the test.
BRS_CIRCLE circles[FAKE_CLASS_COUNT];
// set_poly is given a pointer into this per-subclass store, so it lives at namespace scope beside
// the circles.
int32_t square[FAKE_CLASS_COUNT][8];
// Only its address is used, as the picture of classes flagged OBJF_PALETTE; it is never read.
int picture_stand_in;

}  // namespace

// sub is not range-checked here; create checks it first.
FAKE_BEHAVIOUR::FAKE_BEHAVIOUR(int32_t sub)
{
  subclass = sub;
  subclass_count = FAKE_CLASS_COUNT;
  name = fake_classes[sub].name;
  create_function = create;
}

GO_CLASS* FAKE_BEHAVIOUR::create(int32_t sub)
{
  // An index outside 0 to FAKE_CLASS_COUNT - 1, such as 9, yields nullptr.
  return sub >= 0 && sub < FAKE_CLASS_COUNT ? new FAKE_BEHAVIOUR(sub) : nullptr;
}

void FAKE_BEHAVIOUR::class_init(OBJECT_CLASS* record)
{
  const FAKE_CLASS& s = fake_classes[subclass];
  if (s.disabled) {
    record->disable();
    return;
  }
  record->set_source("fake_behaviour");
  record->set_id(s.id);
  record->set_group(four_cc('F', 'A', 'K', 'E'));
  record->set_flags(s.flags);
  record->set_size(s.size, s.size);
  record->set_culling_radius(s.size);
  if (s.flags & OBJF_PALETTE)
    record->set_pic(reinterpret_cast<TEXTURE*>(&picture_stand_in));
  if (s.radius) {
    // The circle sits at the centre of the box: size 32 and radius 16 give (16, 16, 16).
    circles[subclass] = BRS_CIRCLE{s.size / 2, s.size / 2, s.radius};
    record->set_circles(&circles[subclass], 1);
  }
  int32_t* p = square[subclass];
  // The four corners of the size-by-size box, as x,y pairs.
  int32_t points[8] = {0, 0, s.size, 0, s.size, s.size, 0, s.size};
  for (int i = 0; i < 8; ++i)
    p[i] = points[i];
  record->set_poly(p, 4);
}

void FAKE_BEHAVIOUR::register_replicated()
{
  if (subclass != FAKE_SHIP)
    return;
  // Only FAKE_SHIP registers, and the order of these calls gives slots 0, 1 and 2.
  owner->replicate_data(&score, sizeof score, 0);
  owner->replicate_data(&secret, sizeof secret, REP_OWNER_ONLY);
  owner->replicate_data(&badge, sizeof badge, REP_ONCE);
}

void FAKE_BEHAVIOUR::draw(int32_t x, int32_t y, float, float scale)
{
  ++drawn;
  draw_x = x;
  draw_y = y;
  if (colour && gfx_control) {
    // The side follows the scale: size 32 at scale 0.5 gives 16.
    int32_t side = int32_t(float(fake_classes[subclass].size) * scale);
    // colour is read as 0xRRGGBB, so 0xFF0000 gives red 1, green 0 and blue 0.
    gfx_control->set_color(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float(colour & 0xFF) / 255.0f, 1.0f);
    gfx_control->rectfill(x, y, x + side, y + side);
  }
}

uint32_t FAKE_BEHAVIOUR::map_collision(uint32_t bits)
{
  wall_hits.push_back(bits);
  return map_answer;
}

uint32_t FAKE_BEHAVIOUR::object_collision(uint32_t bits, GAME_OBJECT* other, bool not_auth)
{
  hits.push_back(HIT{bits, other, not_auth});
  return object_answer;
}

bool FAKE_BEHAVIOUR::wants_collision(GAME_OBJECT*)
{
  return wants;
}

void FAKE_BEHAVIOUR::take_damage(GAME_OBJECT* attacker, int32_t amount)
{
  damage.push_back(DAMAGE{attacker, amount});
}

void FAKE_BEHAVIOUR::net_event(int16_t type, const uint8_t* data, int32_t len)
{
  // The type goes first as two bytes, low byte first: type 0x0102 gives {2, 1}, then the payload
  // follows.
  std::vector<uint8_t> event{uint8_t(type), uint8_t(type >> 8)};
  event.insert(event.end(), data, data + len);
  class_events.push_back(event);
}

FAKE_BEHAVIOUR* fake(GAME_OBJECT* object)
{
  auto* intern = dynamic_cast<GAME_OBJECT_INTERN*>(object);
  // Yields nullptr when the object is no GAME_OBJECT_INTERN or its behaviour is not a
  // FAKE_BEHAVIOUR.
  return intern ? dynamic_cast<FAKE_BEHAVIOUR*>(intern->get_behaviour()) : nullptr;
}
