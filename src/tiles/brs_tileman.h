#pragma once
#include <cstdint>
#include <memory>

#include "base/list.h"

class BRS_TILE;
class BRS_TILESET;

// One active set as a level file lists it ("SETINFO", 72 bytes a record).
struct SETINFO_RECORD {
  char name[64];        // at most 63 characters, NUL-terminated
  int32_t first_index;  // global index of the set's first tile (written, never read)
  int32_t tile_count;
};
constexpr int32_t SETINFO_RECORD_SIZE = 72;

// Tile-manager flags, taken from the engine's map flags.
constexpr uint32_t TILEMAN_VERBOSE = 0x1;

// The ordered list of active tile sets, the global tile array made from them
// (a field names its tile by its position there, the global index), and the
// cache of every set loaded and not yet purged, so a following level reuses
// them.
class BRS_TILEMAN {
 public:
  explicit BRS_TILEMAN(uint32_t flags);
  ~BRS_TILEMAN();
  BRS_TILEMAN(const BRS_TILEMAN&) = delete;
  BRS_TILEMAN& operator=(const BRS_TILEMAN&) = delete;

  // A level file's record: refused when that name is active already; a set
  // still loaded is reused as it is, a fresh one must have the record's tile
  // count.
  bool add_set(const SETINFO_RECORD& record);
  // The editor's choice: as above without the tile-count test.
  bool add_set(const char* name);
  // Appends a loaded set to the active list.
  bool add_set(BRS_TILESET* set);
  void remove_set(int32_t index);
  void xchange_sets(int32_t a, int32_t b);
  // Empties the active list; loaded sets stay.
  void clear_sets();
  // Deletes every loaded set that is not active.
  void purge_unused_sets();
  // The tile array of the active sets in order; purges the others when it is
  // not empty and `purge` is set. Renumbering fields after the list changed
  // builds without purging, so every tile a field names still exists while
  // the fields are renumbered, and purges afterwards.
  void generate_tilearray(bool purge = true);
  // Every tile of the array stores its position as its global index.
  void number_tiles();
  // The old global index (as number_tiles stored it; -1 for a tile new since)
  // of each tile of the present array, by position. False with a log line,
  // and nothing handed out, when memory fails; an empty array gives an empty
  // table and true.
  bool create_reassign_table(std::unique_ptr<int32_t[]>* table, int32_t* count) const;
  void backup_sets();
  void restore_sets();
  void reset_usage();
  void recreate_textures();
  // The record of active set index; false with a log line outside the list.
  bool get_set_info(int32_t index, SETINFO_RECORD* record) const;

  BRS_TILESET* find_loaded_set(const char* name) const;
  bool is_set_active(const char* name) const;
  bool is_set_in_use(int32_t index) const;
  int32_t get_set_count() const { return active_count; }
  BRS_TILESET* get_set(int32_t index) const;
  BRS_TILE* get_tile(int32_t index) const;
  int32_t get_tile_count() const { return tile_count; }
  int32_t get_loaded_count() const { return loaded.get_count(); }

 private:
  bool is_active(const BRS_TILESET* set) const;
  // Both named add_sets; a record also asks for its tile count of a fresh set.
  bool activate(const char* name, const SETINFO_RECORD* record);

  std::unique_ptr<BRS_TILE*[]> tiles;
  int32_t tile_count;
  std::unique_ptr<BRS_TILESET*[]> active;
  int32_t active_count;
  std::unique_ptr<BRS_TILESET*[]> saved;
  int32_t saved_count;
  LIST<BRS_TILESET> loaded;  // owns its sets
  uint32_t flags;
};
