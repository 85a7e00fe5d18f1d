#pragma once
#include <cstdint>

#include "base/list.h"
#include "object/handler_links.h"
#include "object/object_class.h"

struct DATAFILE;
class BRISKEL;
class GAME_OBJECT;
class OBJ_HANDLER;

// The level file's object of game objects, beside the tile engine's.
constexpr const char* LEVEL_OBJECT_OBJECTS = "OBJECTS";
// The class of deathmatch spawn points.
constexpr uint32_t SPAWN_POINT_CLASS = four_cc('P', 'D', 'M', 'S');
// Level names a peer may give: bare, and short enough for the messages.
constexpr int32_t MAX_PEER_LEVEL_NAME = 31;

// One playable level: the tile engine with its maps, tile sets and
// background, the object handler with the level's objects, and the list of
// spawn points. One per session; the editor keeps one for its whole run and is
// the only writer of level files (".vrm", a datafile holding "SETINFO",
// "MAP", "BACKGROUND" and "OBJECTS").
//
// States: made (engine only) -> created (create_level: an empty handler, no
// maps) -> loaded (load_level succeeded). create_level and load_level start
// over from any state. Main thread only.
class LEVEL : public OBJECT_LEVEL {
 public:
  // With its own engine (32-pixel fields, 2 layers per map).
  LEVEL();
  // Around an engine it doesn't own: maps are neither made nor removed here.
  explicit LEVEL(BRISKEL* engine);
  ~LEVEL() override;
  LEVEL(const LEVEL&) = delete;
  LEVEL& operator=(const LEVEL&) = delete;

  // Empties the level and makes a new object handler ("SRV"). False with a
  // log line when the engine isn't there or didn't start.
  bool create_level();
  // The handler and its objects go; an owned engine loses its maps and tile
  // sets. The spawn list stays as it was.
  void destroy_level();
  // One tick: tile animation, then the objects (the editor's loop; the
  // session runs the two apart).
  void update();

  // Appends a map of w x h fields (an owned engine) and gives the handler its
  // collision cells. False before create_level or when the map can't be made.
  bool create_map(int32_t w, int32_t h);
  void delete_map(int32_t index);

  // Writes the level file, replacing the four level objects of an existing
  // file and keeping whatever else it holds.
  bool save_level(const char* name);
  // Reads a level file. A name that names a file is opened as it is (a path
  // typed in the editor), any other is looked for in "<data>/maps/". With
  // data_dir_only (a name a peer gave) only "<data>/maps/<name>" is tried,
  // and only for a bare name of at most MAX_PEER_LEVEL_NAME characters that
  // doesn't start with '.'. A name that is refused or a file that can't be
  // read changes nothing; otherwise the name is kept, whether the load
  // worked or not.
  bool load_level(const char* name, bool data_dir_only = false);
  // Reads the level from a loaded level datafile (not taken over), as
  // load_level does once the file is read.
  bool load_datafile(DATAFILE* dat, const char* name);
  // The spawn points: every live object of the spawn class, map by map in
  // the handler's list order.
  void collect_spawn_points();

  BRISKEL* get_tileengine() const { return engine; }
  BRISKEL* get_tile_engine() override { return engine; }
  OBJ_HANDLER* get_obj_handler() const { return handler; }
  LIST<GAME_OBJECT>* get_spawn_points() { return &spawn_points; }
  // The name last given to load_level (at most 255 characters kept).
  const char* get_map_name() const { return map_name; }
  bool is_loaded() const { return loaded != 0; }
  bool is_created() const { return created != 0; }

 private:
  // The file load_level opens for name, into path (256 bytes); false with a
  // log line when there is none it may open.
  bool resolve_path(const char* name, bool data_dir_only, char* path) const;

  BRISKEL* engine = nullptr;
  uint8_t owns_engine = 0;
  LIST<GAME_OBJECT> spawn_points;  // not owned
  OBJ_HANDLER* handler = nullptr;
  uint8_t loaded = 0;
  char map_name[256] = {};
  uint8_t created = 0;
};
