#include "tiles/brs_tileset.h"

#include "tiles/brs_tile.h"

// Loading comes with the tile sets.
BRS_TILESET::BRS_TILESET() : name{}, tile_count(0), datafile(nullptr), owns_datafile(false) {}
BRS_TILESET::~BRS_TILESET() { clear(); }
bool BRS_TILESET::load(const char*) { return false; }
bool BRS_TILESET::load(DATAFILE*) { return false; }
void BRS_TILESET::clear() {}
void BRS_TILESET::recreate_textures() {}
bool BRS_TILESET::is_in_use() const { return false; }
BRS_TILE* BRS_TILESET::get_tile(int32_t) const { return nullptr; }
