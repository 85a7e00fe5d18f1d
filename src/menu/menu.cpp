#include "menu/menu.h"

#include <allegro.h>

#include "base/gfx_control.h"
#include "base/system.h"
#include "platform/clock.h"

// Until the forms are built the menu is an empty screen that keeps the program
// alive with a working console, and is left by quitting or holding Escape.
void MENU_Init(int32_t* choice)
{
  // Fonts made since the last mode change (the console's, the main font) get
  // their textures here, as the real menu does when it starts.
  if (gfx_control)
    gfx_control->upload_textures();
  int32_t done = logic_ticks.load();
  while (!quit_flag && !key[KEY_ESC]) {
    bool idle = true;
    while (done < logic_ticks.load() && !quit_flag) {
      ++done;
      idle = false;
      system_update();
    }
    if (gfx_control) {
      gfx_control->draw_drawers();
      gfx_control->flip();
    }
    if (idle)
      platform_sleep_ms(5);
  }
  if (choice)
    *choice = MENU_QUIT;
}
