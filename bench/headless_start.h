#pragma once
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/system.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"

// The dedicated server's start (Allegro without a display, colour depth 32)
// over a data set the builder makes in the temporary folder `folder`, which
// becomes the data directory; once per run. A data set already made (by
// scripts/bench.sh) is named by VRN2_BENCH_DATA.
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
  const char* made = std::getenv("VRN2_BENCH_DATA");
  const std::string dir = made && *made ? made : (std::filesystem::temp_directory_path() / folder).string();
  if (!(made && *made) && !mkdata_build_all(dir))
    std::abort();
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.c_str());
}
