/*
 * Builds the world the fuzz targets run on: a process-wide object system, a list of class IDs and
 * one 64 by 64 level, then, for each input, a server and a client OBJ_HANDLER on that level.
 * fuzz_start_object_system must run first, because make_handler reads level and class_ids. Each
 * handler gets one map per tile-engine map and one object per class. FUZZ_OBJECTS owns both
 * handlers and deletes them. object_of turns any input ID into a class by taking it modulo the
 * class count, then returns the first object of that class on list 0 that isn't removed.
 */
#include "fuzz_world.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/level.h"
#include "mkdata/object_system.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "platform/allegro_start.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

namespace {

MKDATA_OBJECT_SYSTEM* object_system = nullptr;
LEVEL* level = nullptr;
// Each registered class's ID, in class-handler order, filled once at start-up and read by every
// handler built later.
std::vector<uint32_t> class_ids;

class FUZZ_CLIENT : public OBJECT_CLIENT {
 public:
  // The client link's only player is flagged local, and it is what get_local_player hands back.
  FUZZ_CLIENT() { player.local = 1; }
  PLAYER_INFO* get_local_player() override { return &player; }
  PLAYER_INFO player;
};

class FUZZ_SERVER : public OBJECT_SERVER {
 public:
  // Destruction notices from the server handler are dropped.
  void object_destroyed(GAME_OBJECT*, GAME_OBJECT*) override {}
};

FUZZ_CLIENT client_link;
FUZZ_SERVER server_link;

[[noreturn]] void give_up(const char* why)
{
  std::fprintf(stderr, "fuzz: %s\n", why);
  // Aborts rather than returning, so the run stops at once with a failing status.
  std::abort();
}

OBJ_HANDLER* make_handler(bool server)
{
  // The side sets both the link and the object role: the server handler gets server_link and AUTH
  // objects, the client handler client_link and PROX ones, spaced 40 apart from x 200, so class 2
  // sits at (280, 300).
  OBJ_HANDLER* h = new OBJ_HANDLER(server, server ? "SRV" : "CLI");
  h->set_level(level);
  if (server)
    h->set_server(&server_link);
  else
    h->set_client(&client_link);
  BRISKEL* tiles = level->get_tileengine();
  // One handler map per tile-engine map, sized from that map's layer 0 cells.
  for (int m = 0; m < tiles->get_map_count(); m++) {
    BRS_MAP* layer = tiles->get_map(m, 0);
    h->add_map(layer->get_cells_x(), layer->get_cells_y());
  }
  // Class i gets ID i where the class is networked.
  for (size_t i = 0; i < class_ids.size(); i++)
    h->create_object(class_ids[i], server ? AUTH : PROX, 200 + 40 * int(i), 300, 0, int(i));
  return h;
}

GAME_OBJECT* object_of(OBJ_HANDLER* h, uint32_t id)
{
  if (class_ids.empty())
    return nullptr;
  // Any 32-bit ID reaches a class: with 5 classes, ID 12 picks class_ids[2].
  const uint32_t cls = class_ids[id % class_ids.size()];
  // Removed objects are skipped, so once an input removes a class's object this returns null for
  // that class.
  for (LIST_NODE<GAME_OBJECT>* n = h->first_object_node(0); n; n = n->next)
    if (n->get_data()->get_class()->get_id() == cls && !n->get_data()->is_removed())
      return n->get_data();
  return nullptr;
}

}  // namespace

void fuzz_start_object_system()
{
  const char* data = std::getenv("VRN2_FUZZ_DATA");
  if (!data || !*data)
    give_up("VRN2_FUZZ_DATA names no data set (ctest sets it; by hand: build/fuzz/fuzz-seeds/data)");
  if (platform_start_allegro(true) != 0)
    give_up("unable to start Allegro");
  set_color_depth(32);
  // Lives as long as the process.
  object_system = new MKDATA_OBJECT_SYSTEM(data);
  if (!class_handler || class_handler->get_class_count() == 0)
    give_up("no object classes: is VRN2_FUZZ_DATA a whole data set?");
  for (int32_t i = 0; i < class_handler->get_class_count(); i++)
    class_ids.push_back(class_handler->get_class(i)->get_id());
  level = new LEVEL;
  // The shared level has a single 64 by 64 map, which make_handler copies into each handler.
  if (!level->create_level() || !level->create_map(64, 64))
    give_up("unable to make the level");
}

void fuzz_check_spawn_points(LEVEL& level)
{
  for (LIST_NODE<GAME_OBJECT>* n = level.get_spawn_points()->first(); n; n = n->next) {
    GAME_OBJECT* spawn = n->get_data();
    // A negative ID, or an ID the handler resolves to a different object, means the spawn list
    // holds an object the handler doesn't own.
    if (spawn->get_id() < 0 || level.get_obj_handler()->get_object_by_id(spawn->get_id()) != spawn)
      give_up("the spawn list names an object the handler doesn't hold");
  }
}

// Members are initialised in declaration order, so the server handler is built first; the
// destructor deletes the client first.
FUZZ_OBJECTS::FUZZ_OBJECTS() : server_handler(make_handler(true)), client_handler(make_handler(false)) {}

FUZZ_OBJECTS::~FUZZ_OBJECTS()
{
  delete client_handler;
  delete server_handler;
}

GAME_OBJECT* FUZZ_OBJECTS::server_object(uint32_t id) { return object_of(server_handler, id); }
GAME_OBJECT* FUZZ_OBJECTS::client_object(uint32_t id) { return object_of(client_handler, id); }

void FUZZ_OBJECTS::tick()
{
  server_handler->update();
  client_handler->update();
}
