/*
 * Writes a layer into an Allegro datafile as one binary object named "<map>-<layer>", with one
 * FIELD_RECORD_SIZE record per grid position in row-major order and the size, ID and flags as
 * object properties; it also reads such an object back. An empty position is stored as index
 * 0xFFFF followed by zeros and is skipped on load, so its slot stays null. Loading checks the
 * object and its byte size before recreating the grid, then loads each record, runs init_fields
 * and, for layer 0 only, builds the collision walls.
 */
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "base/system.h"
#include "base/system_control.h"
#include "dfedit/dfedit.h"
#include "platform/byte_io.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/tile_codes.h"
#include "tiles/tile_props.h"

DATAFILE* BRS_MAP::save_map(DATAFILE* dat, int32_t map, int32_t layer, uint8_t* err)
{
  // There is one record per grid position, empty ones included, so the size alone fixes the
  // layout: a 100 x 50 layer is 5000 records, or 50000 bytes.
  const size_t size = size_t(field_count) * FIELD_RECORD_SIZE;
  uint8_t* records = static_cast<uint8_t*>(dfedit_alloc(size));
  for (int32_t i = 0; i < field_count; ++i) {
    uint8_t* record = records + size_t(i) * FIELD_RECORD_SIZE;
    if (grid[i]) {
      grid[i]->save_record(record);
    } else {
      BYTE_WRITER w(record, FIELD_RECORD_SIZE);
      w.u16(0xFFFF);
      // Same layout as save_record, with index 0xFFFF, which load_map skips.
      w.zeros(FIELD_RECORD_SIZE - 2);
    }
  }
  char name[32];
  std::snprintf(name, sizeof name, "%d-%d", map, layer);
  DATAFILE* object = nullptr;
  // The insert may move the datafile, so dat is replaced and returned even when it fails.
  dat = dfedit_insert_object(dat, &object, name, int(TILE_TYPE_BIN), records, long(size));
  if (!object) {
    *err = 1;
    return dat;
  }
  prop_set_int(object, TILE_PROP_XSIZ, width);
  prop_set_int(object, TILE_PROP_YSIZ, height);
  // The ID's four characters as a signed number, as the format has it.
  prop_set_int(object, TILE_PROP_ID, map_id <= 0x7FFFFFFFu ? int64_t(map_id) : int64_t(map_id) - 0x100000000LL);
  prop_set_int(object, TILE_PROP_FLAG, flags);
  return dat;
}

bool BRS_MAP::load_map(DATAFILE* dat, int32_t map, int32_t layer, BRS_TILEMAN* tileman)
{
  char name[32];
  std::snprintf(name, sizeof name, "%d-%d", map, layer);
  DATAFILE* object = dat ? find_datafile_object(dat, name) : nullptr;
  if (!object || uint32_t(object->type) != TILE_TYPE_BIN) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_MAP: load_map: unable to find '%s'", name);
    return false;
  }
  const int32_t w = prop_int(object, TILE_PROP_XSIZ);
  const int32_t h = prop_int(object, TILE_PROP_YSIZ);
  if (w < 1) {
    system_log_level(LOG_LEVEL_PLAIN, "BRS_MAP::load_map(): invalid width: %d", w);
    return false;
  }
  if (h < 1) {
    system_log_level(LOG_LEVEL_PLAIN, "BRS_MAP::load_map(): invalid height: %d", h);
    return false;
  }
  // Every record is read below: the object must hold them all.
  const int64_t needed = int64_t(w) * h * FIELD_RECORD_SIZE;
  if (object->size < needed) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_MAP::load_map(): '%s' holds %ld bytes, not the %lld of %d x %d fields",
                     name, object->size, static_cast<long long>(needed), w, h);
    return false;
  }
  // The field size is not in the file, so the layer's current one is reused. The layer must
  // already have been created with a valid size; otherwise create fails on 0. Create also enforces
  // the upper limits on the sides.
  const int32_t fs = field_size;
  if (!create(w, h, fs))
    return false;
  // The ID is four characters; any number is cut to its low 32 bits.
  map_id = uint32_t(std::strtoll(prop_text(object, TILE_PROP_ID), nullptr, 10));
  // Only the endless bit is the file's to say; being verbose is the engine's.
  flags = (flags & ~MAP_ENDLESS) | (uint32_t(prop_int(object, TILE_PROP_FLAG)) & MAP_ENDLESS);

  const uint8_t* records = static_cast<const uint8_t*>(object->dat);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* record = records + (size_t(x) + size_t(y) * size_t(w)) * FIELD_RECORD_SIZE;
      BYTE_READER r(record, FIELD_RECORD_SIZE);
      // The index is checked with a separate reader so that an empty position never gets a field.
      if (r.u16() == 0xFFFF)
        continue;
      BRS_FIELD* field = get_fieldm(x, y, true);
      if (!field)
        fatal_error("BRS_MAP::load(): get_fieldm(): out of memory");
      field->load_record(record, tileman);
    }
  }
  // This runs after every record is in, so each autotile sees all its neighbours; for generated
  // tiles it replaces the frame that load_record restored.
  init_fields();
  // Only layer 0 builds walls, and only once all of its fields are in place.
  if (layer == 0)
    compute_collision_data();
  return true;
}
