#include "platform/allegro_start.h"

#include <allegro.h>
#include <malloc.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

namespace {

// Free memory at the top of the heap that a windowed run keeps rather than
// hands back to the kernel.
constexpr int KEPT_HEAP_TOP = 64 * 1024 * 1024;
// Blocks below this size come from the heap, not from pages of their own:
// glibc's largest mmap threshold on 64-bit systems.
constexpr int HEAP_BLOCK_LIMIT = 32 * 1024 * 1024;

}  // namespace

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
    // Software GL allocates and frees its buffers with every batch of
    // drawing it flushes (each texture bind or colour change), and glibc
    // handed the memory back at each free: the next batch took it from the
    // kernel again, some 70 brk calls and hundreds of page faults in a game
    // frame, which took about four times as long as it does without them.
    mallopt(M_TRIM_THRESHOLD, KEPT_HEAP_TOP);
    // Setting the trim threshold also stops glibc from raising its mmap
    // threshold as large blocks are freed. Left at its first 128 KiB, every
    // larger block (a 256 by 256 texture's pixels are 256 KiB) got pages of
    // its own, mapped afresh and faulted in one by one: start-up to the first
    // menu frame took 8 % longer, with a quarter more page faults.
    mallopt(M_MMAP_THRESHOLD, HEAP_BLOCK_LIMIT);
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
