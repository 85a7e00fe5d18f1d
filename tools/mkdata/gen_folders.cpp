#include "mkdata/mkdata.h"

// The folders the program writes into; they hold nothing the builder makes.
bool gen_folders(const MKDATA& out)
{
  for (const char* dir : {"scripts/objects", "gfx/tileset", "gfx/tilemask", "maps"})
    if (!out.make_dir(dir))
      return false;
  return true;
}
