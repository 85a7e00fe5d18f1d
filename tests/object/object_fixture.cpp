/*
 * Builds the worlds object tests run in: a level whose tile engine is filled from text rows, and a
 * server and a client OBJ_HANDLER that share that level. start_world and start_objects set logging
 * and the global data_dir, start either the fake-class registry or the copied data with sound
 * control and SCRIPT, and then call start_handlers. The stop functions undo these in reverse and
 * clear data_dir. use_maps needs live handlers, because it clears both and gives each one map per
 * tile map. The remaining helpers make objects, carry replication records and event packets
 * between copies, and read sound plays a batch at a time.
 */
#include "object_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/sound_control.h"
#include "base/system.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/script.h"
#include "support/test_data.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"
#include "tiles/layer_builder.h"

TEST_LEVEL::TEST_LEVEL() = default;
TEST_LEVEL::~TEST_LEVEL() = default;

void TEST_LEVEL::add_map(const std::vector<std::string>& rows)
{
  // The engine is made on the first map only; use_maps resets it, so each new map set starts on an
  // empty engine.
  if (!tiles)
    tiles.reset(new BRISKEL(32, 2, 0));
  // rows must hold at least one row; the first row's length gives the width in fields and the row
  // count gives the height.
  ASSERT_TRUE(tiles->create_maps(int(rows[0].size()), int(rows.size())));
  // The map just created is the last one, and its layer 0 is the one that receives the walls.
  BRS_MAP* layer = tiles->get_map(tiles->get_map_count() - 1, 0);
  build_layer(*layer, rows);
  // Collision data comes from the cells that build_layer set, so it has to follow that call.
  layer->compute_collision_data();
}

std::vector<std::string> open_rows(int w, int h)
{
  // For example, open_rows(3, 2) gives {"...", "..."}.
  return std::vector<std::string>(size_t(h), std::string(size_t(w), '.'));
}

void OBJECT_WORLD::start_world(const std::string& dir)
{
  logging_enabled = 1;
  // snprintf cuts the path to fit data_dir and always terminates it.
  std::snprintf(data_dir, sizeof data_dir, "%s", test_data_dir().c_str());
  class_handler = new CLASS_HANDLER;
  class_handler->init(dir, {FAKE_BEHAVIOUR::create});
  start_handlers();
}

void OBJECT_WORLD::start_handlers()
{
  // The links are fields of this object, so they outlive the handlers that hold pointers to them.
  server.reset(new OBJ_HANDLER(true, "SRV"));
  server->set_level(&level);
  server->set_server(&server_link);
  client.reset(new OBJ_HANDLER(false, "CLI"));
  client->set_level(&level);
  client->set_client(&client_link);
  // Marks the log, so tests see only the lines logged after the handlers started.
  log.mark();
}

void OBJECT_WORLD::stop_handlers()
{
  // The handlers are released before the level's tiles, because they point at the level.
  server.reset();
  client.reset();
  level.tiles.reset();
}

void OBJECT_WORLD::stop_world()
{
  stop_handlers();
  // The registry is deleted only after stop_handlers has released the handlers.
  delete class_handler;
  class_handler = nullptr;
  data_dir[0] = 0;
}

void OBJECT_TEST::SetUp()
{
  GFX_QUICK_START_TEST::SetUp();
  start_world(dir.path());
}

void OBJECT_TEST::TearDown()
{
  stop_world();
  GFX_QUICK_START_TEST::TearDown();
}

void OBJECT_GL_TEST::SetUp()
{
  GFX_GL_TEST::SetUp();
  start_world(dir.path());
}

void OBJECT_GL_TEST::TearDown()
{
  stop_world();
  GFX_GL_TEST::TearDown();
}

void OBJECT_WORLD::use_maps(const std::vector<std::vector<std::string>>& maps)
{
  // Both handlers are emptied first; dropping the engine makes add_map build a fresh one.
  server->clear();
  client->clear();
  level.tiles.reset();
  for (const auto& rows : maps)
    level.add_map(rows);
  // Each handler gets one map per tile map, sized in cells; two 40 x 20 maps give both handlers
  // maps 0 and 1 of 40 x 20.
  for (OBJ_HANDLER* h : {server.get(), client.get()})
    for (int m = 0; m < level.tiles->get_map_count(); ++m) {
      BRS_MAP* layer = level.tiles->get_map(m, 0);
      ASSERT_TRUE(h->add_map(layer->get_cells_x(), layer->get_cells_y()));
    }
}

GAME_OBJECT* OBJECT_WORLD::make(OBJ_HANDLER& handler, uint32_t class_id, int x, int y, int map, int id)
{
  // The role follows the handler: AUTH for objects made on the server, PROX for objects made on
  // the client.
  GAME_OBJECT* o = handler.create_object(class_id, handler.is_server() ? AUTH : PROX, x, y, map, id);
  EXPECT_NE(o, nullptr);
  return o;
}

