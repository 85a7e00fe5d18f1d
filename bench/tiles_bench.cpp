// The tile engine's per-tick and per-load work, headless: no graphics
// control, so tiles have no images and drawing measures the walk over the
// fields alone.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_start.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"
#include "tiles/cell_entry.h"

namespace {

void start()
{
  bench_start_headless("vrn2-tiles-bench");
}

// An engine with the builder's two sets and one map of w x h fields.
struct ENGINE {
  // The engine's constructor arguments are used as given here; the same engine is what every
  // benchmark with an ENGINE builds on.
  BRISKEL engine{32, 2, 0};
  ENGINE(int w, int h)
  {
    BRS_TILEMAN* tileman = engine.get_tileman();
    tileman->add_set("metal.vrn");
    tileman->add_set("rock.vrn");
    // Builds the tile array from both sets after they are added and before any map exists, so
    // fields can take tiles from either set.
    tileman->generate_tilearray();
    engine.create_maps(w, h);
  }
  BRS_TILEMAN* tileman() { return engine.get_tileman(); }
};

void BM_animate(benchmark::State& state)
{
  start();
  ENGINE e(256, 256);
  // A fixed seed gives every run the same layout of animated fields.
  std::mt19937 rng(1);
  // Every field shows a tile; one in ten animates (metal 10..12).
  for (int l = 0; l < 2; ++l) {
    BRS_MAP* layer = e.engine.get_map(0, l);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        layer->get_fieldm(x, y, true)->set_tile(e.tileman(), rng() % 10 == 0 ? 10 + int(rng() % 3) : 0);
    // Called once per layer, after all of that layer's tiles are set.
    layer->init_fields();
  }
  for (auto _ : state)
    e.engine.animate();
  // Only layer 0's animated list is counted; doubling it assumes layer 1 holds about as many,
  // since both are filled with the same one-in-ten odds.
  state.counters["animated"] = double(e.engine.get_map(0, 0)->get_animated().size() * 2);
}
BENCHMARK(BM_animate)->Unit(benchmark::kMicrosecond);

void BM_draw_field_walk(benchmark::State& state)
{
  start();
  ENGINE e(256, 256);
  BRS_MAP* layer = e.engine.get_map(0, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      layer->get_fieldm(x, y, true)->set_tile(e.tileman(), (x + y) % 16);
  layer->init_fields();
  // XOR with 7 alternates the view between 1000 and 1007 on each iteration, so consecutive draws
  // never start at the same offset.
  int32_t scroll = 1000;
  for (auto _ : state) {
    layer->draw(0, 0, 800, 600, scroll, scroll, e.tileman());
    scroll ^= 7;  // a moving view
  }
}
BENCHMARK(BM_draw_field_walk)->Unit(benchmark::kMicrosecond);

void BM_compute_collision_data(benchmark::State& state)
{
  start();
  // A bare layer with no engine or tile manager, since only its fields' indexes matter for
  // collision.
  BRS_MAP layer(0);
  layer.create(512, 512, 32);
  std::mt19937 rng(2);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      if (rng() % 10 < 3)
        layer.get_fieldm(x, y, true)->set_index(0);
  // Every iteration recomputes over the same unchanged fields, about three in ten of them set.
  for (auto _ : state)
    layer.compute_collision_data();
  state.counters["walls"] = layer.get_wall_count();
}
BENCHMARK(BM_compute_collision_data)->Unit(benchmark::kMillisecond);

void BM_reassign(benchmark::State& state)
{
  start();
  ENGINE e(512, 512);
  BRS_MAP* layer = e.engine.get_map(0, 0);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      layer->get_fieldm(x, y, true)->set_tile(e.tileman(), (x * 7 + y) % 22);
  for (auto _ : state) {
    // The tile-set dialog's OK after swapping the two sets.
    state.PauseTiming();
    e.tileman()->number_tiles();
    e.tileman()->xchange_sets(0, 1);
    e.tileman()->generate_tilearray();
    state.ResumeTiming();
    e.engine.reassign_tiles();
  }
}
BENCHMARK(BM_reassign)->Unit(benchmark::kMillisecond);

class COLLIDER : public BRS_COLLIDER {
 public:
  BRS_CIRCLE circles[3] = {{16, 8, 8}, {8, 24, 8}, {24, 24, 8}};
  // The count must match the three circles in the array.
  const BRS_CIRCLE* get_collision_circles(int32_t* count) override
  {
    *count = 3;
    return circles;
  }
  int32_t get_collider_x() const override { return 100; }
  int32_t get_collider_y() const override { return 120; }
  float get_collider_vx() const override { return 3.5f; }
  float get_collider_vy() const override { return -2.0f; }
};

void BM_check_collision(benchmark::State& state)
{
  start();
  // Twelve lone fields in the first cell: 48 walls, and the layer's two
  // borders through it: 50.
  BRS_MAP layer(0);
  layer.create(16, 16, 32);
  const int fields[12][2] = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 2}, {6, 2},
                             {0, 4}, {6, 4}, {0, 6}, {2, 6}, {4, 6}, {6, 6}};
  for (const auto& f : fields)
    layer.get_fieldm(f[0], f[1], true)->set_index(0);
  layer.compute_collision_data();
  int32_t walls = 0;
  // Walls are read once, before timing, for the counter.
  layer.get_cell_walls(0, &walls);
  LIST<int> cells;
  // The candidate list holds only cell (0, 0), so each check tests the circles against that cell's
  // walls alone.
  cells.append(cell_entry_as_int(cell_entry_pack(0, 0)));
  COLLIDER object;
  for (auto _ : state)
    benchmark::DoNotOptimize(layer.check_collision(&object, &cells));
  state.counters["walls"] = walls;
}
BENCHMARK(BM_check_collision)->Unit(benchmark::kNanosecond);

}  // namespace
