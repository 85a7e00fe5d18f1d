#include "menu/menu.h"

#include <allegro.h>

#include "base/gfx_control.h"
#include "base/load_screen.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"
#include "platform/clock.h"

namespace {

// Until the forms are built the menu shows its background under the console,
// and is left by quitting or holding Escape.
int32_t run_background()
{
  int32_t done = logic_ticks.load();
  while (!quit_flag && !key[KEY_ESC]) {
    MENU_draw_background();
    gfx_control->draw_drawers();
    bool idle = true;
    while (done < logic_ticks.load() && !quit_flag) {
      ++done;
      idle = false;
      system_update();
      zgui_control->update();
      MENU_update();
    }
    gfx_control->flip();
    if (idle)
      platform_sleep_ms(1);
  }
  return quit_flag ? MENU_NONE : MENU_QUIT;
}

}  // namespace

void MENU_Init(int32_t* choice)
{
  gfx_control->set_resolution(800, 600);
  show_load_screen();
  zgui_control->load_gfx("menugui.vrn");
  zgui_control->activate();
  zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  menu_load_gfx();

  const int32_t result = run_background();

  zgui_control->deactivate();
  zgui_control->unload_gfx();
  menu_release_gfx();
  if (choice)
    *choice = result;
}
