/*
 * Switches the GUI pointer between busy and normal. The busy switch also draws the drawers and
 * flips, so it shows before blocking work starts.
 */
#include "editor/editor_busy.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"

void editor_show_busy()
{
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_BUSY);
  if (gfx_control) {
    gfx_control->draw_drawers();
    gfx_control->flip();
  }
}

void editor_show_normal()
{
  if (zgui_control)
    zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
}
