#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "base/system.h"
#include "mkdata/contact_sheet.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"

// vrn2-mkdata [--contact-sheet FILE] OUTDIR: makes the program's data
// directory in OUTDIR, and with the option also a BMP of every sprite frame
// for review.
int main(int argc, char** argv)
{
  const char* sheet = nullptr;
  if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0)
    sheet = argv[2];
  else if (argc != 2) {
    std::fprintf(stderr, "usage: vrn2-mkdata [--contact-sheet FILE] OUTDIR\n");
    return 2;
  }
  const char* outdir = argv[argc - 1];
  // Nothing here has a window: a fatal error must go to the error stream.
  quick_start = 1;
  if (platform_start_allegro(true) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: unable to start Allegro\n");
    return 1;
  }
  set_color_depth(32);
  bool ok = mkdata_build_all(outdir);
  std::printf("vrn2-mkdata: %s %s\n", ok ? "made" : "failed to make", outdir);
  if (ok && sheet) {
    // The sheet shows the files as stored.
    set_color_conversion(COLORCONV_NONE);
    ok = write_contact_sheet(outdir, sheet);
    if (ok)
      std::printf("vrn2-mkdata: contact sheet %s\n", sheet);
  }
  return ok ? 0 : 1;
}
