// The level reader: the parts of a level file (the framing of
// level_framing.h) become a level datafile in memory, which the level loads
// as it loads a file once the datafile library has read it. A level that
// loads runs a few ticks, and its spawn list may name only live objects.
#include <allegro.h>

#include "fuzz_world.h"
#include "game/level.h"
#include "level_framing.h"

namespace {
LEVEL* level = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz_start_object_system();
  level = new LEVEL;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  DATAFILE* dat = level_from_frames(data, size);
  if (level->load_datafile(dat, "fuzz.vrm")) {
    for (int tick = 0; tick < 3; tick++) level->update();
  }
  unload_datafile(dat);
  fuzz_check_spawn_points(*level);
  return 0;
}
