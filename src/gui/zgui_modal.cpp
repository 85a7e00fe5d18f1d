#include "gui/zgui_modal.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui.h"
#include "gui/zgui_control.h"
#include "platform/clock.h"

namespace {

bool on_stack(const ZEPHGUI* frame)
{
  for (ZEPHGUI* m = zgui_control->get_modal_top(); m; m = m->get_modal_below())
    if (m == frame)
      return true;
  return false;
}

// Ticks counted past t, read across the counter's wrap.
bool tick_due(int32_t t) { return int32_t(uint32_t(logic_ticks.load()) - uint32_t(t)) > 0; }

}  // namespace

int32_t zgui_modal_loop(ZEPHGUI* frame, const std::function<bool()>& done)
{
  if (!frame || !zgui_control)
    return -1;
  zgui_control->push_modal(frame);
  int32_t t = logic_ticks.load();
  while (frame->get_result() == -1 && !(done && done()) && !quit_flag) {
    bool ticked = false;
    while (tick_due(t)) {
      system_update();
      zgui_control->update();
      t = int32_t(uint32_t(t) + 1);
      ticked = true;
    }
    if (gfx_control) {
      gfx_control->draw_drawers();
      gfx_control->flip();
    }
    // Mesa's flip doesn't wait for the screen, so an idle pass would spin.
    if (!ticked)
      platform_sleep_ms(1);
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
