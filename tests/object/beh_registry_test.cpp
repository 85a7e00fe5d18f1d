/*
 * Checks which object classes the class handler registers from the game data and what each class
 * takes from its sprite, then runs every registered class through creation, ticking, drawing and
 * clearing on a server and a client handler. Most cases use the OBJECT_SYSTEM_TEST fixture's data
 * as it is. The resource cases call restart_with_data with a change that deletes a file or cuts a
 * sprite to fewer frames. They then read the class count, the registry and the last line of the
 * classes.txt listing that was written. Small helpers turn four-character codes back into text so
 * that failures print readable ids.
 */
#include <allegro.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/system.h"
#include "base/texture.h"
#include "dfedit/dfedit.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/static/go_ship.h"
#include "object_fixture.h"

namespace {

using BehRegistry = OBJECT_SYSTEM_TEST;

// Reads an expected file from tests/object/golden under the VRN2_SOURCE_DIR folder, or under the
// working directory when that variable is unset.
std::string golden(const std::string& name)
{
  const char* source = std::getenv("VRN2_SOURCE_DIR");
  return read_file(std::string(source ? source : ".") + "/tests/object/golden/" + name);
}

// Spells a 32-bit code as four characters, highest byte first, so a code compared below against
// text such as "PROJ" must carry its first character in the top byte.
std::string code_text(uint32_t code)
{
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    s += char((code >> shift) & 0xFF);
  return s;
}

// Lists every registered class id as text, in registry order, so that failure messages can print
// them.
std::vector<std::string> registered_ids()
{
  std::vector<std::string> out;
  for (int i = 0; i < class_handler->get_class_count(); ++i)
    out.push_back(code_text(class_handler->get_class(i)->get_id()));
  return out;
}

// Looks an id up by its first four characters only, so the argument must hold at least four.
bool registered(const char* id) { return class_handler->find_class(four_cc(id[0], id[1], id[2], id[3])) != nullptr; }

TEST_F(BehRegistry, TheListingNamesAllNineteenClasses)
{
  // An empty golden text is rejected first, so two empty texts cannot pass as equal.
  const std::string expected = golden("classes.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(read_file(dir.file("scripts/objects/classes.txt")), expected);
}

// What each class takes from its sprite.
TEST_F(BehRegistry, ClassesTakeSizeShapeAndPictureFromTheirSprites)
{
  // Expected values per class id: culling is the culling radius, flags are compared as a raw
  // number, pic is the texture name of the picture, and circles is the collision circle count. A
  // class with a circle is also expected to have 4 polygon points, and one without a circle to
  // have none.
  struct CASE {
    const char* id;
    int w, h, culling;
    uint32_t flags;
    const char* group;
    const char* pic;  // the picture's texture, "" for none
    int circles;
  } cases[] = {
      {"LASR", 16, 8, 0, 0x64C, "PROJ", "F00", 1},     {"PARA", 16, 16, 0, 0x64E, "PROJ", "F00", 1},
      {"MINE", 16, 16, 0, 0x64E, "PROJ", "F00", 1},    {"SF01", 64, 64, 128, 0x68F, "SHIP", "F03", 1},
      {"SF02", 64, 64, 128, 0x68F, "SHIP", "F03", 1},  {"SDRV", 50, 50, 100, 0, "FX  ", "", 0},
      {"EXP2", 64, 64, 128, 0, "FX  ", "F00", 0},      {"EXBL", 8, 8, 16, 0, "FX  ", "F00", 0},
      {"PSEX", 50, 50, 500, 0, "FX  ", "", 0},         {"PTPE", 32, 32, 0, 0x2109, "POS ", "F00", 0},
      {"PDMS", 32, 32, 0, 0x2109, "POS ", "F01", 0},   {"IMNA", 64, 64, 128, 0x70D, "ITEM", "F00", 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.id);
    const OBJECT_CLASS* cls = class_handler->find_class(four_cc(c.id[0], c.id[1], c.id[2], c.id[3]));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->get_width(), c.w);
    EXPECT_EQ(cls->get_height(), c.h);
    EXPECT_EQ(cls->get_culling_radius(), c.culling);
    EXPECT_EQ(cls->get_flags(), c.flags);
    EXPECT_EQ(code_text(cls->get_group()), c.group);
    // A class without a picture is compared as the empty name.
    EXPECT_STREQ(cls->get_pic() ? cls->get_pic()->get_name() : "", c.pic);
    EXPECT_EQ(cls->get_circle_count(), c.circles);
    EXPECT_EQ(cls->get_poly_count(), c.circles ? 4 : 0);
  }
  // Class id 0 also resolves, to the class named PARTICLE_EXPLO.
  const OBJECT_CLASS* none = class_handler->find_class(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->get_name(), "PARTICLE_EXPLO");
}

// Deletes one file below the data root, joining the two parts with a single slash.
void remove_data(const std::string& root, const char* file) { std::filesystem::remove(root + "/" + file); }

// Rewrites a sprite file with only its first frames.
void cut_sprite(const std::string& root, const char* file, int frames)
{
  const std::string path = root + "/gfx/sprites/" + file;
  // Colour conversion is off while the old file loads, so its frames arrive at the depth they were
  // stored with; the mode is restored at the end.
  set_color_conversion(COLORCONV_NONE);
  DATAFILE* old = load_datafile(path.c_str());
  ASSERT_NE(old, nullptr);
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  // Only the first `frames` objects are copied, each into a new 32-bit bitmap under its old name,
  // so the caller must not ask for more frames than the file holds.
  for (int i = 0; i < frames; ++i) {
    BITMAP* src = static_cast<BITMAP*>(old[i].dat);
    BITMAP* copy = create_bitmap_ex(32, src->w, src->h);
    blit(src, copy, 0, 0, 0, 0, src->w, src->h);
    dat = dfedit_insert_object(dat, nullptr, get_datafile_property(&old[i], DAT_NAME), DAT_BITMAP, copy, 0);
  }
  unload_datafile(old);
  // The shortened datafile replaces the original at the same path.
  ASSERT_NE(dfedit_save_datafile(dat, path.c_str(), 1, 0, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);
  set_color_conversion(COLORCONV_EXPAND_256 | COLORCONV_EXPAND_HI_TO_TRUE | COLORCONV_REDUCE_TRUE_TO_HI);
}

TEST_F(BehRegistry, AClassWhoseResourcesAreMissingOrShortIsDropped)
{
  // Each case names a change made to a fresh data copy, the class count expected afterwards, and
  // ids that must be gone or kept. For example, without ship1.vrn four classes go at once (SF01
  // and the items ILSA, IBLA and IMNA), leaving 15.
  struct CASE {
    const char* what;
    void (*change)(const std::string& root);
    int count;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
  } cases[] = {
      {"no ship2.vrn", [](const std::string& r) { remove_data(r, "gfx/sprites/ship2.vrn"); }, 18, {"SF02"}, {"SF01"}},
      {"no ship1.vrn", [](const std::string& r) { remove_data(r, "gfx/sprites/ship1.vrn"); }, 15,
       {"SF01", "ILSA", "IBLA", "IMNA"}, {"SF02"}},
      // A shot nobody hears takes its weapon with it.
      {"no lsrshot.wav", [](const std::string& r) { remove_data(r, "sfx/lsrshot.wav"); }, 18, {"LASR"}, {"BULT"}},
      {"no mislshot.wav", [](const std::string& r) { remove_data(r, "sfx/mislshot.wav"); }, 18, {"MISL"}, {"MINE"}},
      {"no position.vrn", [](const std::string& r) { remove_data(r, "gfx/sprites/position.vrn"); }, 17,
       {"PTPE", "PDMS"}, {}},
      // The items show only frame 0 of the ship.
      {"6-frame ship1.vrn", [](const std::string& r) { cut_sprite(r, "ship1.vrn", 6); }, 18, {"SF01"},
       {"ILSA", "IBLA", "IMNA"}},
      {"1-frame position.vrn", [](const std::string& r) { cut_sprite(r, "position.vrn", 1); }, 18, {"PDMS"},
       {"PTPE"}},
      {"no shipdrv.vrn", [](const std::string& r) { remove_data(r, "gfx/sprites/shipdrv.vrn"); }, 18, {"SDRV"},
       {"SF01", "SF02"}},
  };
  // Each case restarts in its own folder (data0, data1 and so on), so a file deleted or cut in one
  // case never reaches the next.
  int run = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    restart_with_data("data" + std::to_string(run++), c.change);
    ASSERT_NE(class_handler, nullptr);
    // On a mismatch the registered ids are printed.
    EXPECT_EQ(class_handler->get_class_count(), c.count) << ::testing::PrintToString(registered_ids());
    for (const char* id : c.gone)
      EXPECT_FALSE(registered(id)) << id;
    for (const char* id : c.kept)
      EXPECT_TRUE(registered(id)) << id;
    const std::vector<std::string> listing = read_lines(std::string(data_dir) + "/scripts/objects/classes.txt");
    ASSERT_FALSE(listing.empty());
    // The listing's last line reports the same count: for example "17 classes found & initialized
    // successfully" when position.vrn is gone.
    EXPECT_EQ(listing.back(), std::to_string(c.count) + " classes found & initialized successfully");
  }
}

TEST_F(BehRegistry, WithoutTheDriveClassClientShipsFlyWithoutExhaust)
{
  // Runs without shipdrv.vrn, so SDRV is not registered while the ships still are.
  restart_with_data("nodrive", [](const std::string& r) { remove_data(r, "gfx/sprites/shipdrv.vrn"); });
  use_maps({open_rows(32, 32)});
  log.mark();
  // A client proxy ship at (100, 100) must still be made, with a null drive and a single warning
  // logged for it.
  GAME_OBJECT* ship = client->create_object(four_cc('S', 'F', '0', '1'), PROX, 100, 100, 0, 7);
  ASSERT_NE(ship, nullptr);
  GO_SHIP* behaviour = dynamic_cast<GO_SHIP*>(behaviour_of(ship));
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->get_drive(), nullptr);
  EXPECT_EQ(client->get_object_count(0), 1);
  EXPECT_EQ(log.matching("GO_SHIP: no class 'SDRV', the ship flies without its exhaust").size(), 1u);
  EXPECT_EQ(log.matching("ERROR").size(), 0u);
  for (int i = 0; i < 10; ++i)
    client->update();
  // The one line since the mark is the creation warning, so the ten updates log nothing and the
  // warning is not repeated each tick.
  EXPECT_EQ(log.since_mark().size(), 1u);
}

}  // namespace

