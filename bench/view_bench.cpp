// One whole game frame on an 800 by 600 window, as a player in a busy fight
// sees it: the background with its stars and fog, both tile layers of the
// test level, twenty ships and their shots in view, and the HUD (messages,
// minimap, bottom bar, pointer, ship boxes). Software GL
// (LIBGL_ALWAYS_SOFTWARE=1 under Xvfb) is the case to beat 60 frames a second
// on: 16 ms a frame. The same frame with no messages and with the message area
// full (eight lines across the screen) shows what the messages cost; the full
// one should stay within 1.3 times the one without.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "base/gfx_control.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "bench_start.h"
#include "game/hud_data.h"
#include "game/level.h"
#include "game/viewport.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "object/script.h"

namespace {

constexpr uint32_t SF01 = four_cc('S', 'F', '0', '1');
constexpr uint32_t SF02 = four_cc('S', 'F', '0', '2');
const uint32_t shot_classes[] = {four_cc('B', 'U', 'L', 'T'), four_cc('L', 'A', 'S', 'R'),
                                 four_cc('M', 'I', 'S', 'L'), four_cc('P', 'A', 'R', 'A')};

// The view's centre: beside a wall block of the test level, with tiles of
// layer 1 next to it and a planet behind.
constexpr int32_t CENTRE_X = 760, CENTRE_Y = 560;

// The base's window over the data set, the object classes with silent
// sound, and the HUD's textures; once per run.
void start_window()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  bench_start_window("vrn2-view-bench");
  sound_control = new SOUND_CONTROL;
  sound_control->init(true);
  SCRIPT::init();
  HUD_DATA::load((std::string(data_dir) + "/gfx/hud_data.vrn").c_str());
}

enum MESSAGES { NO_MESSAGES, GREETINGS, FULL_LINES };

// A line of chat as wide as the screen from the message area's left edge.
std::string full_line(int32_t number)
{
  const std::string words = "<wing" + std::to_string(number) + ">: cover me, two of them behind the wall block, ";
  std::string line;
  for (size_t i = 0;; ++i) {
    line += words[i % words.size()];
    if (5 + default_font->get_length(line.c_str()) > screen_width) {
      line.pop_back();
      return line;
    }
  }
}

// A client's picture of a fight on the test level: the local player's ship
// below a wall block, nineteen others around it, some of them hit, and a
// shot beside each.
struct FIGHT {
  LEVEL level;
  PLAYER_INFO me;
  PLAYER_INFO them;
  VIEWPORT view;

  bool build(MESSAGES messages)
  {
    if (!level.load_level("test.vrm"))
      return false;
    me.local = 1;
    std::snprintf(me.name, sizeof me.name, "pilot");
    std::snprintf(them.name, sizeof them.name, "wing");
    OBJ_HANDLER* handler = level.get_obj_handler();
    GAME_OBJECT* own = nullptr;
    for (int32_t i = 0; i < 20; ++i) {
      const int32_t x = CENTRE_X - 360 + (i % 5) * 170, y = CENTRE_Y - 260 + (i / 5) * 140;
      GAME_OBJECT* ship = handler->create_object(i % 2 ? SF02 : SF01, PROX, x, y, 0, 1000 + i);
      if (!ship)
        return false;
      ship->set_scale(0.5f);
      ship->set_angle(float(i * 37));
      ship->set_owner(i == 12 ? &me : &them);
      // A copy is pulled toward the state last received: it is where it is.
      if (ship->get_target())
        *ship->get_target() = ship->get_state();
      ship->set_hit_points(20);
      if (i % 3 == 0)
        ship->take_damage(nullptr, 3 + i % 7);
      if (i == 12)
        own = ship;
      GAME_OBJECT* shot = handler->create_object(shot_classes[i % 4], PROX, x + 40, y + 8, 0, 2000 + i);
      if (shot && shot->get_target())
        *shot->get_target() = shot->get_state();
    }
    view.set_rect(0, 0, screen_width, screen_height);
    view.set_world(level.get_tile_engine(), handler);
    view.set_follow(own);
    if (messages == GREETINGS)
      for (const char* line : {"<pilot> has entered the game.", "<wing> has entered the game.",
                               "<pilot> killed <wing> with a laser", "<wing>: nice shot"})
        view.add_message(line);
    if (messages == FULL_LINES)
      for (int32_t i = 0; i < 8; ++i)
        view.add_message(full_line(i).c_str());
    // Let the messages ease in and the pointer find its target.
    for (int32_t i = 0; i < 60; ++i) {
      handler->update();
      view.update();
    }
    return true;
  }
};

void BM_game_frame(benchmark::State& state, MESSAGES messages)
{
  start_window();
  FIGHT* fight = new FIGHT;
  if (!fight->build(messages)) {
    state.SkipWithError("the test level or its objects could not be made");
    delete fight;
    return;
  }
  for (auto _ : state) {
    fight->view.draw();
    gfx_control->draw_drawers();
    gfx_control->flip();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  delete fight;
}
// The two frames compared run five times each and report their medians,
// which a passing burst of load on the machine moves less than a mean.
BENCHMARK_CAPTURE(BM_game_frame, greetings, GREETINGS)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_game_frame, no_messages, NO_MESSAGES)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK_CAPTURE(BM_game_frame, eight_full_lines, FULL_LINES)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
