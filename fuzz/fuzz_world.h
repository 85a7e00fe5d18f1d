#pragma once
#include <cstdint>

class GAME_OBJECT;
class LEVEL;
class OBJ_HANDLER;

// What the readers under fuzzing run on, started once per process from
// LLVMFuzzerInitialize: Allegro without a display and the object system with
// the real classes over the data set in VRN2_FUZZ_DATA (made by the test
// fuzz_seeds). Aborts when that can't be had: a target without its classes
// would fuzz nothing.
void fuzz_start_object_system();

// A level's spawn list, loaded or not, may name only live objects of its
// handler; aborts otherwise.
void fuzz_check_spawn_points(LEVEL& level);

// One input's objects: a server and a client handler on a level of one open
// map, holding one object of every registered class (the server's
// authoritative, the client's copies). Everything goes with it, whatever the
// input made, so no input leaves anything behind for the next.
class FUZZ_OBJECTS {
 public:
  FUZZ_OBJECTS();
  ~FUZZ_OBJECTS();
  FUZZ_OBJECTS(const FUZZ_OBJECTS&) = delete;
  FUZZ_OBJECTS& operator=(const FUZZ_OBJECTS&) = delete;

  OBJ_HANDLER& server() { return *server_handler; }
  OBJ_HANDLER& client() { return *client_handler; }
  // The object of class index id mod the class count, on that side; every ID
  // an input names reaches some class.
  GAME_OBJECT* server_object(uint32_t id);
  GAME_OBJECT* client_object(uint32_t id);
  // One tick of both handlers, so what an input set off runs too.
  void tick();

 private:
  OBJ_HANDLER* server_handler;
  OBJ_HANDLER* client_handler;
};
