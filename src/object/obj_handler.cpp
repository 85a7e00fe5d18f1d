/*
 * Keeps, per map, a list of its objects and, per collision cell, a list of objects and an int
 * mark; beside them it keeps a list of networked objects, a server-side list of new networked
 * objects with a cursor, and an ID pool. Creation finds the class, checks its flags and the map,
 * builds and places the object, lists it, binds its ID and then calls init. Every deletion passes
 * through remove_object, which unlinks the object from the map list, the networked list, its cells
 * and the new list and releases its ID before the delete. The tick walks a snapshot of each map
 * and deletes objects only in a later pass.
 */
#include "object/obj_handler.h"

#include <new>

#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "object/class_handler.h"
#include "object/game_object_intern.h"
#include "object/object_class.h"
#include "tiles/briskel.h"

namespace {

// One byte of the class ID; shifts 24, 16, 8 and 0 print its four bytes as characters, high byte
// first, in log lines.
char code_char(uint32_t code, int shift)
{
  return char((code >> shift) & 0xFF);
}

}  // namespace

OBJ_HANDLER::OBJ_HANDLER(bool is_server_handler, const std::string& handler_name)
    : server_flag(is_server_handler ? 1 : 0), name(handler_name)
{
}

OBJ_HANDLER::~OBJ_HANDLER()
{
  // Deletes every object still listed on a map and resets the ID pool, as clear does.
  clear();
}

BRISKEL* OBJ_HANDLER::get_tiles() const
{
  return level ? level->get_tile_engine() : nullptr;
}

BRS_MAP* OBJ_HANDLER::get_collision_layer(int32_t map) const
{
  BRISKEL* tiles = get_tiles();
  if (!tiles || map < 0 || map >= tiles->get_map_count())
    return nullptr;
  return tiles->get_map(map, 0);
}

bool OBJ_HANDLER::add_map(int32_t cells_x, int32_t cells_y)
{
  // A layer has at most 2040 fields a side, so at most 256 cells a side.
  if (cells_x < 0 || cells_y < 0 || cells_x > 65536 / (cells_y ? cells_y : 1)) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] add_map(): invalid cell grid: %d x %d", get_name(), cells_x,
                     cells_y);
    return false;
  }
  std::unique_ptr<MAP_SLOT> slot(new (std::nothrow) MAP_SLOT);
  if (!slot)
    return false;
  slot->cell_count = cells_x * cells_y;
  slot->cells.reset(new (std::nothrow) LIST<GAME_OBJECT>[size_t(slot->cell_count)]);
  slot->marks.reset(new (std::nothrow) int32_t[size_t(slot->cell_count)]);
  // On a failed allocation the unique_ptrs free what was made, and maps is left unchanged.
  if (!slot->cells || !slot->marks)
    return false;
  // Every cell mark starts at -1.
  for (int32_t i = 0; i < slot->cell_count; ++i)
    slot->marks[size_t(i)] = -1;
  maps.push_back(std::move(slot));
  return true;
}

void OBJ_HANDLER::delete_map_objects(int32_t map)
{
  if (!has_map(map))
    return;
  LIST<GAME_OBJECT>& list = maps[size_t(map)]->objects;
  // delete_object unlinks the node, so each pass takes the new first node and the loop ends once
  // the list is empty.
  while (LIST_NODE<GAME_OBJECT>* n = list.first())
    delete_object(n->get_data());
}

void OBJ_HANDLER::remove_map(int32_t index)
{
  if (!has_map(index)) {
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] invalid map index: %d", get_name(), index);
    return;
  }
  delete_map_objects(index);
  // The objects of the maps that follow move down one number. Their cell
  // entries name their map too: they leave their cells under the old number
  // and come back under the new one.
  std::vector<GAME_OBJECT*> moved, in_cells;
  for (size_t m = size_t(index) + 1; m < maps.size(); ++m) {
    for (LIST_NODE<GAME_OBJECT>* n = maps[m]->objects.first(); n; n = n->next) {
      GAME_OBJECT* o = n->get_data();
      moved.push_back(o);
      // Only objects that were in cells re-enter them after renumbering; the others stay out.
      if (o->get_cells().get_count() > 0)
        in_cells.push_back(o);
      o->leave_cells();
    }
  }
  maps.erase(maps.begin() + index);
  for (GAME_OBJECT* o : moved) {
    o->set_map(o->get_map() - 1);
    // remove_listings finds the list to unlink from through listed_map, so it must follow the new
    // index.
    o->listed_map -= 1;
  }
  for (GAME_OBJECT* o : in_cells)
    o->update_cells();
}