namespace {

void set_data_dir(const std::string& path) { std::snprintf(data_dir, sizeof data_dir, "%s", path.c_str()); }

}  // namespace

void REAL_OBJECTS::start_objects(const std::string& root)
{
  logging_enabled = 1;
  // The data is copied before data_dir points at it, and sound control and SCRIPT start before the
  // handlers and the open 64 x 64 map.
  std::filesystem::create_directories(root);
  copy_test_data(root);
  set_data_dir(root);
  sound_control = new SOUND_CONTROL(sound_layer);
  sound_control->init(false);
  SCRIPT::init();
  start_handlers();
  use_maps({open_rows(64, 64)});
}

void REAL_OBJECTS::stop_objects()
{
  stop_handlers();
  SCRIPT::shutdown();
  delete sound_control;
  sound_control = nullptr;
  data_dir[0] = 0;
}

void REAL_OBJECTS::restart_objects(const std::string& root, void (*change)(const std::string& data_root))
{
  // The handlers and SCRIPT stop before the data changes, while sound control stays up with its
  // dynamic samples dropped. change edits the copy before data_dir points at it. The log is marked
  // before SCRIPT::init, so lines logged during the restart are visible. No maps are added.
  stop_handlers();
  SCRIPT::shutdown();
  sound_control->remove_dynamic_samples();
  std::filesystem::create_directories(root);
  copy_test_data(root);
  if (change)
    change(root);
  set_data_dir(root);
  log.mark();
  SCRIPT::init();
  start_handlers();
}

void OBJECT_SYSTEM_TEST::SetUp()
{
  GFX_QUICK_START_TEST::SetUp();
  start_objects(dir.path());
}

void OBJECT_SYSTEM_TEST::TearDown()
{
  stop_objects();
  GFX_QUICK_START_TEST::TearDown();
}

void OBJECT_SYSTEM_GL_TEST::SetUp()
{
  GFX_GL_TEST::SetUp();
  // After the mode: data loaded before it comes out with red and blue swapped.
  start_objects(dir.path());
}

void OBJECT_SYSTEM_GL_TEST::TearDown()
{
  stop_objects();
  GFX_GL_TEST::TearDown();
}

std::vector<std::string> REAL_OBJECTS::take_plays()
{
  sound_control->update();
  const std::vector<std::string> all = sound_layer.calls_of("play ");
  // min keeps the start inside the list. With 5 plays recorded and 3 already seen, the last 2 are
  // returned and plays_seen becomes 5.
  std::vector<std::string> fresh(all.begin() + long(std::min(plays_seen, all.size())), all.end());
  plays_seen = all.size();
  return fresh;
}

GAME_OBJECT* REAL_OBJECTS::server_ship(int x, int y, float angle)
{
  GAME_OBJECT* o = server->create_object(four_cc('S', 'F', '0', '1'), AUTH, x, y, 0, -1);
  EXPECT_NE(o, nullptr);
  if (!o)
    return nullptr;
  o->add_flags(OBJF_PLAYER);
  o->set_angle(angle);
  o->reset();
  return o;
}

GAME_OBJECT* REAL_OBJECTS::announce(GAME_OBJECT* object)
{
  uint8_t buffer[REPLICATION_BUFFER_SIZE];
  int32_t length = 0;
  // The server writes the object's replication record, the client decodes it, and the client's
  // copy is then found under the same id.
  EXPECT_EQ(server->make_replication(buffer, &length, object), object);
  EXPECT_TRUE(client->replicate(buffer, length));
  return client->get_object_by_id(object->get_id());
}

bool REAL_OBJECTS::carry_events(GAME_OBJECT* from, GAME_OBJECT* to)
{
  uint8_t buf[600];
  uint16_t len = 0;
  if (!from->net_event_makepacket(buf, &len, 507))
    return false;
  to->net_event_receive(buf, len);
  return true;
}

std::vector<GAME_OBJECT*> REAL_OBJECTS::objects_of(OBJ_HANDLER& handler, uint32_t class_id)
{
  std::vector<GAME_OBJECT*> out;
  // Only map 0 of the handler is walked.
  for (LIST_NODE<GAME_OBJECT>* n = handler.first_object_node(0); n; n = n->next)
    if (n->get_data()->get_class()->get_id() == class_id)
      out.push_back(n->get_data());
  return out;
}

void REAL_OBJECTS::own_locally(GAME_OBJECT* copy)
{
  copy->set_owner(&client_link.player);
  client_link.player.view_x = copy->get_x();
  client_link.player.view_y = copy->get_y();
}
