/*
 * Runs the front end once: sets up the 800 by 600 mode and the menu's GUI and graphics, runs the
 * form chain, then unloads them. A failure the last session left becomes the first form's notice,
 * and an empty reason shows nothing.
 */
#include "menu/menu.h"

#include "base/gfx_control.h"
#include "base/load_screen.h"
#include "base/system.h"
#include "game/game.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "menu/menu_screens.h"
#include "menu/menu_state.h"

void MENU_Init(int32_t* choice)
{
  gfx_control->set_resolution(800, 600);
  show_load_screen();
  zgui_control->load_gfx("menugui.vrn");
  zgui_control->activate();
  zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  menu_load_gfx();
  const SESSION_FAILURE failure = take_session_failure();
  menu_state.notice = {failure.heading, failure.reason};

  // Returns only when a form's choice leaves the menu, so everything below runs once per menu
  // visit.
  const int32_t result = menu_screen_chain();

  zgui_control->deactivate();
  zgui_control->unload_gfx();
  menu_release_gfx();
  if (choice)
    *choice = result;
}