void OBJ_HANDLER::clear()
{
  // Each object is unlinked and deleted before the slots that hold its lists are freed.
  for (size_t m = 0; m < maps.size(); ++m)
    delete_map_objects(int32_t(m));
  maps.clear();
  ids.clear();
  networked.clear();
  new_objects.clear();
  new_cursor = nullptr;
}

GAME_OBJECT* OBJ_HANDLER::create_object(uint32_t class_id, int32_t role, int32_t x, int32_t y, int32_t map,
                                        int32_t id)
{
  char c0 = code_char(class_id, 24), c1 = code_char(class_id, 16), c2 = code_char(class_id, 8),
       c3 = code_char(class_id, 0);
  OBJECT_CLASS* cls = class_handler ? class_handler->find_class(class_id) : nullptr;
  if (!cls) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] can't find object class for %c%c%c%c", get_name(), c0, c1, c2,
                     c3);
    return nullptr;
  }
  if (cls->get_flags() & OBJF_NO_CREATE) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] not allowed to create object of class %c%c%c%c", get_name(),
                     c0, c1, c2, c3);
    return nullptr;
  }
  // Map -1 is accepted: the object exists but is in no map list.
  if (map != -1 && !has_map(map)) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] create_object(): invalid map index: %d", get_name(), map);
    return nullptr;
  }
  GAME_OBJECT_INTERN* object = new (std::nothrow) GAME_OBJECT_INTERN(cls, this);
  if (!object) {
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] unable to create new GAMEOBJECT", get_name());
    return nullptr;
  }
  // A failed object was never listed, so a plain delete is enough.
  if (!object->is_valid()) {
    delete object;
    system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] GAMEOBJECT reported error", get_name());
    return nullptr;
  }
  object->set_map(map);
  object->set_x(float(x));
  object->set_y(float(y));
  object->get_state().ix = x;
  object->get_state().iy = y;
  object->set_role(role);
  // add_object draws a fresh ID for a networked class; assign_id below releases it again before
  // taking the requested one.
  if (map != -1)
    add_object(object, false);
  if (cls->get_flags() & OBJF_NETWORKED) {
    if (!assign_id(object, id)) {
      // destroy skips delete_object's debug line but still unlinks everything before the delete.
      destroy(object);
      return nullptr;
    }
    // Only a server queues new networked objects for announcement.
    if (server_flag)
      new_objects.append(object);
  }
  if (server_flag)
    object->init_last_update();
  // init runs last, once the object has its map, position, role, listing and ID.
  object->init();
  if (o_debug)
    system_log("OBJ_HANDLER[%s] created object[%c%c%c%c] - ID[%d] - ROLE[%s]", get_name(), c0, c1, c2, c3,
               object->get_id(), role == PROX ? "PROX" : "AUTH");
  return object;
}

void OBJ_HANDLER::delete_object(GAME_OBJECT* object)
{
  if (!object)
    return;
  if (o_debug) {
    uint32_t id = object->get_class() ? object->get_class()->get_id() : 0;
    system_log("OBJ_HANDLER[%s] object deleted[%d] - ROLE[%s] - CLASS[%c%c%c%c]", get_name(), object->get_id(),
               object->get_role() == PROX ? "PROX" : "AUTH", code_char(id, 24), code_char(id, 16), code_char(id, 8),
               code_char(id, 0));
  }
  destroy(object);
}

void OBJ_HANDLER::destroy(GAME_OBJECT* object)
{
  // keep false also drops the new-list entry and the ID binding, so nothing keeps a pointer to the
  // deleted object.
  remove_object(object, false);
  delete object;
}

bool OBJ_HANDLER::add_object(GAME_OBJECT* object, bool keep)
{
  int32_t map = object->get_map();
  if (!has_map(map)) {
    if (map != -1)
      system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] add_object(): invalid map index: %d", get_name(), map);
    return false;
  }
  // Prepending keeps each map newest first; the point lookup walks from the back, so the oldest
  // match wins.
  object->map_node = maps[size_t(map)]->objects.prepend(object);
  object->listed_map = map;
  if (object->get_flags() & OBJF_NETWORKED)
    object->networked_node = networked.append(object);
  if (!keep) {
    // A non-networked object ends with ID -1; a networked one gets a fresh ID in place of any it
    // held.
    assign_id(object, -1);
    object->set_handler(this);
    if (object->get_flags() & (OBJF_HITTABLE | OBJF_IN_CELLS))
      object->update_cells();
  }
  return true;
}

