#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/list.h"
#include "object/handler_links.h"
#include "object/tkxid.h"

class BRISKEL;
class BRS_MAP;
class GAME_OBJECT;

// The size of a buffer that make_replication fills: the 13-byte header and
// at most 503 bytes of spawn record and spawn part.
constexpr int32_t REPLICATION_BUFFER_SIZE = 516;
// The header of a replication record: type, class ID, creator ID, object ID.
constexpr int32_t REPLICATION_HEADER_SIZE = 13;
// The message type a replication record starts with.
constexpr uint8_t MSG_TYPE_REPLICATION = 24;

// Owns and runs the game objects of one level. A level's handler (server
// flag set, name "SRV"; the editor's level has one too) holds the
// authoritative objects; each client has its own ("CLI") holding copies of
// the server's. Per map of the level it keeps the list of the map's objects
// (newest first), and per 256-pixel collision cell of the map's tile layer 0
// the objects registered there; it hands out network IDs, creates objects by
// class ID, runs them once per tick, deletes them when their removal is due,
// draws them, and saves and loads the "OBJECTS" block of level files.
//
// Maps are numbered 0 .. get_map_count() - 1, in step with the tile engine's
// maps. Main thread only.
class OBJ_HANDLER {
 public:
  OBJ_HANDLER(bool server, const std::string& name);
  ~OBJ_HANDLER();
  OBJ_HANDLER(const OBJ_HANDLER&) = delete;
  OBJ_HANDLER& operator=(const OBJ_HANDLER&) = delete;

  // Set by their owners after construction; null until then.
  void set_server(OBJECT_SERVER* s) { server = s; }
  void set_client(OBJECT_CLIENT* c) { client = c; }
  void set_level(OBJECT_LEVEL* l) { level = l; }
  OBJECT_SERVER* get_server() const { return server; }
  OBJECT_CLIENT* get_client() const { return client; }
  OBJECT_LEVEL* get_level() const { return level; }
  // The level's tile engine; null without one.
  BRISKEL* get_tiles() const;
  const char* get_name() const { return name.c_str(); }
  bool is_server() const { return server_flag != 0; }
  // The tick does nothing from now on (the editor).
  void pause() { paused = 1; }
  bool is_paused() const { return paused != 0; }

  // --- maps ---
  // A map whose tile layer 0 has cells_x x cells_y collision cells.
  bool add_map(int32_t cells_x, int32_t cells_y);
  // Deletes the map's objects and the map; the objects of the maps after it
  // move down one number (and re-enter their cells there, so the tile
  // engine must have dropped its map first).
  void remove_map(int32_t index);
  void delete_map_objects(int32_t map);
  // Every object and map goes; the ID pool starts afresh.
  void clear();
  int32_t get_map_count() const { return int32_t(maps.size()); }

  // --- objects ---
  // A new object of the class at (x, y) on map (-1: in no list until it gets
  // one), with a network ID for networked classes (id -1 draws a fresh one,
  // 0 or more takes that one), initialised. Null with an error line when the
  // class is unknown or refuses creation, the object can't be made, the map
  // doesn't exist or no ID is left.
  GAME_OBJECT* create_object(uint32_t class_id, int32_t role, int32_t x, int32_t y, int32_t map, int32_t id);
  // Takes the object out of every list and cell, frees its ID, deletes it.
  void delete_object(GAME_OBJECT* object);
  // Lists the object on its map (front). Unless keep, it also gets an ID,
  // this handler, and (flags 0x2, 0x4) its cells. False, and nothing done,
  // for an object whose map isn't one of ours (-1 included).
  bool add_object(GAME_OBJECT* object, bool keep);
  // Takes the object out of its lists and cells, map -1. Unless keep, it
  // also loses its handler and ID and leaves the list of new objects, so
  // the caller may delete it.
  void remove_object(GAME_OBJECT* object, bool keep);
  // Moves the object to another map, keeping its ID and handler; it enters
  // its cells there at its next move. A map that isn't one of ours is
  // refused with a log line and the object stays where it was.
  bool change_map(GAME_OBJECT* object, int32_t map);
  // Gives the object a network ID: a fresh one for id -1 (networked classes
  // only), else that one, taken over from any other holder with a warning.
  // False when the pool is full or the ID is outside 0..65535.
  bool assign_id(GAME_OBJECT* object, int32_t id);

