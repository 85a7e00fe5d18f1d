#include "tiles/briskel.h"

// Filled in with the level-file reader.
DATAFILE* BRISKEL::save_maps(DATAFILE* dat, uint8_t* err)
{
  *err = 1;
  return dat;
}

bool BRISKEL::load_maps(DATAFILE*) { return false; }
