// The level loader on whole files: the input is written as a level file and
// loaded by name, as the dedicated server, a joining client and the editor
// load one, through the datafile checks, the library's loader and the level's
// own readers. The editor's opening for a save reads the same file too. A
// level that loads runs a few ticks, and its spawn list may name only live
// objects.
#include <allegro.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dfedit/dfedit.h"
#include "fuzz_world.h"
#include "game/level.h"

namespace {

LEVEL* level = nullptr;
std::string folder;
std::string path;

void remove_file()
{
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz_start_object_system();
  level = new LEVEL;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vrn2-fuzz-level-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("fuzz_level_file: mkdtemp");
    std::abort();
  }
  folder = pattern;
  path = folder + "/fuzz.vrm";
  std::atexit(remove_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror("fuzz_level_file: unable to write the level");
    std::abort();
  }
  if (level->load_level(path.c_str())) {
    for (int tick = 0; tick < 3; tick++) level->update();
  }
  fuzz_check_spawn_points(*level);
  if (DATAFILE* dat = dfedit_load_datafile(path.c_str(), 0, nullptr))
    unload_datafile(dat);
  return 0;
}
