/*
 * Keeps the tile sets a map can use. Every set loaded is owned by the `loaded` list, while
 * `active` is an ordered array of pointers into it whose order fixes the global tile numbers, and
 * `saved` is a second such array filled by backup_sets. generate_tilearray flattens the active
 * sets' tiles into `tiles`, and number_tiles stores each tile's position as its index. Calling
 * create_reassign_table after a reorder and regeneration, before renumbering, maps new positions
 * to old numbers. purge_unused_sets deletes the inactive sets and drops them from `saved` too.
 */
#include "tiles/brs_tileman.h"

#include <cstring>
#include <new>

#include "base/system.h"
#include "base/system_control.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileset.h"

namespace {

// A copy of count set pointers in an array of room entries (at least one,
// so an empty list still allocates).
std::unique_ptr<BRS_TILESET*[]> copy_sets(BRS_TILESET* const* from, int32_t count, int32_t room)
{
  // Room + 1 null-filled entries, so a room of 0 still allocates; null comes back only when
  // allocation fails.
  std::unique_ptr<BRS_TILESET*[]> sets(new (std::nothrow) BRS_TILESET*[size_t(room) + 1]());
  if (sets)
    for (int32_t i = 0; i < count; ++i)
      sets[i] = from[i];
  return sets;
}

}  // namespace

BRS_TILEMAN::BRS_TILEMAN(uint32_t flags_)
    : tile_count(0), active_count(0), saved_count(0), flags(flags_)
{
}

BRS_TILEMAN::~BRS_TILEMAN()
{
  // These arrays hold pointers only; the sets themselves are deleted through `loaded`.
  tiles.reset();
  active.reset();
  saved.reset();
  for (LIST_NODE<BRS_TILESET>* n = loaded.first(); n; n = n->next)
    delete n->get_data();
  loaded.clear();
}

bool BRS_TILEMAN::is_active(const BRS_TILESET* set) const
{
  for (int32_t i = 0; i < active_count; ++i)
    if (active[i] == set)
      return true;
  return false;
}

BRS_TILESET* BRS_TILEMAN::find_loaded_set(const char* name) const
{
  if (!name)
    return nullptr;
  for (LIST_NODE<BRS_TILESET>* n = const_cast<LIST<BRS_TILESET>&>(loaded).first(); n; n = n->next)
    if (std::strcmp(n->get_data()->get_name(), name) == 0)
      return n->get_data();
  return nullptr;
}

bool BRS_TILEMAN::is_set_active(const char* name) const
{
  const BRS_TILESET* set = find_loaded_set(name);
  return set && is_active(set);
}

bool BRS_TILEMAN::add_set(const SETINFO_RECORD& record) { return activate(record.name, &record); }

// A null name returns false without a log line.
bool BRS_TILEMAN::add_set(const char* name) { return name && activate(name, nullptr); }

bool BRS_TILEMAN::activate(const char* name, const SETINFO_RECORD* record)
{
  if (is_set_active(name)) {
    if (flags & TILEMAN_VERBOSE)
      system_log_level(LOG_LEVEL_WARNING, "BRS_TILEMAN::add_set(): set '%s' in use already", name);
    return false;
  }
  // An inactive set that is already loaded is reused without reading its file again.
  BRS_TILESET* set = find_loaded_set(name);
  if (!set) {
    set = new (std::nothrow) BRS_TILESET;
    if (!set || !set->load(name)) {
      // The editor's choice is told by the set's own line alone.
      if (record)
        system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN: add_set: unable to load '%s'", name);
      delete set;
      return false;
    }
    // A set whose tile count differs from the record's is deleted and refused, since the record's
    // numbering would not fit it.
    if (record && set->get_tile_count() != record->tile_count) {
      system_log_level(LOG_LEVEL_WARNING, "BRS_TILEMAN: add_set: set has invalid amount of tiles ('%s')", name);
      delete set;
      return false;
    }
    if (!loaded.append(set))
      fatal_error("BRS_TILEMAN::add_set(): could not allocate memory");
  }
  return add_set(set);
}

bool BRS_TILEMAN::add_set(BRS_TILESET* set)
{
  // The array grows by one on each add, copying the old pointers into a new array.
  std::unique_ptr<BRS_TILESET*[]> longer = copy_sets(active.get(), active_count, active_count + 1);
  if (!longer)
    fatal_error("BRS_TILEMAN::add_set(): could not allocate memory");
  longer[active_count] = set;
  active = std::move(longer);
  ++active_count;
  return true;
}

void BRS_TILEMAN::remove_set(int32_t index)
{
  if (index < 0 || index >= active_count) {
    if (flags & TILEMAN_VERBOSE)
      system_log_level(LOG_LEVEL_WARNING, "BRS_TILEMAN::remove_set(): tried to remove invalid set: %d", index);
    return;
  }
  // The later sets shift down to keep their order. The set stays loaded, and `tiles` is unchanged
  // until generate_tilearray runs.
  for (int32_t i = index; i + 1 < active_count; ++i)
    active[i] = active[i + 1];
  --active_count;
}

void BRS_TILEMAN::xchange_sets(int32_t a, int32_t b)
{
  for (int32_t i : {a, b})
    if (i < 0 || i >= active_count) {
      if (flags & TILEMAN_VERBOSE)
        system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN::xchange_sets(): invalid set: %d", i);
      return;
    }
  BRS_TILESET* t = active[a];
  active[a] = active[b];
  active[b] = t;
}

