#include "base/gfx_control.h"

#include "base/system.h"

GFX_CONTROL::GFX_CONTROL()
{
  screen_width = 0;
  screen_height = 0;
}

GFX_CONTROL::~GFX_CONTROL() { shutdown(); }

void GFX_CONTROL::init() {}

void GFX_CONTROL::shutdown() {}

void GFX_CONTROL::register_console_names() {}

void GFX_CONTROL::set_resolution(int, int, bool) {}

void GFX_CONTROL::update_palette_effect() {}
