#pragma once
#include <allegro.h>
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
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"

// The data set a benchmark runs on becomes the data directory: the one
// scripts/bench.sh made, named by VRN2_BENCH_DATA, or one the builder makes
// in the temporary folder `folder`.
inline void bench_data_set(const char* folder)
{
  const char* made = std::getenv("VRN2_BENCH_DATA");
  const std::string dir = made && *made ? made : (std::filesystem::temp_directory_path() / folder).string();
  if (!(made && *made) && !mkdata_build_all(dir))
    std::abort();
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.c_str());
}

// The dedicated server's start (Allegro without a display, colour depth 32)
// over the data set; once per run.
inline void bench_start_headless(const char* folder)
{
  static bool started = false;
  if (started)
    return;
  started = true;
  quick_start = 1;
  if (platform_start_allegro(true) != 0)
    std::abort();
  set_color_depth(32);
  bench_data_set(folder);
}

// The system base's graphics on an 800 by 600 window, with the console, over
// the data set, which is also the working folder (where the log goes); once
// per run.
inline void bench_start_window(const char* folder)
{
  static bool started = false;
  if (started)
    return;
  started = true;
  if (platform_start_allegro(false) != 0)
    std::abort();
  bench_data_set(folder);
  if (chdir(data_dir) != 0)
    std::abort();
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
}
