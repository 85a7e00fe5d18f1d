#include "tiles/brs_map.h"

// Filled in with the level-file reader.
DATAFILE* BRS_MAP::save_map(DATAFILE* dat, int32_t, int32_t, uint8_t* err)
{
  *err = 1;
  return dat;
}

bool BRS_MAP::load_map(DATAFILE*, int32_t, int32_t, BRS_TILEMAN*) { return false; }
