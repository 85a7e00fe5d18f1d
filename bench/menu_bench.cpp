// The front-end menu's frame on a real window: the 3D background under the
// main form, as a player sees it. Software GL (LIBGL_ALWAYS_SOFTWARE=1 under
// Xvfb) is the case to beat 60 frames a second on.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/trig.h"
#include "gui/zgui.h"
#include "gui/zgui_control.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_screens.h"
#include "menu/menu_state.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"

namespace {

// The system base's graphics on an 800 by 600 window over a data set the
// builder makes in a temporary folder (also where the log goes), with the
// menu's graphics and the GUI as the menu has them; once per run.
void start_window()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  if (platform_start_allegro(false) != 0)
    std::abort();
  // A data set already made (by scripts/bench.sh) is named by VRN2_BENCH_DATA.
  const char* made = std::getenv("VRN2_BENCH_DATA");
  const std::string dir = made && *made ? made : (std::filesystem::temp_directory_path() / "vrn2-menu-bench").string();
  if ((!(made && *made) && !mkdata_build_all(dir)) || chdir(dir.c_str()) != 0)
    std::abort();
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.c_str());
  init_trig_tables();
  install_gl_settings();
  system_control = new SYSTEM_CONTROL;
  event_control = new EVENT_CONTROL;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
  console = new CONSOLE;
  if (!console->init(800, 200))
    std::abort();
  gfx_control->set_resolution(800, 600, false);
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