// Only the active list empties; the sets stay loaded until purge_unused_sets.
void BRS_TILEMAN::clear_sets() { active_count = 0; }

void BRS_TILEMAN::purge_unused_sets()
{
  LIST_NODE<BRS_TILESET>* n = loaded.first();
  while (n) {
    BRS_TILESET* set = n->get_data();
    if (is_active(set)) {
      n = n->next;
      continue;
    }
    // A saved copy of the active list must not keep a set that is gone.
    for (int32_t i = 0; i < saved_count; ++i)
      if (saved[i] == set) {
        for (int32_t j = i; j + 1 < saved_count; ++j)
          saved[j] = saved[j + 1];
        --saved_count;
        break;
      }
    delete set;
    // remove hands back the following node, so the walk continues from there.
    n = loaded.remove(n);
  }
}

void BRS_TILEMAN::generate_tilearray(bool purge)
{
  // The array is rebuilt from scratch; with no tiles or a failed allocation, tile_count stays 0.
  tiles.reset();
  tile_count = 0;
  int64_t total = 0;
  for (int32_t i = 0; i < active_count; ++i)
    total += active[i]->get_tile_count();
  if (total == 0)
    return;
  tiles.reset(total <= INT32_MAX ? new (std::nothrow) BRS_TILE*[size_t(total)] : nullptr);
  if (!tiles) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN::generate_tilearray(): unable to allocate memory for %d tiles",
                     int32_t(total > INT32_MAX ? INT32_MAX : total));
    return;
  }
  for (int32_t i = 0; i < active_count; ++i)
    for (int32_t t = 0; t < active[i]->get_tile_count(); ++t)
      tiles[tile_count++] = active[i]->get_tile(t);
  // Purging runs after the array is built. `tiles` points only into active sets, which a purge
  // keeps.
  if (purge)
    purge_unused_sets();
}

void BRS_TILEMAN::number_tiles()
{
  for (int32_t i = 0; i < tile_count; ++i)
    tiles[i]->set_index(i);
}

bool BRS_TILEMAN::create_reassign_table(std::unique_ptr<int32_t[]>* table, int32_t* count) const
{
  table->reset(new (std::nothrow) int32_t[size_t(tile_count) + 1]);
  *count = 0;
  if (!*table) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN::create_reassign_table(): unable to alloc memory for table");
    return false;
  }
  // Entry i is the number the tile now at position i got at the last number_tiles. For example,
  // sets A of 2 tiles and B of 3 are numbered 0 to 4, then swapped and regenerated, which gives 2,
  // 3, 4, 0, 1.
  for (int32_t i = 0; i < tile_count; ++i)
    (*table)[i] = tiles[i]->get_index();
  *count = tile_count;
  return true;
}

void BRS_TILEMAN::backup_sets()
{
  // Only the pointer array is copied; both lists share the sets.
  std::unique_ptr<BRS_TILESET*[]> copy = copy_sets(active.get(), active_count, active_count);
  if (!copy)
    fatal_error("BRS_TILEMAN::backup_sets(): could not allocate memory");
  saved = std::move(copy);
  saved_count = active_count;
}

void BRS_TILEMAN::restore_sets()
{
  std::unique_ptr<BRS_TILESET*[]> copy = copy_sets(saved.get(), saved_count, saved_count);
  if (!copy)
    fatal_error("BRS_TILEMAN::restore_sets(): could not allocate memory");
  active = std::move(copy);
  active_count = saved_count;
}

void BRS_TILEMAN::reset_usage()
{
  // Subtracting its own count brings each tile to 0, which also clears TILE_IN_USE.
  for (int32_t i = 0; i < tile_count; ++i)
    tiles[i]->add_used(-tiles[i]->get_used());
}

void BRS_TILEMAN::recreate_textures()
{
  for (int32_t i = 0; i < active_count; ++i)
    active[i]->recreate_textures();
}

bool BRS_TILEMAN::get_set_info(int32_t index, SETINFO_RECORD* record) const
{
  if (index < 0 || index >= active_count) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN: get_set_info: tried to access invalid set: %d", index);
    return false;
  }
  // The name is zero-filled, then copied up to one byte short of the buffer, so it always ends in
  // a terminator and a longer name is cut.
  std::memset(record->name, 0, sizeof record->name);
  const char* name = active[index]->get_name();
  std::memcpy(record->name, name, strnlen(name, sizeof record->name - 1));
  record->first_index = 0;
  // The first index is the sum of the earlier sets' tile counts, matching positions in `tiles`:
  // sets of 10 and 4 tiles put a third set at 14.
  for (int32_t i = 0; i < index; ++i)
    record->first_index += active[i]->get_tile_count();
  record->tile_count = active[index]->get_tile_count();
  return true;
}

bool BRS_TILEMAN::is_set_in_use(int32_t index) const
{
  return index >= 0 && index < active_count && active[index]->is_in_use();
}

BRS_TILESET* BRS_TILEMAN::get_set(int32_t index) const
{
  return index >= 0 && index < active_count ? active[index] : nullptr;
}

BRS_TILE* BRS_TILEMAN::get_tile(int32_t index) const
{
  return index >= 0 && index < tile_count ? tiles[index] : nullptr;
}
