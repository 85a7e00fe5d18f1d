#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/level.h"
#include "mkdata/mkdata.h"
#include "mkdata/object_system.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"

// The levels sessions load: "test.vrm", the default level, and "duel.vrm", a
// small one for the end-to-end tests. Both are made through the game's own
// level writer. Peers compare whole-file CRC-32s, so nothing random or timed
// may differ between two builds: rand() is seeded before each level.

namespace {

constexpr uint32_t PDMS = four_cc('P', 'D', 'M', 'S');
constexpr uint32_t ILSA = four_cc('I', 'L', 'S', 'A');
constexpr uint32_t IBLA = four_cc('I', 'B', 'L', 'A');
constexpr uint32_t IMNA = four_cc('I', 'M', 'N', 'A');

// Global tile indices with "metal.vrn" the first set.
constexpr int METAL_WALL = 8;
constexpr int METAL_LIGHTS = 10;
constexpr int METAL_GLOW = 13;
// The first tile of the second set, "rock.vrn".
constexpr int ROCK_WALL = 16;

struct BUILD {
  LEVEL& level;
  bool ok = true;

  BRS_TILEMAN* tileman() { return level.get_tileengine()->get_tileman(); }

  void fill(int map, int layer, int x0, int y0, int w, int h, int tile)
  {
    BRS_MAP* m = level.get_tileengine()->get_map(map, layer);
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) {
        BRS_FIELD* f = m ? m->get_fieldm(x, y, true) : nullptr;
        if (!f) {
          std::fprintf(stderr, "gen_levels: no field %d,%d on map %d layer %d\n", x, y, map, layer);
          ok = false;
          return;
        }
        f->set_tile(tileman(), tile);
      }
  }

  void border(int map, int w, int h, int tile)
  {
    fill(map, 0, 0, 0, w, 1, tile);
    fill(map, 0, 0, h - 1, w, 1, tile);
    fill(map, 0, 0, 1, 1, h - 2, tile);
    fill(map, 0, w - 1, 1, 1, h - 2, tile);
  }

  // An object of the class whose box is centred on (cx, cy).
  void object(uint32_t class_id, int cx, int cy, int map)
  {
    const OBJECT_CLASS* cls = class_handler ? class_handler->find_class(class_id) : nullptr;
    GAME_OBJECT* o = nullptr;
    if (cls)
      o = level.get_obj_handler()->create_object(class_id, AUTH, cx - cls->get_width() / 2,
                                                 cy - cls->get_height() / 2, map, -1);
    if (!o) {
      std::fprintf(stderr, "gen_levels: unable to place a %c%c%c%c\n", char(class_id >> 24), char(class_id >> 16),
                   char(class_id >> 8), char(class_id));
      ok = false;
    }
  }

  void planet(int map, float x, float y, int type) { level.get_tileengine()->get_background()->add_planet(map, x, y, type); }
};

bool make_level(const MKDATA& out, const char* name, const std::vector<const char*>& sets,
                const std::function<void(BUILD&)>& contents)
{
  std::srand(1);
  LEVEL level;
  BUILD b{level};
  b.ok = level.create_level();
  for (const char* set : sets) b.ok = b.ok && b.tileman()->add_set(set);
  if (b.ok) {
    b.tileman()->generate_tilearray();
    contents(b);
    // Every map has an ID, as the editor's Add Map gives one: "MAP1" on.
    BRISKEL* engine = level.get_tileengine();
    for (int m = 0; m < engine->get_map_count(); m++)
      engine->get_map(m, 0)->set_id(four_cc('M', 'A', 'P', char('1' + m)));
  }
  const std::string path = out.path(std::string("maps/") + name);
  std::remove(path.c_str());
  if (!b.ok || !level.save_level(path.c_str())) {
    std::fprintf(stderr, "gen_levels: unable to make %s\n", path.c_str());
    return false;
  }
  return true;
}

void test_level(BUILD& b)
{
  if (!b.level.create_map(96, 64)) {
    b.ok = false;
    return;
  }
  b.border(0, 96, 64, METAL_WALL);
  const int blocks[4][2] = {{20, 12}, {72, 12}, {20, 48}, {72, 48}};
  for (const auto& at : blocks) {
    b.fill(0, 0, at[0], at[1], 4, 4, METAL_WALL);
    b.fill(0, 1, at[0] - 1, at[1] + 1, 1, 1, METAL_LIGHTS);
    b.fill(0, 1, at[0] + 4, at[1] + 2, 1, 1, METAL_GLOW);
  }
  b.fill(0, 0, 47, 4, 2, 10, METAL_WALL);
  b.fill(0, 0, 47, 50, 2, 10, METAL_WALL);

  const int spawns[4][2] = {{320, 320}, {2752, 320}, {320, 1728}, {2752, 1728}};
  for (const auto& at : spawns) b.object(PDMS, at[0], at[1], 0);
  b.object(ILSA, 1536, 640, 0);
  b.object(ILSA, 1536, 1408, 0);
  b.object(IBLA, 1024, 1024, 0);
  b.object(IBLA, 2048, 1024, 0);
  b.object(IMNA, 640, 1024, 0);
  b.object(IMNA, 2432, 1024, 0);
  b.planet(0, 600, 1400, 0);
  b.planet(0, 1800, 300, 1);
  b.planet(0, 2600, 1200, 2);
}

// Two ships face each other across the open middle of map 0; map 1 is only
// there to be a second map (ships spawn on map 0, which the view draws).
void duel_level(BUILD& b)
{
  if (!b.level.create_map(64, 32) || !b.level.create_map(16, 16)) {
    b.ok = false;
    return;
  }
  b.border(0, 64, 32, METAL_WALL);
  b.fill(0, 0, 31, 13, 2, 6, METAL_WALL);
  b.object(PDMS, 256, 320, 0);
  b.object(PDMS, 256, 704, 0);
  b.object(ILSA, 1600, 512, 0);
  b.object(IBLA, 1700, 512, 0);
  b.object(IMNA, 1800, 512, 0);
  b.planet(0, 900, 200, 3);

  b.border(1, 16, 16, ROCK_WALL);
  b.object(IBLA, 256, 256, 1);
}

}  // namespace

bool gen_levels(const MKDATA& out)
{
  if (!out.make_dir("maps"))
    return false;
  MKDATA_OBJECT_SYSTEM objects(out.dir());
  return make_level(out, "test.vrm", {"metal.vrn"}, test_level) &&
         make_level(out, "duel.vrm", {"metal.vrn", "rock.vrn"}, duel_level);
}
