#include "gui/zgui_modal.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tick_step.h"
#include "gui/zgui.h"
#include "gui/zgui_control.h"

namespace {

bool on_stack(const ZEPHGUI* frame)
{
  for (ZEPHGUI* m = zgui_control->get_modal_top(); m; m = m->get_modal_below())
    if (m == frame)
      return true;
  return false;
}

}  // namespace

int32_t zgui_modal_loop(ZEPHGUI* frame, const std::function<bool()>& done)
{
  if (!frame || !zgui_control)
    return -1;
  zgui_control->push_modal(frame);
  TICK_STEP step;
  while (frame->get_result() == -1 && !(done && done()) && !quit_flag) {
    while (step.due()) {
      system_update();
      zgui_control->update();
    }
    if (gfx_control) {
      gfx_control->draw_drawers();
      gfx_control->flip();
    }
    step.rest();
  }
  if (on_stack(frame)) {
    // Nested dialogs have ended before this one could; anything still above
    // it is a popup menu it opened, which the control would have deleted.
    while (zgui_control->get_modal_top() != frame) {
      ZEPHGUI* above = zgui_control->get_modal_top();
      zgui_control->pop_modal();
      delete above;
    }
    zgui_control->pop_modal();
  }
  return frame->get_result();
}
