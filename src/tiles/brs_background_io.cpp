#include <cmath>
#include <cstring>
#include <vector>

#include "base/system_control.h"
#include "platform/byte_io.h"
#include "tiles/brs_background.h"

namespace {

constexpr size_t PLANET_RECORD_SIZE = 12;
constexpr size_t MAX_COUNT = 0xFFFF;

// A planet's coordinate as the file keeps it: truncated toward zero, and
// held within 32 bits whatever the editor was given.
int32_t stored_coordinate(float v)
{
  if (!(v == v))
    return 0;
  if (v >= 2147483520.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return int32_t(v);
}

// Skips a NUL-terminated text that must end inside the block.
bool skip_text(BYTE_READER& r, const uint8_t* block, size_t size)
{
  const size_t at = r.position();
  const void* nul = at < size ? std::memchr(block + at, 0, size - at) : nullptr;
  if (!nul)
    return false;
  r.skip(size_t(static_cast<const uint8_t*>(nul) - (block + at)) + 1);
  return true;
}

struct STORED_PLANET {
  int32_t x, y, type;
};

}  // namespace

bool BRS_BACKGROUND::save(std::vector<uint8_t>* block) const
{
  block->clear();
  if (planet_lists.size() > MAX_COUNT) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: save(): %d maps do not fit the block",
                     int32_t(planet_lists.size()));
    return false;
  }
  for (const std::unique_ptr<LIST<PLANET>>& list : planet_lists)
    if (size_t(list->get_count()) > MAX_COUNT) {
      system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: save(): %d planets of a map do not fit the block",
                       list->get_count());
      return false;
    }
  BYTE_WRITER w(*block);
  w.bytes(small_star_set_name, std::strlen(small_star_set_name) + 1);
  w.bytes(planet_set_name, std::strlen(planet_set_name) + 1);
  w.u16(uint16_t(planet_lists.size()));
  for (const std::unique_ptr<LIST<PLANET>>& list : planet_lists) {
    w.u16(uint16_t(list->get_count()));
    for (LIST_NODE<PLANET>* n = list->first(); n; n = n->next) {
      const PLANET* p = n->get_data();
      w.i32(stored_coordinate(p->x));
      w.i32(stored_coordinate(p->y));
      w.i32(p->type);
    }
  }
  return true;
}

bool BRS_BACKGROUND::load(const uint8_t* block, size_t size)
{
  BYTE_READER r(block, size);
  // The names are the sets of the level's maker; this background keeps its
  // own, but they must be there.
  const bool names = skip_text(r, block, size) && skip_text(r, block, size);
  const uint16_t maps = r.u16();
  if (!names || r.error()) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: load(): the block ends before its map count");
    return false;
  }
  if (maps != planet_lists.size()) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: invalid amount of maps: %d", maps);
    return false;
  }
  // All of it is read before any planet is added: a short block adds none.
  std::vector<std::vector<STORED_PLANET>> stored(maps);
  for (std::vector<STORED_PLANET>& planets : stored) {
    planets.resize(r.count_u16(PLANET_RECORD_SIZE, MAX_COUNT));
    for (STORED_PLANET& p : planets) {
      p.x = r.i32();
      p.y = r.i32();
      p.type = r.i32();
    }
  }
  if (r.error()) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: load(): the block is too short for its planets");
    return false;
  }
  for (size_t m = 0; m < stored.size(); ++m)
    for (const STORED_PLANET& p : stored[m])
      add_planet(int32_t(m), float(p.x), float(p.y), p.type);
  return true;
}
