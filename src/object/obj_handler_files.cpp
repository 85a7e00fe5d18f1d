#include "base/log_limiter.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/byte_io.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

namespace {
// Per object: class ID and state size before the state.
constexpr int32_t OBJECT_HEADER = 8;
}  // namespace

std::vector<uint8_t> OBJ_HANDLER::save()
{
  size_t size = 8, count = 0;
  for (const auto& slot : maps)
    for (LIST_NODE<GAME_OBJECT>* n = slot->objects.first(); n; n = n->next) {
      size += OBJECT_HEADER + size_t(n->get_data()->get_state_size());
      ++count;
    }
  std::vector<uint8_t> block(size);
  BYTE_WRITER head(block.data(), 8);
  head.u32(uint32_t(maps.size()));
  head.u32(uint32_t(count));
  size_t at = 8;
  for (const auto& slot : maps) {
    for (LIST_NODE<GAME_OBJECT>* n = slot->objects.first(); n; n = n->next) {
      GAME_OBJECT* o = n->get_data();
      int32_t state_size = o->get_state_size();
      BYTE_WRITER object_head(block.data() + at, OBJECT_HEADER);
      object_head.u32(o->get_class()->get_id());
      object_head.u32(uint32_t(state_size));
      at += OBJECT_HEADER;
      int32_t written = 0;
      o->write_state(block.data() + at, state_size, &written);
      at += size_t(state_size);
    }
  }
  return block;
}

bool OBJ_HANDLER::load(const uint8_t* block, int32_t size)
{
  // A file can repeat these for every object it holds.
  static LOG_LIMITER create_limit, size_limit, dying_limit, twice_limit;
  BRISKEL* tiles = get_tiles();
  if (!tiles)
    fatal_error("OBJECT_HANDLER::load(): 'level' not set");
  BYTE_READER in(block, size_t(size > 0 ? size : 0));
  uint32_t stored_maps = in.u32();
  uint32_t count = in.count(OBJECT_HEADER, 65536);
  if (in.error()) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] load: invalid object block (%d bytes)", get_name(), size);
    return false;
  }
  // The block's maps are added to none, and they must be the tile
  // engine's: their cell grids come from there.
  if (!maps.empty() || stored_maps != uint32_t(tiles->get_map_count())) {
    int32_t would_have = maps.empty() ? tiles->get_map_count() : int32_t(maps.size() + stored_maps);
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] load: invalid mapcount: %d <-> %d", get_name(), would_have,
                     int32_t(stored_maps));
    return false;
  }
  for (int32_t m = 0; m < int32_t(stored_maps); ++m) {
    BRS_MAP* layer = tiles->get_map(m, 0);
    if (!add_map(layer ? layer->get_cells_x() : 0, layer ? layer->get_cells_y() : 0))
      return false;
  }

  for (uint32_t i = 0; i < count; ++i) {
    uint32_t class_id = in.u32();
    uint32_t state_size = in.count(1, 0x7FFFFFFF);
    if (in.error()) {
      system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] load: object %u cut short", get_name(), i);
      return false;
    }
    const uint8_t* state = block + in.position();
    in.skip(state_size);
    // Looked up here, so classes that don't exist cost one line a second,
    // not one each.
    const OBJECT_CLASS* cls = class_handler ? class_handler->find_class(class_id) : nullptr;
    GAME_OBJECT* o = cls ? create_object(class_id, AUTH, 0, 0, -1, -1) : nullptr;
    if (!o) {
      create_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] load: unable to create new object", get_name());
      continue;
    }
    if (uint32_t(o->get_state_size()) != state_size) {
      size_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] load: invalid size information: %s", get_name(),
                o->get_class()->get_name().c_str());
      delete_object(o);
      continue;
    }
    // The ID drawn at creation goes back before the stored one is bound.
    int32_t drawn = o->get_id();
    if (!o->read_state(state, int32_t(state_size))) {
      o->set_id(drawn);
      delete_object(o);
      continue;
    }
    int32_t stored_id = o->get_id();
    o->set_id(drawn);
    if (o->get_removal_countdown() != -1) {
      // A level object stored while dying would be deleted two ticks after
      // the level starts, under whatever still refers to it.
      dying_limit.log(LOG_LEVEL_WARNING, "LEVEL: object %d pending removal in file", stored_id);
      o->cancel_removal();
    }
    // The object holds a drawn ID meanwhile, which may be the very one it
    // stored: only another holder makes the ID a duplicate.
    GAME_OBJECT* holder = stored_id >= 0 ? get_object_by_id(stored_id) : nullptr;
    if (holder && holder != o) {
      twice_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] load: id %d stored twice: renumbered", get_name(), stored_id);
      stored_id = -1;
    }
    if (!add_object(o, false) || !assign_id(o, stored_id)) {
      delete_object(o);
      continue;
    }
    if (o_debug)
      system_log("OBJ_HANDLER[%s] load: %s[%d] restored", get_name(), o->get_class()->get_name().c_str(), o->get_id());
  }
  if (!in.error() && !in.at_end())
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] load: %d bytes after the last object ignored", get_name(),
                     int32_t(in.remaining()));
  return true;
}
