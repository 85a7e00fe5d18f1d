/*
 * Writes a BRISKEL's tile sets, maps and planets into a level datafile as three objects, and reads
 * them back in the same order. save_maps stores SETINFO as binary set records with the set count
 * as a property. MAP is a nested datafile holding one object per map and layer, with version, map
 * and layer counts, and BACKGROUND is the background's own block. load_maps registers the sets
 * with the tile manager and rebuilds its tile array before any layer is read, appends the maps
 * after those already present, and then hands the block to the background.
 */
#include <allegro.h>

#include <cstring>
#include <vector>

#include "base/data_path.h"
#include "base/system_control.h"
#include "dfedit/dfedit.h"
#include "platform/byte_io.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"
#include "tiles/tile_codes.h"
#include "tiles/tile_props.h"

namespace {

// Map counts are 16-bit in the background block.
constexpr int32_t MAX_MAPS = 0xFFFF;

// The record layout is the name at its full fixed width, then first_index, then tile_count;
// decode_setinfo reads the same fields in the same order.
void encode_setinfo(BYTE_WRITER& w, const SETINFO_RECORD& record)
{
  w.text(record.name, sizeof record.name);
  w.i32(record.first_index);
  w.i32(record.tile_count);
}

void decode_setinfo(BYTE_READER& r, SETINFO_RECORD* record)
{
  r.text(record->name, sizeof record->name);
  record->first_index = r.i32();
  record->tile_count = r.i32();
}

// The object of that name when it has the type the engine reads; a wrong
// type is as good as missing.
DATAFILE* find_typed(DATAFILE* dat, const char* name, uint32_t type)
{
  DATAFILE* object = dat ? find_datafile_object(dat, name) : nullptr;
  return object && uint32_t(object->type) == type ? object : nullptr;
}

// A copy of the bytes in memory the datafile can own.
void* datafile_copy(const std::vector<uint8_t>& bytes)
{
  // memcpy is skipped for an empty vector, whose data() may be null.
  void* data = dfedit_alloc(bytes.size());
  if (!bytes.empty())
    std::memcpy(data, bytes.data(), bytes.size());
  return data;
}

}  // namespace

DATAFILE* BRISKEL::save_maps(DATAFILE* dat, uint8_t* err)
{
  if (!ok) {
    *err = 1;
    return dat;
  }
  const int32_t sets = tileman->get_set_count();
  std::vector<uint8_t> setinfo;
  BYTE_WRITER w(setinfo);
  for (int32_t i = 0; i < sets; ++i) {
    SETINFO_RECORD record;
    // One unreadable set aborts before SETINFO is inserted, leaving dat as it came in.
    if (!tileman->get_set_info(i, &record)) {
      *err = 1;
      return dat;
    }
    encode_setinfo(w, record);
  }
  DATAFILE* object = nullptr;
  // Insertion can move the datafile, so dat is replaced by the result of each insert; object
  // receives the new entry so its properties can be set.
  dat = dfedit_insert_object(dat, &object, TILE_OBJECT_SETINFO, int(TILE_TYPE_BIN), datafile_copy(setinfo),
                             long(setinfo.size()));
  prop_set_int(object, TILE_PROP_SIZE, sets);

  DATAFILE* layers_dat = dfedit_load_datafile(nullptr, 0, nullptr);
  if (!layers_dat) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL: save_maps: out of memory");
    *err = 1;
    return dat;
  }
  // Each layer adds its own object tagged with its map and layer number, so 2 maps of 2 layers
  // make 4 calls, each passing err on.
  for (size_t m = 0; m < maps.size(); ++m)
    for (int32_t l = 0; l < layers; ++l)
      layers_dat = maps[m][size_t(l)]->save_map(layers_dat, int32_t(m), l, err);
  dat = dfedit_insert_object(dat, &object, TILE_OBJECT_MAP, int(TILE_TYPE_FILE), layers_dat, 0);
  prop_set_int(object, TILE_PROP_VER, 1);
  prop_set_int(object, TILE_PROP_MAPC, int64_t(maps.size()));
  prop_set_int(object, TILE_PROP_LAYC, layers);

  // A level without its background block would not load again.
  std::vector<uint8_t> block;
  // By this point SETINFO and MAP are already in dat, which is returned with err set.
  if (!background || !background->save(&block)) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL: save_maps: out of memory");
    *err = 1;
    return dat;
  }
  return dfedit_insert_object(dat, nullptr, TILE_OBJECT_BACKGROUND, int(TILE_TYPE_BIN), datafile_copy(block),
                              long(block.size()));
}

