// The object handler's tick: objects that move, hit walls and hit each other.
// Run: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVRN2_BENCH=ON
//      -DVRN2_TESTS=OFF && cmake --build build/bench && build/bench/bench/objects_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_start.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/go_class.h"
#include "object/handler_links.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

namespace {

constexpr uint32_t BALL = four_cc('B', 'A', 'L', 'L');
// A 16-pixel ball with one circle of radius 8. Networked, so it has an ID
// and with it collision cells: an object without one meets nothing.
constexpr uint32_t BALL_FLAGS = OBJF_WALLS | OBJF_OBJECTS | OBJF_NETWORKED;
const BRS_CIRCLE ball_circle = {8, 8, 8};

// Bounces off walls and other balls.
class BALL_BEHAVIOUR : public GO_CLASS {
 public:
  BALL_BEHAVIOUR()
  {
    name = "BALL";
    create_function = create;
  }
  static GO_CLASS* create(int32_t) { return new BALL_BEHAVIOUR; }
  void class_init(OBJECT_CLASS* record) override
  {
    record->set_id(BALL);
    record->set_flags(BALL_FLAGS);
    record->set_size(16, 16);
    record->set_culling_radius(16);
    record->set_circles(&ball_circle, 1);
  }
  uint32_t map_collision(uint32_t bits) override
  {
    if (bits & 0x1)
      owner->set_vx(-owner->get_vx());
    if (bits & 0x2)
      owner->set_vy(-owner->get_vy());
    return bits;
  }
  bool wants_collision(GAME_OBJECT*) override { return true; }
  uint32_t object_collision(uint32_t, GAME_OBJECT*, bool) override { return 0x3; }
};

class BENCH_LEVEL : public OBJECT_LEVEL {
 public:
  BRISKEL* get_tile_engine() override { return tiles.get(); }
  std::unique_ptr<BRISKEL> tiles;
};

// A 128 x 128-field map, a border and one field in ten solid, and a handler
// over it with the ball class registered.
struct WORLD {
  BENCH_LEVEL level;
  std::unique_ptr<OBJ_HANDLER> handler;
  std::mt19937 random{1234};

  WORLD()
  {
    // The tile engine loads its background from the data set.
    bench_start_headless("vrn2-objects-bench");
    class_handler = new CLASS_HANDLER;
    class_handler->register_class(BALL_BEHAVIOUR::create(0));
    level.tiles.reset(new BRISKEL(32, 1, 0));
    level.tiles->create_maps(128, 128);
    BRS_MAP* layer = level.tiles->get_map(0, 0);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (x == 0 || y == 0 || x == 127 || y == 127 || random() % 10 == 0)
          layer->get_fieldm(x, y, true)->set_index(0);
    layer->compute_collision_data();
    handler.reset(new OBJ_HANDLER(true, "SRV"));
    handler->set_level(&level);
    handler->add_map(layer->get_cells_x(), layer->get_cells_y());
  }
  ~WORLD()
  {
    handler.reset();
    level.tiles.reset();
    delete class_handler;
    class_handler = nullptr;
  }
  bool open(int x, int y)
  {
    BRS_FIELD* f = level.tiles->get_map(0, 0)->get_fieldm_px(x, y, false);
    return !f || f->get_index() < 0;
  }
  // A ball at a free spot of the area, moving up to 3 pixels a tick.
  void add_ball(int x0, int y0, int size)
  {
    std::uniform_int_distribution<int> where(0, size - 1);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
    int x, y;
    do {
      x = x0 + where(random);
      y = y0 + where(random);
    } while (!open(x, y) || !open(x + 16, y + 16) || !open(x + 16, y) || !open(x, y + 16));
    GAME_OBJECT* ball = handler->create_object(BALL, AUTH, x, y, 0, -1);
    ball->set_vx(speed(random));
    ball->set_vy(speed(random));
  }
};

void BM_TickThousandBalls(benchmark::State& state)
{
  WORLD world;
  for (int i = 0; i < 1000; ++i)
    world.add_ball(64, 64, 128 * 32 - 128);
  for (auto _ : state)
    world.handler->update();
  state.counters["objects"] = double(world.handler->get_object_count(0));
}
BENCHMARK(BM_TickThousandBalls)->Unit(benchmark::kMillisecond);

void BM_TickThreeHundredInOneCell(benchmark::State& state)
{
  WORLD world;
  // Balls that are all kept apart only by each other: none leaves the cell
  // area far in a run.
  for (int i = 0; i < 300; ++i)
    world.add_ball(1024 + 8, 1024 + 8, 256 - 32);
  for (auto _ : state)
    world.handler->update();
}
BENCHMARK(BM_TickThreeHundredInOneCell)->Unit(benchmark::kMillisecond);

}  // namespace