void OBJ_HANDLER::remove_listings(GAME_OBJECT* object)
{
  // The node is unlinked from the list named by listed_map, the one it was prepended to, not from
  // the map get_map now names.
  if (object->map_node && has_map(object->listed_map))
    maps[size_t(object->listed_map)]->objects.remove(object->map_node);
  object->map_node = nullptr;
  object->listed_map = -1;
  if (object->networked_node)
    networked.remove(object->networked_node);
  object->networked_node = nullptr;
}

void OBJ_HANDLER::remove_object(GAME_OBJECT* object, bool keep)
{
  remove_listings(object);
  object->leave_cells();
  object->set_map(-1);
  if (keep)
    return;
  // An object that leaves the handler (deleted, or held by the editor's
  // clipboard, which may delete it later) must not stay on the list the
  // server announces from.
  if (LIST_NODE<GAME_OBJECT>* n = new_objects.find(object)) {
    // The cursor moves past the node before it is freed, so next_new_object never follows a dead
    // node.
    if (new_cursor == n)
      new_cursor = n->next;
    new_objects.remove(n);
  }
  object->set_handler(nullptr);
  // The binding is dropped only while it still names this object; assign_id may have handed the ID
  // to another.
  if (object->get_id() >= 0 && ids.get(object->get_id()) == object)
    ids.remove(object->get_id());
  object->set_id(-1);
}

bool OBJ_HANDLER::change_map(GAME_OBJECT* object, int32_t map)
{
  if (!has_map(map)) {
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] change_map(): invalid map index: %d", get_name(), map);
    return false;
  }
  // With keep true the handler, the ID and any new-list entry stay; add_object with keep true
  // doesn't touch cells.
  remove_object(object, true);
  object->set_map(map);
  return add_object(object, true);
}

bool OBJ_HANDLER::assign_id(GAME_OBJECT* object, int32_t id)
{
  int32_t held = object->get_id();
  // The current ID is released first, and only if it is still bound to this object.
  if (held >= 0 && ids.get(held) == object)
    ids.remove(held);
  object->set_id(-1);
  if (id < 0) {
    if (!(object->get_flags() & OBJF_NETWORKED))
      return true;
    // A negative answer means the pool is full.
    id = ids.reserve();
    if (id < 0) {
      system_log_level(LOG_LEVEL_ERROR, "OBJ_HANDLER[%s] assign_id: no free object id left", get_name());
      return false;
    }
  } else {
    if (id >= TKXID::MAX_IDS) {
      system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] assign_id: invalid id: %d", get_name(), id);
      return false;
    }
    // On a duplicate, the earlier holder is stripped of its ID and the set below rebinds the ID to
    // this object.
    if (ids.in_use(id)) {
      system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s]:assign_id: id already in use: %d", get_name(), id);
      // The object that held it keeps a number no longer its own.
      if (GAME_OBJECT* previous = static_cast<GAME_OBJECT*>(ids.get(id)))
        previous->set_id(-1);
    }
    ids.reserve_id(id);
  }
  ids.set(id, object);
  object->set_id(id);
  return true;
}

GAME_OBJECT* OBJ_HANDLER::get_object_by_id(int32_t id) const
{
  return static_cast<GAME_OBJECT*>(ids.get(id));
}

LIST_NODE<GAME_OBJECT>* OBJ_HANDLER::first_object_node(int32_t map)
{
  return has_map(map) ? maps[size_t(map)]->objects.first() : nullptr;
}

GAME_OBJECT* OBJ_HANDLER::get_object(int32_t x, int32_t y, int32_t map)
{
  if (!has_map(map)) {
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] get_object(): invalid map index: %d", get_name(), map);
    return nullptr;
  }
  // Walks from the back, oldest first; the comparisons are strict, so a point on an edge misses.
  for (LIST_NODE<GAME_OBJECT>* n = maps[size_t(map)]->objects.last(); n; n = n->prev) {
    GAME_OBJECT* o = n->get_data();
    if (o->get_x() < x && x < o->get_right() && o->get_y() < y && y < o->get_bottom())
      return o;
  }
  return nullptr;
}