  // --- lookups ---
  GAME_OBJECT* get_object_by_id(int32_t id) const;
  // The map's list from the front (newest first); null for a map that isn't
  // one of ours. Callers follow the nodes.
  LIST_NODE<GAME_OBJECT>* first_object_node(int32_t map);
  // The oldest object whose box holds the point strictly.
  GAME_OBJECT* get_object(int32_t x, int32_t y, int32_t map);
  // The object at that place of the map's list, from the front.
  GAME_OBJECT* get_object(int32_t index, int32_t map);
  int32_t get_object_count(int32_t map);
  LIST_NODE<GAME_OBJECT>* first_networked_node() { return networked.first(); }

  // --- collision cells (a map or cell that isn't one of ours is a fatal
  //     error: cells come from the tile engine's own layer 0) ---
  void cell_add_object(GAME_OBJECT* object, int32_t map, int32_t cell);
  void cell_remove_object(GAME_OBJECT* object, int32_t map, int32_t cell);
  void cell_set_objmark(int32_t map, int32_t cell, int32_t value);
  int32_t cell_get_objmark(int32_t map, int32_t cell);
  LIST<GAME_OBJECT>* cell_get_objects(int32_t map, int32_t cell);
  // Tile layer 0 of a map: where its cells and walls come from.
  BRS_MAP* get_collision_layer(int32_t map) const;

  // --- per tick ---
  // Every object of every map animates, thinks and moves; then the objects
  // whose removal is due are deleted.
  void update();
  // The objects of a map in the screen rectangle x, y, w, h whose top-left
  // corner shows the world point (camera_x, camera_y). draw_all also draws
  // the objects only the editor shows.
  void draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t camera_x, int32_t camera_y, int32_t map,
            bool draw_all);

  // --- server: the networked objects created since the server's tick began ---
  void clear_new_objects();
  bool first_new_object();
  bool next_new_object();
  // Fills buffer (REPLICATION_BUFFER_SIZE bytes) with the replication record
  // of the object, or of the new object under the cursor when object is
  // null; length gets the size of the message to send. Answers the object,
  // or null (nothing to send) for an object whose removal is pending.
  GAME_OBJECT* make_replication(uint8_t* buffer, int32_t* length, GAME_OBJECT* object = nullptr);
  // Client: makes the copy a replication record announces, unless its ID is
  // bound already. False, with a rate-limited line, for a malformed record.
  bool replicate(const uint8_t* record, int32_t len);
  // A behaviour's report of a destroyed object, passed to the server.
  void notify_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker);

  // --- level files ---
  // The "OBJECTS" block: map count, object count, then per object its class
  // ID, state size and state, map by map, each map's list from the front.
  std::vector<uint8_t> save();
  // On a handler without maps: adds one map per stored map (cell counts from
  // the tile engine) and makes the stored objects (a map's list comes back in
  // reverse), under their stored IDs. False, before any map is added, when
  // the counts don't fit the block or the map count isn't the tile engine's;
  // false when an object runs past the end. An object that can't be made or
  // read is dropped with a line; one stored twice under an ID gets a fresh
  // one; one stored while dying starts alive.
  bool load(const uint8_t* block, int32_t size);

  TKXID& get_id_pool() { return ids; }

  // Lent to one object's collision test at a time (the tests don't nest),
  // so the tick's tests allocate nothing once the lists have grown.
  struct COLLISION_SCRATCH {
    std::vector<GAME_OBJECT*> others;
    std::vector<GAME_OBJECT*> met;
  };
  COLLISION_SCRATCH& get_collision_scratch() { return scratch; }

 private:
  struct MAP_SLOT {
    LIST<GAME_OBJECT> objects;
    int32_t cell_count = 0;
    std::unique_ptr<LIST<GAME_OBJECT>[]> cells;
    std::unique_ptr<int32_t[]> marks;
  };

  bool has_map(int32_t map) const { return map >= 0 && map < int32_t(maps.size()); }
  MAP_SLOT& cell_map(const char* what, int32_t map, int32_t cell);
  void remove_listings(GAME_OBJECT* object);
  void destroy(GAME_OBJECT* object);

  std::vector<std::unique_ptr<MAP_SLOT>> maps;
  LIST<GAME_OBJECT> networked;
  LIST<GAME_OBJECT> new_objects;
  LIST_NODE<GAME_OBJECT>* new_cursor = nullptr;
  TKXID ids;
  uint8_t server_flag;
  OBJECT_SERVER* server = nullptr;
  OBJECT_CLIENT* client = nullptr;
  OBJECT_LEVEL* level = nullptr;
  std::string name;
  uint8_t paused = 0;
  // The tick's walk of one map, taken when the walk starts.
  std::vector<GAME_OBJECT*> walk;
  COLLISION_SCRATCH scratch;
};
