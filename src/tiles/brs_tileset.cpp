/*
 * Builds a tile set from a datafile. load(name) opens the file from the tile-set folder and owns
 * it, while load(datafile) only borrows the caller's. Both go through make_tiles, which makes one
 * tile per object in datafile_object order. clear undoes either path and runs first on every load,
 * so a set can be reloaded in place; the destructor calls it too.
 */
#include "tiles/brs_tileset.h"

#include <allegro.h>

#include <cstring>
#include <new>

#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "dfedit/dfedit.h"
#include "tiles/brs_tile.h"
#include "tiles/tile_codes.h"
#include "tiles/tile_props.h"

BRS_TILESET::BRS_TILESET() : name{}, tile_count(0), datafile(nullptr), owns_datafile(false) {}

BRS_TILESET::~BRS_TILESET() { clear(); }

void BRS_TILESET::clear()
{
  // The tiles' textures point into the datafile's bitmaps: tiles go first.
  for (int32_t i = 0; tiles && i < tile_count; ++i)
    delete tiles[i];
  tiles.reset();
  tile_count = 0;
  // Only a datafile that load(name) opened is unloaded; a borrowed one stays with its caller
  // through any reload or destruction.
  if (datafile && owns_datafile)
    unload_datafile(datafile);
  datafile = nullptr;
  owns_datafile = false;
}

bool BRS_TILESET::load(const char* set_name)
{
  if (!set_name) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILESET::load(): got NULL");
    return false;
  }
  // Clearing before the open means even a failed open drops the previous tiles and datafile.
  clear();
  char path[256];
  DATAFILE* dat = data_path(path, sizeof path, TILESET_FOLDER, set_name) ? load_datafile(path) : nullptr;
  if (!dat) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILESET::load(): unable to open '%s'", *path ? path : set_name);
    return false;
  }
  // A longer name is cut to 63 characters, and the last byte is forced to NUL because strncpy
  // leaves it unset when the source fills the buffer.
  std::strncpy(name, set_name, sizeof name - 1);
  name[sizeof name - 1] = 0;
  datafile = dat;
  owns_datafile = true;
  return make_tiles();
}

bool BRS_TILESET::load(DATAFILE* dat)
{
  clear();
  datafile = dat;
  owns_datafile = false;
  return make_tiles();
}

bool BRS_TILESET::make_tiles()
{
  // A null datafile counts as empty, so load(nullptr) fails with the log line and leaves the set
  // cleared.
  const int32_t count = datafile ? dfedit_count_objects(datafile) : 0;
  if (count == 0) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILESET::load: empty tileset '%s'", name);
    clear();
    return false;
  }
  // The trailing () fills every slot with null before any tile exists.
  tiles.reset(new (std::nothrow) BRS_TILE*[size_t(count)]());
  if (!tiles) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILESET::load: unable to allocate memory");
    clear();
    return false;
  }
  // The count is set before the loop so that clear, which deletes tiles up to tile_count, sees the
  // whole array.
  tile_count = count;
  for (int32_t i = 0; i < count; ++i) {
    tiles[i] = new (std::nothrow) BRS_TILE;
    if (!tiles[i])
      fatal_error("BRS_TILESET::load: out of memory");
    tiles[i]->set_gfx(datafile_object(datafile, i));
  }
  // No recreate_textures here: the graphics control uploaded each texture as
  // it made it, and doing it again would convert every image a second time.
  return true;
}

void BRS_TILESET::recreate_textures()
{
  for (int32_t i = 0; tiles && i < tile_count; ++i)
    tiles[i]->recreate_textures();
}

bool BRS_TILESET::is_in_use() const
{
  for (int32_t i = 0; tiles && i < tile_count; ++i)
    if (tiles[i]->has_flag(TILE_IN_USE))
      return true;
  return false;
}

BRS_TILE* BRS_TILESET::get_tile(int32_t index) const
{
  return tiles && index >= 0 && index < tile_count ? tiles[index] : nullptr;
}
