#include "object/class_handler.h"
#include "object/static/go_explo.h"
#include "object/static/go_item.h"
#include "object/static/go_particle_explo.h"
#include "object/static/go_position.h"
#include "object/static/go_projectile.h"
#include "object/static/go_ship.h"
#include "object/static/go_ship_drive.h"

// One prototype per behaviour, in the order the registry registers them:
// projectile, ship, ship drive, explosion, particle explosion, map position,
// item.
const std::vector<GO_CREATE_FUNC>& builtin_behaviours()
{
  static const std::vector<GO_CREATE_FUNC> table = {
      GO_PROJECTILE::create, GO_SHIP::create,     GO_SHIP_DRIVE::create, GO_EXPLO::create,
      GO_PARTICLE_EXPLO::create, GO_POSITION::create, GO_ITEM::create,
  };
  return table;
}
