#include "tiles/brs_tile.h"

#include "base/texture.h"

// The images come with the tile sets.
BRS_TILE::BRS_TILE()
    : frames(0), variations(0), weight_count(0), flags(0), speed(0), pulse_speed(0), opacity(1.0f),
      global_index(-1), usage(0)
{
}

BRS_TILE::~BRS_TILE() { clear(); }

void BRS_TILE::set_gfx(DATAFILE*) {}
void BRS_TILE::generate_tileset(const char*) {}
TEXTURE* BRS_TILE::get_image(int32_t) const { return nullptr; }
TEXTURE* BRS_TILE::get_image(int32_t, int32_t) const { return nullptr; }
void BRS_TILE::draw(int32_t, int32_t, float, int32_t, int32_t) const {}

void BRS_TILE::add_used(int32_t delta)
{
  usage += delta;
  if (usage > 0)
    flags |= TILE_IN_USE;
  else if (usage == 0)
    flags &= ~TILE_IN_USE;
}

bool BRS_TILE::recreate_textures() { return true; }
void BRS_TILE::clear() {}
int32_t BRS_TILE::get_pri(int32_t) const { return 0; }
void BRS_TILE::free_images(std::unique_ptr<TEXTURE*[]>&, int32_t, bool) {}
