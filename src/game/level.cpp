/*
 * Holds one level: a tile engine, owned or borrowed, and an OBJ_HANDLER with the level's objects.
 * create_level empties everything and builds a fresh handler tied to this level. load_level
 * resolves a name to a file, reads the datafile, and feeds its maps to the engine and its OBJECTS
 * block to the handler. save_level rewrites an existing datafile with the engine's and the
 * handler's data. The spawn list holds pointers into the handler's objects, so it is gathered anew
 * after a load or a map removal.
 */
#include "game/level.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "dfedit/dfedit.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"
#include "tiles/tile_codes.h"

namespace {

// The objects save_level strips before writing fresh ones.
const char* const LEVEL_OBJECTS[] = {TILE_OBJECT_SETINFO, TILE_OBJECT_MAP, TILE_OBJECT_BACKGROUND,
                                     LEVEL_OBJECT_OBJECTS};

bool named(const DATAFILE* object, const char* name)
{
  return std::strcmp(get_datafile_property(object, DAT_NAME), name) == 0;
}

// Takes the level's own objects out of a level datafile opened for saving,
// so that the new ones replace them instead of standing beside them.
void remove_level_objects(DATAFILE* dat)
{
  // Compacts the array in place and keeps its order: [SETINFO, X, MAP, END] becomes [X, END], with
  // kept = 1.
  int kept = 0;
  for (int i = 0; dat[i].type != DAT_END; i++) {
    bool ours = false;
    for (const char* name : LEVEL_OBJECTS) ours = ours || named(&dat[i], name);
    if (ours)
      _unload_datafile_object(&dat[i]);
    else
      dat[kept++] = dat[i];
  }
  // The terminator moves down to the new end.
  dat[kept] = DATAFILE{nullptr, DAT_END, 0, nullptr};
}

const DATAFILE* find_objects_block(const DATAFILE* dat)
{
  // Only the first object named OBJECTS counts; if it isn't binary, no later one is tried.
  for (int i = 0; dat[i].type != DAT_END; i++)
    if (named(&dat[i], LEVEL_OBJECT_OBJECTS))
      return dat[i].type == int(TILE_TYPE_BIN) ? &dat[i] : nullptr;
  return nullptr;
}

bool is_regular_file(const char* path)
{
  struct stat st;
  // A directory or a missing path gives false, so such a name falls through to the maps folder.
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

LEVEL::LEVEL() : engine(new (std::nothrow) BRISKEL(32, 2, 0)), owns_engine(1)
{
  // With a null engine every later create_level fails.
  if (!engine)
    system_log_level(LOG_LEVEL_ERROR, "LEVEL::create_level(): unable to create tileengine");
}

LEVEL::LEVEL(BRISKEL* tile_engine) : engine(tile_engine), owns_engine(0) {}

LEVEL::~LEVEL()
{
  destroy_level();
  if (owns_engine)
    delete engine;
  spawn_points.clear();
}

bool LEVEL::create_level()
{
  if (!engine || !engine->is_initialized()) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL: create_level(): unable to create - BRISKEL has failed to initialize");
    return false;
  }
  destroy_level();
  handler = new (std::nothrow) OBJ_HANDLER(true, "SRV");
  if (!handler) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL::create_level(): unable to create object handler");
    return false;
  }
  // The handler gets this level as its OBJECT_LEVEL, through which get_tile_engine reaches the
  // engine.
  handler->set_level(this);
  created = 1;
  return true;
}

void LEVEL::destroy_level()
{
  // The spawn points are objects of the handler: they go with it.
  spawn_points.clear();
  delete handler;
  handler = nullptr;
  // A borrowed engine keeps its maps and tile sets.
  if (owns_engine && engine) {
    engine->clear();
    if (BRS_TILEMAN* tileman = engine->get_tileman()) {
      tileman->clear_sets();
      tileman->generate_tilearray();
    }
  }
  created = 0;
}

void LEVEL::update()
{
  if (engine)
    engine->animate();
  if (handler)
    handler->update();
}

bool LEVEL::create_map(int32_t w, int32_t h)
{
  if (!created)
    return false;
  // A borrowed engine makes no map: its last existing map is the one that gets the handler's
  // cells.
  if (owns_engine && !engine->create_maps(w, h))
    return false;
  BRS_MAP* layer = engine->get_map(engine->get_map_count() - 1, 0);
  if (!layer)
    fatal_error("LEVEL::create_map(): unable to retrieve new map");
  return handler->add_map(layer->get_cells_x(), layer->get_cells_y());
}

void LEVEL::delete_map(int32_t index)
{
  if (!created)
    return;
  // The engine's map goes first: the handler moves the objects of the later
  // maps into the cells of the maps that then hold their numbers.
  if (owns_engine)
    engine->remove_map(index);
  handler->remove_map(index);
  // The handler dropped that map's objects, so the spawn pointers are gathered anew.
  collect_spawn_points();
}

