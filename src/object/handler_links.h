#pragma once

class BRISKEL;
class GAME_OBJECT;
struct PLAYER_INFO;

// What an object handler needs of the level, the client and the server that
// own it: each implements its interface and hands it to the handler; tests
// fake them. The handler keeps the pointers and never deletes them.

// The level: its tile engine gives the maps, collision cells and walls.
class OBJECT_LEVEL {
 public:
  virtual ~OBJECT_LEVEL() = default;
  // Null while the level has none.
  virtual BRISKEL* get_tile_engine() = 0;
};

// A client's handler: the client's own player, whose view is where object
// sounds are heard and whose ship is the one the client moves itself.
class OBJECT_CLIENT {
 public:
  virtual ~OBJECT_CLIENT() = default;
  // Null before the client has its slot.
  virtual PLAYER_INFO* get_local_player() = 0;
};

// A server's handler: a behaviour's report that an object (a ship) was
// destroyed, and by what (null for no attacker).
class OBJECT_SERVER {
 public:
  virtual ~OBJECT_SERVER() = default;
  virtual void object_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker) = 0;
};
