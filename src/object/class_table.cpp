#include "object/class_handler.h"

// One prototype per behaviour, in the order the registry registers them:
// projectile, ship, ship drive, explosion, particle explosion, map position,
// item.
const std::vector<GO_CREATE_FUNC>& builtin_behaviours()
{
  static const std::vector<GO_CREATE_FUNC> table = {};
  return table;
}
