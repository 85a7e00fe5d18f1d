#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/list.h"

// The pool of network object IDs: binds small numbers to objects and hands
// out free ones. IDs run from 0 to 65535 (they travel in messages as 32-bit
// values but a peer must not make us allocate more); the table starts with 100
// entries and grows by 100 as needed, never past 65536. Free IDs are handed
// out first in, first out, so an ID just released is the last to come back.
//
// An ID outside 0..65535 is outside the table for every operation: nothing is
// read or written for it.
class TKXID {
 public:
  static constexpr int32_t MAX_IDS = 65536;
  static constexpr int32_t GROW_STEP = 100;

  TKXID();
  ~TKXID();
  TKXID(const TKXID&) = delete;
  TKXID& operator=(const TKXID&) = delete;

  // A free ID, now reserved; -1 when all 65536 are taken.
  int32_t reserve();
  // Reserves that very ID, releasing whatever held it; the table grows to
  // reach it. False, and nothing changes, for an ID outside 0..65535.
  bool reserve_id(int32_t id);
  // Binds a reserved ID to ptr. An ID in any other state logs a warning and
  // stays as it is.
  void set(int32_t id, void* ptr);
  // The bound pointer; null for a free or merely reserved ID.
  void* get(int32_t id) const;
  // Reserved or bound.
  bool in_use(int32_t id) const;
  // Frees a reserved or bound ID (it goes to the back of the free list); a
  // free one logs a warning.
  void remove(int32_t id);
  // Adds n entries (fewer at the cap), their IDs appended to the free list in
  // rising order; false when none could be added.
  bool grow(int32_t n);
  // Back to a fresh pool of 100 free IDs.
  void clear();
  // Every entry, for debugging.
  void print() const;

  int32_t get_capacity() const { return int32_t(entries.size()); }
  int32_t get_count() const { return count; }

 private:
  enum STATE : int32_t { FREE = 0, USED = 1, RESERVED = 2 };
  struct ENTRY {
    void* ptr;
    int32_t state;
    LIST_NODE<int>* free_node;  // its place in the free list while free
  };

  bool inside(int32_t id) const { return id >= 0 && id < int32_t(entries.size()); }
  void release(int32_t id);

  std::vector<ENTRY> entries;
  int32_t count;
  LIST<int> free_ids;
};