bool BRISKEL::load_maps(DATAFILE* dat)
{
  if (!ok)
    return false;
  DATAFILE* setinfo = find_typed(dat, TILE_OBJECT_SETINFO, TILE_TYPE_BIN);
  if (!setinfo) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL: load_maps(): unable to find 'SETINFO' in datafile");
    return false;
  }
  const int32_t sets = prop_int(setinfo, TILE_PROP_SIZE);
  // The product is taken in 64 bits so that a huge set count can't wrap round and pass; the reader
  // below then stays within the object's bytes.
  if (sets < 0 || int64_t(sets) * SETINFO_RECORD_SIZE > setinfo->size) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL: load_maps(): 'SETINFO' of %ld bytes can't hold %d sets",
                     setinfo->size, sets);
    return false;
  }
  BYTE_READER r(setinfo->dat, size_t(setinfo->size));
  for (int32_t i = 0; i < sets; ++i) {
    SETINFO_RECORD record;
    decode_setinfo(r, &record);
    // A set's name becomes a file name: only a file of the tile-set folder.
    if (!is_bare_name(record.name)) {
      system_log_level(LOG_LEVEL_ERROR, "BRISKEL: load_maps(): 'SETINFO' names no tile set: '%s'", record.name);
      return false;
    }
    if (!tileman->add_set(record))
      return false;
  }
  // The tile array is rebuilt before the layers are read, because each load_map below is given
  // this tile manager.
  tileman->purge_unused_sets();
  tileman->reset_usage();
  tileman->recreate_textures();
  tileman->generate_tilearray();

  DATAFILE* map = find_typed(dat, TILE_OBJECT_MAP, TILE_TYPE_FILE);
  if (!map) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL::load_maps(): unable to find 'MAP' in file");
    return false;
  }
  DATAFILE* layers_dat = static_cast<DATAFILE*>(map->dat);
  const int32_t version = prop_int(map, TILE_PROP_VER);
  // Only version 1, the one save_maps writes, is read.
  if (version != 1) {
    system_log_level(LOG_LEVEL_PLAIN, "BRISKEL::load_maps(): unknown map version: %d", version);
    return false;
  }
  const int32_t layer_count = prop_int(map, TILE_PROP_LAYC);
  if (layer_count < 0 || layer_count > layers) {
    system_log_level(LOG_LEVEL_PLAIN, "BRISKEL::load_maps(): invalid layer count: %d", layer_count);
    return false;
  }
  // Each map needs an object per layer: a count beyond the objects there
  // would only make maps to fail on.
  const int32_t map_count = prop_int(map, TILE_PROP_MAPC);
  // For example, 3 maps of 2 layers need at least 6 objects in the nested datafile.
  if (map_count < 0 || map_count > MAX_MAPS ||
      int64_t(map_count) * layers > (layers_dat ? dfedit_count_objects(layers_dat) : 0)) {
    system_log_level(LOG_LEVEL_PLAIN, "BRISKEL::load_maps(): invalid map count: %d", map_count);
    return false;
  }
  // Loaded maps go after any maps already present, so file map m becomes engine map first + m.
  const int32_t first = get_map_count();
  // Each map is made at 1 x 1 fields before load_map reads its layers; a failure here leaves the
  // maps made so far in place.
  for (int32_t m = 0; m < map_count; ++m)
    if (!create_maps(1, 1))
      return false;
  for (int32_t m = 0; m < map_count; ++m)
    for (int32_t l = 0; l < layers; ++l)
      if (!get_map(first + m, l)->load_map(layers_dat, m, l, tileman.get()))
        return false;

  DATAFILE* block = find_typed(dat, TILE_OBJECT_BACKGROUND, TILE_TYPE_BIN);
  if (!block) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL::load_maps(): unable to find 'BACKGROUND' in file");
    return false;
  }
  // The maps stand without their planets: a block for another number of
  // maps is logged and the level still loads.
  background->load(static_cast<const uint8_t*>(block->dat), size_t(block->size));
  return true;
}
