/*
 * Holds the one current recorder, which it does not own, and forwards each record to it, stamped
 * with the graphics control's colour and clip when a control exists.
 */
#include "base/gfx_recorder.h"

#include "base/gfx_control.h"
#include "base/system.h"

namespace {
GFX_RECORDER* current = nullptr;
}  // namespace

void gfx_set_recorder(GFX_RECORDER* recorder) { current = recorder; }

GFX_RECORDER* gfx_recorder() { return current; }

void gfx_record(GFX_RECORD record)
{
  if (!current)
    return;
  if (gfx_control) {
    const float* c = gfx_control->get_color();
    record.r = c[0];
    record.g = c[1];
    record.b = c[2];
    record.a = c[3];
    record.clip = gfx_control->get_clip();
  }
  current->record(record);
}
