#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gfx_recorder.h"
#include "base/sound_fake_layer.h"
#include "fake_behaviour.h"
#include "object/handler_links.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "object_log.h"
#include "support/gfx_fixture.h"

class BRISKEL;
class GAME_OBJECT;

// A level as the handlers see it: a tile engine of 32-pixel fields holding
// the test's own maps.
class TEST_LEVEL : public OBJECT_LEVEL {
 public:
  TEST_LEVEL();
  ~TEST_LEVEL() override;
  BRISKEL* get_tile_engine() override { return tiles.get(); }
  // A map drawn as rows of text, '#' a solid field; layer 0 gets its walls.
  void add_map(const std::vector<std::string>& rows);

  std::unique_ptr<BRISKEL> tiles;
};

// Rows of an empty map of w x h fields.
std::vector<std::string> open_rows(int w, int h);

// A client whose own player is slot 0, local, looking at (0, 0).
class TEST_CLIENT : public OBJECT_CLIENT {
 public:
  TEST_CLIENT()
  {
    player.local = 1;
    player.slot = 0;
  }
  PLAYER_INFO* get_local_player() override { return &player; }
  PLAYER_INFO player;
};

class TEST_SERVER : public OBJECT_SERVER {
 public:
  void object_destroyed(GAME_OBJECT* object, GAME_OBJECT* attacker) override
  {
    destroyed.emplace_back(object, attacker);
  }
  std::vector<std::pair<GAME_OBJECT*, GAME_OBJECT*>> destroyed;
};

// The fake classes in the registry, and a server handler ("SRV") and a
// client handler ("CLI") on one test level, for a fixture that has started
// Allegro and its log. Tests give the level its maps with use_maps.
class OBJECT_WORLD {
 protected:
  // The registry writes its listing into dir.
  void start_world(const std::string& dir);
  void stop_world();
  // Only the two handlers, over whatever registry is up.
  void start_handlers();
  void stop_handlers();

  // Replaces the level's maps and gives both handlers one map per map.
  void use_maps(const std::vector<std::vector<std::string>>& maps);
  // An object of a fake class, failing the test when it can't be made.
  GAME_OBJECT* make(OBJ_HANDLER& handler, uint32_t class_id, int x, int y, int map = 0, int id = -1);

  TEST_LEVEL level;
  TEST_CLIENT client_link;
  TEST_SERVER server_link;
  std::unique_ptr<OBJ_HANDLER> server;
  std::unique_ptr<OBJ_HANDLER> client;
  OBJECT_LOG log;
};

// The dedicated server's graphics (textures listed, never uploaded) with the
// generated data set (FIXTURES vrn2_data), logging into "system.log", and the
// object world.
class OBJECT_TEST : public GFX_QUICK_START_TEST, protected OBJECT_WORLD {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The same on a real GL window (label gl).
class OBJECT_GL_TEST : public GFX_GL_TEST, protected OBJECT_WORLD {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The object system with the real classes, as the game starts it: a private
// copy of the generated data (FIXTURES vrn2_data) as the data directory, a
// sound control over a fake layer (silent, every call written down),
// SCRIPT::init (sprite handler and registry), then the server and client
// handlers on one open map of 64 x 64 fields. For a fixture that has started
// Allegro, its graphics and its log.
class REAL_OBJECTS : protected OBJECT_WORLD {
 protected:
  // The data goes into root.
  void start_objects(const std::string& root);
  void stop_objects();
  // Runs the object system again on a fresh copy of the data in root, after
  // change has altered that copy (a file removed, a sprite rewritten).
  // Samples are dropped too, so missing sounds are looked for again. The
  // handlers start afresh, without maps.
  void restart_objects(const std::string& root, void (*change)(const std::string& data_root));
  // The sounds played since the last call, as the fake layer saw them
  // ("play tick.wav 255 sfx 255"), after the control's merged plays went out.
  std::vector<std::string> take_plays();

  // A player's ship ("SF01") on the server's map 0, at full hit points, as
  // the server spawns one.
  GAME_OBJECT* server_ship(int x, int y, float angle = 0);
  // The client's copy of a server object, from its replication record.
  GAME_OBJECT* announce(GAME_OBJECT* object);
  // Hands the object's queued events to the other copy; false when none
  // were queued.
  static bool carry_events(GAME_OBJECT* from, GAME_OBJECT* to);
  // The objects of a class on map 0 of the handler, newest first.
  static std::vector<GAME_OBJECT*> objects_of(OBJ_HANDLER& handler, uint32_t class_id);
  // Makes the copy this client's own ship, with the view on it.
  void own_locally(GAME_OBJECT* copy);

  FAKE_SOUND_LAYER sound_layer;

 private:
  size_t plays_seen = 0;
};

// The real object system on the dedicated server's graphics (textures
// listed, never uploaded).
class OBJECT_SYSTEM_TEST : public GFX_QUICK_START_TEST, protected REAL_OBJECTS {
 protected:
  void SetUp() override;
  void TearDown() override;
  // restart_objects into the folder sub of the test's folder.
  void restart_with_data(const std::string& sub, void (*change)(const std::string& data_root))
  {
    restart_objects(dir.file(sub), change);
  }
};

// The same on a real GL window (label gl).
class OBJECT_SYSTEM_GL_TEST : public GFX_GL_TEST, protected REAL_OBJECTS {
 protected:
  void SetUp() override;
  void TearDown() override;
};
