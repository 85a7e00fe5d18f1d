#include <allegro.h>

#include <cstdio>

#include "base/system.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"

// vrn2-mkdata OUTDIR: makes the program's data directory in OUTDIR.
int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrn2-mkdata OUTDIR\n");
    return 2;
  }
  // Nothing here has a window: a fatal error must go to the error stream.
  quick_start = 1;
  if (platform_start_allegro(true) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: unable to start Allegro\n");
    return 1;
  }
  set_color_depth(32);
  const bool ok = mkdata_build_all(argv[1]);
  std::printf("vrn2-mkdata: %s %s\n", ok ? "made" : "failed to make", argv[1]);
  return ok ? 0 : 1;
}
