#include "tiles/brs_field.h"

// Filled in with the level-file reader.
void BRS_FIELD::save_record(uint8_t* record) const
{
  for (int32_t i = 0; i < FIELD_RECORD_SIZE; ++i)
    record[i] = 0;
}

void BRS_FIELD::load_record(const uint8_t*, BRS_TILEMAN* tileman) { set_tile(tileman, -1); }
