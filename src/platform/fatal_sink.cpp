/*
 * Picks where a fatal message goes: standard error, flushed at once, or Allegro's message box.
 */
#include "platform/fatal_sink.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool platform_no_message_box()
{
  const char* v = std::getenv("VRN2_NO_MSGBOX");
  // Only the exact value "1" counts.
  return v && std::strcmp(v, "1") == 0;
}

void platform_show_fatal(const char* text, bool headless)
{
  if (headless || platform_no_message_box()) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    return;
  }
  allegro_message("%s\n", text);
}
