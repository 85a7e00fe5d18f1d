/*
 * Points the program's globals at the given data directory with quick_start forced on, then builds
 * the event, graphics and sound controls and the script system; the destructor tears these down in
 * reverse and restores both globals.
 */
#include "mkdata/object_system.h"

#include <allegro.h>

#include <cstdio>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "base/trig.h"
#include "object/script.h"
#include "platform/allegro_start.h"

MKDATA_OBJECT_SYSTEM::MKDATA_OBJECT_SYSTEM(const std::string& dir)
{
  // The old directory is saved before it is overwritten, so the destructor can put it back.
  std::snprintf(saved_data_dir, sizeof saved_data_dir, "%s", data_dir);
  std::snprintf(data_dir, sizeof data_dir, "%s", dir.c_str());
  saved_quick_start = quick_start;
  quick_start = 1;
  platform_headless_colour_setup(COLORCONV_EXPAND_256 | COLORCONV_EXPAND_HI_TO_TRUE | COLORCONV_REDUCE_TRUE_TO_HI);
  init_trig_tables();
  event_control = new EVENT_CONTROL;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
  sound_control = new SOUND_CONTROL;
  sound_control->init(true);
  SCRIPT::init();
}

MKDATA_OBJECT_SYSTEM::~MKDATA_OBJECT_SYSTEM()
{
  // Scripts shut down first, and each global pointer is nulled so later code never sees a freed
  // control.
  SCRIPT::shutdown();
  delete sound_control;
  sound_control = nullptr;
  delete gfx_control;
  gfx_control = nullptr;
  delete event_control;
  event_control = nullptr;
  std::snprintf(data_dir, sizeof data_dir, "%s", saved_data_dir);
  quick_start = saved_quick_start;
}