bool LEVEL::save_level(const char* name)
{
  if (!created) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL:save_level: no level to save");
    return false;
  }
  DATAFILE* dat = dfedit_load_datafile(name, 0, nullptr);
  // A file that can't be opened fails the save before anything is written.
  if (!dat) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL:save_level: unable to open file: %s", name);
    return false;
  }
  remove_level_objects(dat);

  uint8_t err = 0;
  // save_maps may return a different array, so dat is reassigned; err is its failure flag.
  dat = engine->save_maps(dat, &err);
  if (!err) {
    const std::vector<uint8_t> block = handler->save();
    if (block.empty()) {
      err = 1;
    } else {
      // The block is copied into memory allocated for the datafile, because the vector is freed
      // when this scope ends.
      void* data = dfedit_alloc(block.size());
      std::memcpy(data, block.data(), block.size());
      dat = dfedit_insert_object(dat, nullptr, LEVEL_OBJECT_OBJECTS, int(TILE_TYPE_BIN), data, long(block.size()));
    }
  }
  if (!err && dfedit_save_datafile(dat, name, -1, 2, 0, 0, 0, nullptr) != -1)
    err = 1;
  // The array is freed on every path once the file is loaded, together with whatever was inserted
  // into it.
  unload_datafile(dat);
  return !err;
}

bool LEVEL::resolve_path(const char* name, bool data_dir_only, char* path) const
{
  if (!name)
    return false;
  if (data_dir_only) {
    // A peer's name: it must stay a file of the maps folder. '#' would make
    // the datafile loader open an object inside another file.
    if (std::strlen(name) > size_t(MAX_PEER_LEVEL_NAME) || !is_bare_name(name) || name[0] == '.' ||
        std::strchr(name, '#')) {
      system_log_level(LOG_LEVEL_ERROR, "LEVEL:load_level: refused level name: not a bare name of at most %d characters",
                       MAX_PEER_LEVEL_NAME);
      return false;
    }
  } else if (std::strlen(name) > 255) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL:load_level: unable to open '%s'", name);
    return false;
  } else if (is_regular_file(name)) {
    std::strcpy(path, name);
    return true;
  }
  // For a peer's name this is the only place tried.
  if (!data_path(path, 256, "maps", name)) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL:load_level: unable to open '%s'", name);
    return false;
  }
  return true;
}

bool LEVEL::load_level(const char* name, bool data_dir_only)
{
  char path[256];
  if (!resolve_path(name, data_dir_only, path))
    return false;
  system_log("LEVEL:load_level: opening file <%s>...", path);
  DATAFILE* dat = dfedit_read_datafile(path);
  if (!dat) {
    system_log_level(LOG_LEVEL_ERROR, "LEVEL:load_level: unable to open '%s'", path);
    return false;
  }
  // The datafile is freed whether or not the load worked.
  const bool ok = load_datafile(dat, name);
  unload_datafile(dat);
  return ok;
}

bool LEVEL::load_datafile(DATAFILE* dat, const char* name)
{
  system_log("LEVEL:load_level: initializing data...");
  bool ok = create_level();
  if (ok) {
    system_log("LEVEL:load_level: load map data...");
    // Each step runs only if the one before it succeeded.
    ok = engine->load_maps(dat);
  }
  if (ok) {
    system_log("LEVEL:load_level: load object data...");
    const DATAFILE* objects = find_objects_block(dat);
    // The size must fit int32_t for the cast below; a negative or larger size counts as a missing
    // block.
    if (!objects || objects->size < 0 || objects->size > 0x7FFFFFFF) {
      system_log_level(LOG_LEVEL_ERROR, "LEVEL:load_level: unable to find 'OBJECTS' in file");
      ok = false;
    } else {
      ok = handler->load(static_cast<const uint8_t*>(objects->dat), int32_t(objects->size));
    }
  }
  system_log("LEVEL:load_level: closing file <%s>...", name ? name : "");
  // This runs even after a failure, so the list matches whatever objects the handler holds.
  collect_spawn_points();
  loaded = ok;
  // Cut to 255 characters and stored whether or not the load worked.
  std::snprintf(map_name, sizeof map_name, "%s", name ? name : "");
  return ok;
}

void LEVEL::collect_spawn_points()
{
  spawn_points.clear();
  if (!handler || !engine)
    return;
  // Maps are walked in engine order and each map's objects in list order, which sets the order of
  // the spawn list.
  for (int32_t m = 0; m < engine->get_map_count(); m++) {
    for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(m); n; n = n->next) {
      GAME_OBJECT* o = n->get_data();
      // One on its way out would be deleted under a later spawn.
      if (o->get_class()->get_id() == SPAWN_POINT_CLASS && !o->is_removed())
        spawn_points.append(o);
    }
  }
}
