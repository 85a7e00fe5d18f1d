#include "tiles/brs_tileman.h"

#include "tiles/brs_tileset.h"

// The set list comes with the tile sets.
BRS_TILEMAN::BRS_TILEMAN(uint32_t flags_)
    : tile_count(0), active_count(0), saved_count(0), flags(flags_)
{
}
BRS_TILEMAN::~BRS_TILEMAN() {}
bool BRS_TILEMAN::add_set(const SETINFO_RECORD&) { return false; }
bool BRS_TILEMAN::add_set(const char*) { return false; }
bool BRS_TILEMAN::add_set(BRS_TILESET*) { return false; }
void BRS_TILEMAN::remove_set(int32_t) {}
void BRS_TILEMAN::xchange_sets(int32_t, int32_t) {}
void BRS_TILEMAN::clear_sets() {}
void BRS_TILEMAN::purge_unused_sets() {}
void BRS_TILEMAN::generate_tilearray() {}
void BRS_TILEMAN::number_tiles() {}
bool BRS_TILEMAN::create_reassign_table(std::unique_ptr<int32_t[]>* table, int32_t* count) const
{
  table->reset();
  *count = 0;
  return true;
}
void BRS_TILEMAN::backup_sets() {}
void BRS_TILEMAN::restore_sets() {}
void BRS_TILEMAN::reset_usage() {}
void BRS_TILEMAN::recreate_textures() {}
bool BRS_TILEMAN::get_set_info(int32_t, SETINFO_RECORD*) const { return false; }
BRS_TILESET* BRS_TILEMAN::find_loaded_set(const char*) const { return nullptr; }
bool BRS_TILEMAN::is_set_active(const char*) const { return false; }
bool BRS_TILEMAN::is_set_in_use(int32_t) const { return false; }
BRS_TILESET* BRS_TILEMAN::get_set(int32_t) const { return nullptr; }
BRS_TILE* BRS_TILEMAN::get_tile(int32_t) const { return nullptr; }
bool BRS_TILEMAN::is_active(const BRS_TILESET*) const { return false; }
