/*
 * Keeps a driver list as the bits of one 32-bit word, bit id & 31 for each id. Every call ignores
 * negative ids.
 */
#include <cstdlib>

#include "netlink/link.h"

namespace {
bool valid_id(int id) { return id >= 0; }
// Only the low five bits of the id are used: ids 3 and 35 both map to bit 3.
uint32_t bit(int id) { return uint32_t(1) << (id & 31); }
}  // namespace

LINK_DRIVER_LIST* link_driver_list_create()
{
  return static_cast<LINK_DRIVER_LIST*>(std::calloc(1, sizeof(LINK_DRIVER_LIST)));
}

void link_driver_list_destroy(LINK_DRIVER_LIST* list) { std::free(list); }

int link_driver_list_clear(LINK_DRIVER_LIST* list)
{
  if (list)
    list->bits = 0;
  return 1;
}

int link_driver_list_add(LINK_DRIVER_LIST* list, int id)
{
  if (list && valid_id(id))
    list->bits |= bit(id);
  return 1;
}

int link_driver_list_remove(LINK_DRIVER_LIST* list, int id)
{
  if (list && valid_id(id))
    list->bits &= ~bit(id);
  return 1;
}

int link_driver_list_contains(const LINK_DRIVER_LIST* list, int id)
{
  return list && valid_id(id) && (list->bits & bit(id)) ? 1 : 0;
}

int link_driver_list_count(const LINK_DRIVER_LIST* list)
{
  // __builtin_popcount counts the set bits, one for each listed id.
  return list ? __builtin_popcount(list->bits) : 0;
}

void link_driver_list_add_all(LINK_DRIVER_LIST* to, const LINK_DRIVER_LIST* from)
{
  if (to && from)
    to->bits |= from->bits;
}

void link_driver_list_remove_all(LINK_DRIVER_LIST* from, const LINK_DRIVER_LIST* what)
{
  if (from && what)
    from->bits &= ~what->bits;
}

// Walks a copy of the bits taken before the first callback, from id 0 upward. Returns 0 as soon as
// a callback returns nonzero, and 1 otherwise.
int link_driver_list_for_each(const LINK_DRIVER_LIST* list, int (*callback)(int id, void* context),
                              void* context)
{
  if (!list || !callback)
    return 1;
  uint32_t bits = list->bits;
  for (int id = 0; id < 32; id++) {
    if ((bits & bit(id)) && callback(id, context) != 0)
      return 0;
  }
  return 1;
}
