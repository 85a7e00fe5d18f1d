/*
 * Draws the loading image centred and flips it, or logs when nothing is drawn.
 */
#include "base/load_screen.h"

#include <allegro.h>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture_sliced.h"

DATAFILE* main_datafile = nullptr;

void show_load_screen()
{
  if (!gfx_draws()) {
    system_log("loading...");
    return;
  }
  if (!main_datafile)
    return;
  DATAFILE* object = find_datafile_object(main_datafile, "LOADING");
  if (!object || object->type != DAT_BITMAP || !object->dat)
    return;
  BITMAP* image = static_cast<BITMAP*>(object->dat);
  TEXTURE_SLICED slice(image, "LOADSCREEN");
  gfx_control->set_color(1, 1, 1, 1);
  // Half the screen minus half the image: a 200-wide image on a 640-wide screen starts at x 220.
  slice.draw(screen_width / 2 - image->w / 2, screen_height / 2 - image->h / 2);
  gfx_control->flip();
}