namespace {

using BehLifecycle = OBJECT_SYSTEM_TEST;

// Every class made on the server (and announced to the client when it is
// networked), run, drawn and cleared: the sanitizers watch.
TEST_F(BehLifecycle, EveryClassLivesOnBothHandlersAndGoes)
{
  // A fixed seed keeps any random choices the classes make the same from run to run.
  std::srand(3);
  uint8_t buffer[REPLICATION_BUFFER_SIZE];
  for (int i = 0; i < class_handler->get_class_count(); ++i) {
    const OBJECT_CLASS* cls = class_handler->get_class(i);
    SCOPED_TRACE(cls->get_name());
    // Objects are spread 40 pixels apart along y 300, so class 5 stands at x 400.
    GAME_OBJECT* o = server->create_object(cls->get_id(), AUTH, 200 + 40 * i, 300, 0, -1);
    ASSERT_NE(o, nullptr);
    // Networked classes reach the client only through a replication record, which must recreate
    // the object under the server's id; other classes are made on the client directly.
    if (cls->get_flags() & OBJF_NETWORKED) {
      int32_t length = 0;
      ASSERT_EQ(server->make_replication(buffer, &length, o), o);
      ASSERT_TRUE(client->replicate(buffer, length));
      ASSERT_NE(client->get_object_by_id(o->get_id()), nullptr);
    } else {
      ASSERT_NE(client->create_object(cls->get_id(), AUTH, 200 + 40 * i, 300, 0, -1), nullptr);
    }
  }
  // DRAW_LOG records the quads drawn while it exists, and 300 ticks of updating and drawing on
  // both handlers must produce at least one.
  DRAW_LOG draw;
  for (int tick = 0; tick < 300; ++tick) {
    server->update();
    client->update();
    server->draw(0, 0, 800, 600, 0, 0, 0, true);
    client->draw(0, 0, 800, 600, 0, 0, 0, false);
  }
  EXPECT_FALSE(draw.quads().empty());
  server->clear();
  client->clear();
}

}  // namespace