GAME_OBJECT* OBJ_HANDLER::get_object(int32_t index, int32_t map)
{
  if (!has_map(map)) {
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] get_object(): invalid map index: %d", get_name(), map);
    return nullptr;
  }
  // An index past the end gives a null node, and so null.
  LIST_NODE<GAME_OBJECT>* n = maps[size_t(map)]->objects.get_nth(index);
  return n ? n->get_data() : nullptr;
}

int32_t OBJ_HANDLER::get_object_count(int32_t map)
{
  if (!has_map(map)) {
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] get_object_count(): invalid map index: %d", get_name(), map);
    return 0;
  }
  return maps[size_t(map)]->objects.get_count();
}

OBJ_HANDLER::MAP_SLOT& OBJ_HANDLER::cell_map(const char* what, int32_t map, int32_t cell)
{
  // A map or cell out of range is fatal here rather than just logged.
  if (!has_map(map))
    fatal_error("OBJ_HANDLER[%s]:%s(): tried to access invalid map: %d", get_name(), what, map);
  MAP_SLOT& slot = *maps[size_t(map)];
  if (cell < 0 || cell >= slot.cell_count)
    fatal_error("OBJ_HANDLER[%s]:%s(): tried to access invalid cell: %d/%d", get_name(), what, map, cell);
  return slot;
}

void OBJ_HANDLER::cell_add_object(GAME_OBJECT* object, int32_t map, int32_t cell)
{
  LIST<GAME_OBJECT>& list = cell_map("cell_add_object", map, cell).cells[size_t(cell)];
  if (o_debug && list.find(object))
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s]:cell_add_object(): object [%d] already in cell [%d/%d]",
                     get_name(), object->get_id(), map, cell);
  list.append(object);
}

void OBJ_HANDLER::cell_remove_object(GAME_OBJECT* object, int32_t map, int32_t cell)
{
  LIST<GAME_OBJECT>& list = cell_map("cell_remove_object", map, cell).cells[size_t(cell)];
  LIST_NODE<GAME_OBJECT>* n = list.find(object);
  if (!n && o_debug)
    system_log_level(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s]:cell_remove_object(): object [%d] not in cell [%d/%d]",
                     get_name(), object->get_id(), map, cell);
  list.remove(n);
}

void OBJ_HANDLER::cell_set_objmark(int32_t map, int32_t cell, int32_t value)
{
  cell_map("cell_set_objmark", map, cell).marks[size_t(cell)] = value;
}

int32_t OBJ_HANDLER::cell_get_objmark(int32_t map, int32_t cell)
{
  return cell_map("cell_get_objmark", map, cell).marks[size_t(cell)];
}

LIST<GAME_OBJECT>* OBJ_HANDLER::cell_get_objects(int32_t map, int32_t cell)
{
  return &cell_map("cell_get_objects", map, cell).cells[size_t(cell)];
}

void OBJ_HANDLER::update()
{
  // While paused nothing animates, thinks, moves or is deleted.
  if (paused)
    return;
  for (size_t m = 0; m < maps.size(); ++m) {
    // Objects made during the walk go to the front and wait for the next
    // tick; none is deleted before the removal pass below.
    walk.clear();
    // The snapshot is taken before any object runs, so objects prepended during the walk wait for
    // the next tick.
    for (LIST_NODE<GAME_OBJECT>* n = maps[m]->objects.first(); n; n = n->next)
      walk.push_back(n->get_data());
    for (GAME_OBJECT* o : walk) {
      o->animate();
      o->think();
      o->move();
    }
  }
  for (size_t m = 0; m < maps.size(); ++m) {
    LIST_NODE<GAME_OBJECT>* n = maps[m]->objects.first();
    while (n) {
      GAME_OBJECT* o = n->get_data();
      // The next node is saved before a possible delete frees the current one.
      n = n->next;
      // removal_tick is called only for removed objects, and the object is deleted only when it
      // answers true.
      if (o->is_removed() && o->removal_tick())
        delete_object(o);
    }
  }
}

void OBJ_HANDLER::notify_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker)
{
  // Without a server set, for example on a client's handler, the report goes nowhere.
  if (server)
    server->object_destroyed(object, attacker);
}
