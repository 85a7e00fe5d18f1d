// The front-end menu's frame on a real window: the 3D background under the
// main form, as a player sees it. Software GL (LIBGL_ALWAYS_SOFTWARE=1 under
// Xvfb) is the case to beat 60 frames a second on.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include "base/gfx_control.h"
#include "bench_start.h"
#include "gui/zgui.h"
#include "gui/zgui_control.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_screens.h"
#include "menu/menu_state.h"

namespace {

// The menu's graphics and the GUI as the menu has them, on the base's
// window; once per run.
void start_window()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  bench_start_window("vrn2-menu-bench");
  zgui_control = new ZEPHGUI_CONTROL;
  zgui_control->init(screen_width, screen_height);
  zgui_control->load_gfx("menugui.vrn");
  zgui_control->activate();
  menu_load_gfx();
}

void BM_menu_frame(benchmark::State& state)
{
  start_window();
  ZEPHGUI* form = menu_build_main_form();
  form->set_w(screen_width);
  form->set_h(screen_height);
  zgui_control->add_object(form);
  for (auto _ : state) {
    MENU_update();
    MENU_draw_background();
    gfx_control->draw_drawers();
    gfx_control->flip();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  zgui_control->remove_object(form);
  MENU_clear_fade_widgets();
  delete form;
}
BENCHMARK(BM_menu_frame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
