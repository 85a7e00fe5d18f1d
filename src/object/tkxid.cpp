/*
 * Table of entries indexed by ID, each free, reserved or bound to a pointer, with a list of the
 * free IDs. Every free entry keeps its node in that list, so reserve_id can take one out of the
 * middle, while reserve takes the front and release appends at the back. count covers reserved and
 * bound IDs. The constructor and clear both start with 100 free IDs.
 */
#include "object/tkxid.h"

#include "base/system_control.h"

TKXID::TKXID() : count(0)
{
  grow(GROW_STEP);
}

TKXID::~TKXID() = default;

bool TKXID::grow(int32_t n)
{
  int32_t capacity = get_capacity();
  if (n <= 0 || capacity >= MAX_IDS)
    return false;
  // Example: at capacity 65500 a request for 100 adds only 36; at 65536 nothing is added and the
  // result is false.
  if (n > MAX_IDS - capacity)
    n = MAX_IDS - capacity;
  entries.resize(size_t(capacity + n));
  for (int32_t id = capacity; id < capacity + n; ++id)
    entries[size_t(id)] = ENTRY{nullptr, FREE, free_ids.append(id)};
  return true;
}

int32_t TKXID::reserve()
{
  // Growth happens only once the free list is empty, so -1 comes only at the cap.
  if (!free_ids.first() && !grow(GROW_STEP))
    return -1;
  LIST_NODE<int>* node = free_ids.first();
  int32_t id = node->get_data();
  free_ids.remove(node);
  entries[size_t(id)] = ENTRY{nullptr, RESERVED, nullptr};
  ++count;
  return id;
}

bool TKXID::reserve_id(int32_t id)
{
  if (id < 0 || id >= MAX_IDS)
    return false;
  // Grows in steps of 100: id 250 at capacity 100 takes two steps, to 300.
  while (id >= get_capacity())
    grow(GROW_STEP);
  ENTRY& e = entries[size_t(id)];
  // Releasing first puts a held id back on the free list and lowers count, so the next lines leave
  // count unchanged for a held id and one higher for a free one.
  if (e.state != FREE)
    release(id);
  free_ids.remove(e.free_node);
  e = ENTRY{nullptr, RESERVED, nullptr};
  ++count;
  return true;
}

void TKXID::set(int32_t id, void* ptr)
{
  if (!inside(id))
    return;
  ENTRY& e = entries[size_t(id)];
  // A bound ID is not rebound; it has to be removed and reserved again.
  if (e.state != RESERVED) {
    system_log_level(LOG_LEVEL_WARNING, "TKXID: id not reserved: %d", id);
    return;
  }
  e.ptr = ptr;
  e.state = USED;
}

void* TKXID::get(int32_t id) const
{
  return inside(id) ? entries[size_t(id)].ptr : nullptr;
}

bool TKXID::in_use(int32_t id) const
{
  return inside(id) && entries[size_t(id)].state != FREE;
}

void TKXID::remove(int32_t id)
{
  if (!inside(id))
    return;
  if (entries[size_t(id)].state == FREE) {
    system_log_level(LOG_LEVEL_WARNING, "TKXID: tried to remove unused: %d", id);
    return;
  }
  release(id);
}

void TKXID::release(int32_t id)
{
  // This has no bounds check; remove and reserve_id check the id before calling it.
  entries[size_t(id)] = ENTRY{nullptr, FREE, free_ids.append(id)};
  --count;
}

void TKXID::clear()
{
  entries.clear();
  free_ids.clear();
  count = 0;
  grow(GROW_STEP);
}

void TKXID::print() const
{
  system_log("TKXID printout:");
  system_log("---------------");
  system_log("item count: (%d/%d)", count, get_capacity());
  for (int32_t id = 0; id < get_capacity(); ++id)
    system_log("id: %d  ptr: %p", id, entries[size_t(id)].ptr);
}
