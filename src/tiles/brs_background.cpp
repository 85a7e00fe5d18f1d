#include "tiles/brs_background.h"

// Stars, fog and planets come with the background's data.
BRS_BACKGROUND::BRS_BACKGROUND()
    : small_star_count(0), star_count(0), planet_set(nullptr), planet_set_name{}, small_star_set(nullptr),
      small_star_set_name{}, fog_datafile(nullptr), fog_texture(nullptr), fog_x(-1024), fog_y(-1024),
      last_scroll_x(-1), last_scroll_y(-1)
{
}
BRS_BACKGROUND::~BRS_BACKGROUND() { clear(); }
bool BRS_BACKGROUND::init(int32_t, const char*, const char*) { return true; }
void BRS_BACKGROUND::clear() { clear_maps(); }
void BRS_BACKGROUND::randomize_stars() {}
void BRS_BACKGROUND::scroll_stars(float, float, int32_t, int32_t) {}
void BRS_BACKGROUND::draw(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void BRS_BACKGROUND::add_map() { planet_lists.push_back(std::make_unique<LIST<PLANET>>()); }
void BRS_BACKGROUND::remove_map(int32_t index)
{
  if (index >= 0 && index < int32_t(planet_lists.size()))
    planet_lists.erase(planet_lists.begin() + index);
}
void BRS_BACKGROUND::clear_maps() { planet_lists.clear(); }
void BRS_BACKGROUND::add_planet(int32_t, float, float, int32_t) {}
void BRS_BACKGROUND::remove_planet_at(int32_t, float, float) {}
LIST<PLANET>* BRS_BACKGROUND::get_planet_list(int32_t map) const
{
  return map >= 0 && map < int32_t(planet_lists.size()) ? planet_lists[size_t(map)].get() : nullptr;
}
bool BRS_BACKGROUND::save(std::vector<uint8_t>*) const { return false; }
bool BRS_BACKGROUND::load(const uint8_t*, size_t) { return false; }
void BRS_BACKGROUND::free_sets() {}
