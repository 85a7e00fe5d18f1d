#include "platform/allegro_start.h"

#include <allegro.h>
#include <cerrno>
#include <clocale>
#include <cstdlib>

int platform_start_allegro(bool headless)
{
  set_uformat(U_ASCII);
  int result;
  if (headless) {
    result = install_allegro(SYSTEM_NONE, &errno, atexit);
  } else {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return -1;
    result = install_allegro(SYSTEM_XWINDOWS, &errno, atexit);
  }
  // Allegro may pick up the environment's locale; numbers in files and on the
  // console are always written and read the C way.
  std::setlocale(LC_NUMERIC, "C");
  return result;
}

void platform_headless_colour_setup(int conversion)
{
  set_color_depth(32);
  set_color_conversion(conversion);
}
