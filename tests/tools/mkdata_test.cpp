/*
 * Checks the data set the builder makes for the program. Each datafile is loaded and searched for
 * every object the program looks up by name, then checked for type, size, depth, alpha, font
 * ranges and the TILE property. Other tests probe chosen pixels of the HUD and menu art, the
 * menu's properties, the default key bindings, the shipped levels' map IDs and the folders made.
 * The last tests work in temporary folders: copying the test data, rebuilding over user files, and
 * making each graphics generator fail when "gfx" is a plain file. The expected objects are a fixed
 * table joined with the GUI objects that gui_objects builds for the menu and the editor.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"
#include "platform/allegro_start.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "tiles/tile_codes.h"

// The generators, as the builder's registry declares them.
bool gen_main_datafile(const MKDATA& out);
bool gen_console_datafile(const MKDATA& out);
bool gen_tilemask(const MKDATA& out);
bool gen_tilesets(const MKDATA& out);
bool gen_background(const MKDATA& out);
bool gen_hud_datafile(const MKDATA& out);
bool gen_menu_datafile(const MKDATA& out);

namespace {

class MkdataTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, starting Allegro with 32-bit colour.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(platform_start_allegro(true), 0);
    set_color_depth(32);
    // Bitmaps stay as stored, so the test sees what the file holds.
    set_color_conversion(COLORCONV_NONE);
  }
};

// One object a datafile must hold, found by its name. Fields after opaque keep their defaults
// unless an entry spells them out. The checks for one kind ignore the other kind's fields: fonts
// skip sizes and alpha, and bitmaps skip font_height.
struct EXPECTED_OBJECT {
  const char* file;
  std::string name;
  // DAT_FONT or DAT_BITMAP; the test casts the object's data by this value.
  int type;
  int max_w, max_h;  // bitmaps: the largest size allowed
  bool exact_size;   // bitmaps: must be exactly max_w x max_h
  bool opaque;       // bitmaps: every pixel's alpha is 255
  bool see_through = false;  // bitmaps: some pixel's alpha is below 255
  const char* tile = "";     // bitmaps: the "TILE" property ("" when there is none)
  int font_height = 0;       // fonts: text_height, when given
  int depth = 32;            // bitmaps: the colour depth
};

// Entries are positional: file, name, type, max_w, max_h, exact_size, opaque, then the defaulted
// fields. The M00 entry, for instance, names see_through, tile and font_height only to reach
// depth. It requires an exact 32x32, 8-bit bitmap with no TILE property. With both opaque and
// see_through false, its alpha goes unchecked.
const EXPECTED_OBJECT expected_objects[] = {
    {"gfx/main.vrn", "MAINFONT", DAT_FONT, 0, 0, false, false},
    {"gfx/main.vrn", "LOADING", DAT_BITMAP, 800, 600, false, false},
    {"gfx/console.vrn", "CONSOLE_FONT", DAT_FONT, 0, 0, false, false},
    {"gfx/console.vrn", "CONSOLE_BACK", DAT_BITMAP, 256, 256, false, true},
    {"gfx/console.vrn", "CONSOLE_BACK2", DAT_BITMAP, 128, 128, true, false},
    {"gfx/hud_data.vrn", "SHIP_BOX", DAT_BITMAP, 64, 64, true, false, true},
    {"gfx/hud_data.vrn", "POINTER", DAT_BITMAP, 16, 16, true, false, true},
    {"gfx/hud_data.vrn", "1_BOT", DAT_BITMAP, 200, 40, true, true},
    {"gfx/hud_data.vrn", "2_BOT", DAT_BITMAP, 200, 40, true, true},
    {"gfx/hud_data.vrn", "3_BOT", DAT_BITMAP, 200, 40, true, true},
    {"gfx/hud_data.vrn", "4_BOT", DAT_BITMAP, 200, 40, true, true},
    {"gfx/hud_data.vrn", "MINIMAP", DAT_BITMAP, 160, 128, true, false, true},
    {"gfx/hud_data.vrn", "NO_NET", DAT_BITMAP, 32, 32, true, false, true},
    // The menu's sprites have clear gaps or round corners; its backdrop
    // covers the screen.
    {"gfx/menugfx.vrn", "MENUBUT", DAT_BITMAP, 256, 32, true, false, true},
    {"gfx/menugfx.vrn", "SPHERE_IN", DAT_BITMAP, 256, 128, true, true},
    {"gfx/menugfx.vrn", "SPHERE_OUT", DAT_BITMAP, 256, 128, true, false, true},
    {"gfx/menugfx.vrn", "GBACK", DAT_BITMAP, 256, 256, true, false, true},
    {"gfx/menugfx.vrn", "TITLE", DAT_BITMAP, 512, 128, true, false, true},
    {"gfx/menugfx.vrn", "SPACE", DAT_BITMAP, 800, 600, true, true},
    {"gfx/menugfx.vrn", "CPBIGFONT", DAT_FONT, 0, 0, false, false, false, "", 16},
    // What the editor's level needs to start and to be made: the tile sets,
    // the autotile masks, the planets and small stars, the fog; and the
    // pictures of the classes its palette offers.
    {"gfx/tileset/metal.vrn", "T00", DAT_BITMAP, 32, 32, true, false},
    {"gfx/tileset/rock.vrn", "T02", DAT_BITMAP, 32, 32, true, false},
    {"gfx/tilemask/std.vrn", "M00", DAT_BITMAP, 32, 32, true, false, false, "", 0, 8},
    {"gfx/tilemask/std.vrn", "M46", DAT_BITMAP, 32, 32, true, false, false, "", 0, 8},
    {"gfx/b_stars.vrn", "P00", DAT_BITMAP, 256, 256, false, false, true},
    {"gfx/s_stars.vrn", "S00", DAT_BITMAP, 8, 8, false, false},
    {"gfx/spacefog.vrn", "RED", DAT_BITMAP, 256, 256, true, false, true},
    {"gfx/sprites/ship1.vrn", "F00", DAT_BITMAP, 64, 64, true, false, true},
    {"gfx/sprites/ship2.vrn", "F00", DAT_BITMAP, 64, 64, true, false, true},
    {"gfx/sprites/position.vrn", "F01", DAT_BITMAP, 32, 32, true, false, true},
};

// The GUI datafiles hold the same objects; the menu tiles its panel fill, the
// editor stretches a smaller one.
std::vector<EXPECTED_OBJECT> gui_objects(const char* file, int panel_fill, bool tiled)
{
  // Builds 45 piece entries (five sets of nine pieces), then four checkboxes, three scroll
  // buttons, five cursors and three fonts: 60 entries per file.
  std::vector<EXPECTED_OBJECT> out;
  for (const char* set : {"BOX", "BOXH", "BUT", "BUTH", "BUTP"}) {
    // The second letter picks the panels, BOX and BOXH. BUT, BUTH and BUTP are buttons.
    const bool panel = set[1] == 'O';
    for (const char* piece : {"FILL", "LEFTUP", "LEFTDOWN", "RIGHTUP", "RIGHTDOWN", "LEFT", "RIGHT", "UP", "DOWN"}) {
      const bool fill = std::string(piece) == "FILL";
      // The four corner names are longer than five characters. RIGHT has exactly five, so it
      // counts as an edge, as do LEFT, UP and DOWN.
      const bool corner = std::string(piece).size() > 5;
      // Every piece starts as an exact 4x4 opaque bitmap; the lines below change only the fill
      // size and the alpha rule.
      EXPECTED_OBJECT e{file, std::string(set) + "_" + piece, DAT_BITMAP, 4, 4, true, false};
      // A panel fill takes the caller's size, and a button fill is 16. So the menu's BOX_FILL is
      // 32x32, and the editor's is 16x16.
      if (fill)
        e.max_w = e.max_h = panel ? panel_fill : 16;
      // Panels are see-through; every corner is round.
      e.see_through = panel || corner;
      e.opaque = !e.see_through;
      // Only the menu's panel fills must carry TILE "1"; every other piece must have none.
      e.tile = panel && fill && tiled ? "1" : "";
      out.push_back(e);
    }
  }
  for (const char* name : {"CHECKBOX_OFF", "CHECKBOX_OFF_HIGH", "CHECKBOX_ON", "CHECKBOX_ON_HIGH"})
    out.push_back({file, name, DAT_BITMAP, 16, 16, true, true});
  for (const char* name : {"SCROLLBUTTON_NORMAL", "SCROLLBUTTON_HIGH", "SCROLLBUTTON_PRESSED"})
    out.push_back({file, name, DAT_BITMAP, 8, 8, true, true});
  for (const char* name : {"MOUSE_NORMAL", "MOUSE_SCALE", "MOUSE_BUSY", "MOUSE_MOVE", "MOUSE_ROTATE"}) {
    // The normal and scale cursors are 16x16 and the other three 32x32, all exact in size and all
    // partly clear.
    const int size = std::string(name) == "MOUSE_NORMAL" || std::string(name) == "MOUSE_SCALE" ? 16 : 32;
    EXPECTED_OBJECT e{file, name, DAT_BITMAP, size, size, true, false};
    e.see_through = true;
    out.push_back(e);
  }
  // These fonts must have exactly these text heights: 14 for the two normal fonts, 12 for
  // tooltips.
  for (const auto& font : {std::make_pair("NORMAL_FONT", 14), std::make_pair("LIST_FONT_NORMAL", 14),
                           std::make_pair("TOOLTIP_FONT", 12)}) {
    EXPECTED_OBJECT e{file, font.first, DAT_FONT, 0, 0, false, false};
    e.font_height = font.second;
    out.push_back(e);
  }
  return out;
}

// 30 fixed entries plus 60 from each GUI datafile. The menu's panel fill is 32 and tiled; the
// editor's is 16 and not tiled.
std::vector<EXPECTED_OBJECT> every_expected_object()
{
  std::vector<EXPECTED_OBJECT> all(std::begin(expected_objects), std::end(expected_objects));
  for (const EXPECTED_OBJECT& e : gui_objects("gfx/menugui.vrn", 32, true))
    all.push_back(e);
  for (const EXPECTED_OBJECT& e : gui_objects("gfx/editor.vrn", 16, false))
    all.push_back(e);
  return all;
}

// Returns false at the first pixel whose alpha isn't 255. A bitmap with no pixels counts as
// opaque.
bool all_opaque(BITMAP* bmp)
{
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (geta32(getpixel(bmp, x, y)) != 255)
        return false;
  return true;
}

// Each entry loads and unloads its own file, so the entries don't depend on one another.
TEST_F(MkdataTest, EveryDatafileLoadsWithTheObjectsTheProgramLooksUp)
{
  for (const EXPECTED_OBJECT& e : every_expected_object()) {
    SCOPED_TRACE(std::string(e.file) + " " + e.name);
    const std::string path = test_data_dir() + "/" + e.file;
    DATAFILE* dat = load_datafile(path.c_str());
    ASSERT_NE(dat, nullptr);
    DATAFILE* object = find_datafile_object(dat, e.name.c_str());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, e.type);
    if (e.type == DAT_FONT) {
      FONT* font = static_cast<FONT*>(object->dat);
      // A font must be monochrome with a single range from 32 to 126, taller than 8 pixels, and
      // accepted by font_fits_texture.
      EXPECT_TRUE(is_mono_font(font));
      EXPECT_EQ(get_font_ranges(font), 1);
      EXPECT_EQ(get_font_range_begin(font, 0), 32);
      EXPECT_EQ(get_font_range_end(font, 0), 126);
      EXPECT_GT(text_height(font), 8);
      EXPECT_TRUE(font_fits_texture(font));
      if (e.font_height) {
        EXPECT_EQ(text_height(font), e.font_height);
      }
    } else {
      BITMAP* bmp = static_cast<BITMAP*>(object->dat);
      EXPECT_EQ(bitmap_color_depth(bmp), e.depth);
      // The maximum size always applies; exact_size also demands equality.
      EXPECT_LE(bmp->w, e.max_w);
      EXPECT_LE(bmp->h, e.max_h);
      if (e.exact_size) {
        EXPECT_EQ(bmp->w, e.max_w);
        EXPECT_EQ(bmp->h, e.max_h);
      }
      if (e.opaque) {
        EXPECT_TRUE(all_opaque(bmp));
      }
      if (e.see_through) {
        EXPECT_FALSE(all_opaque(bmp));
      }
      // Compared for every bitmap, so a TILE property where none is expected fails as well.
      EXPECT_STREQ(get_datafile_property(object, DAT_ID('T', 'I', 'L', 'E')), e.tile);
    }
    unload_datafile(dat);
  }
}

// What the game draws over the HUD art needs room: the ship shows through
// the box, the white ammunition digits need a dark plate, and the minimap's
// walls and blips are clipped to the see-through window inside its frame.
TEST_F(MkdataTest, HudArtLeavesRoomForWhatTheGameDrawsOverIt)
{
  const std::string path = test_data_dir() + "/gfx/hud_data.vrn";
  DATAFILE* dat = load_datafile(path.c_str());
  ASSERT_NE(dat, nullptr);
  // Gives nullptr for a missing name, so each ASSERT_NE below reports which object is absent.
  auto bitmap = [dat](const char* name) {
    DATAFILE* object = find_datafile_object(dat, name);
    return object ? static_cast<BITMAP*>(object->dat) : nullptr;
  };
  BITMAP* box = bitmap("SHIP_BOX");
  ASSERT_NE(box, nullptr);
  // The centre of the 64x64 box must be fully clear and its corner fully solid.
  EXPECT_EQ(geta32(getpixel(box, 32, 32)), 0);
  EXPECT_EQ(geta32(getpixel(box, 0, 0)), 255);

  BITMAP* bar = bitmap("1_BOT");
  ASSERT_NE(bar, nullptr);
  // Columns 80 to 119 of rows 12 to 27 form the plate under the digits; no channel there may reach
  // 160.
  for (int y = 12; y < 28; y++)
    for (int x = 80; x < 120; x++) {
      const int c = getpixel(bar, x, y);
      ASSERT_LT(std::max({getr32(c), getg32(c), getb32(c)}), 160) << x << "," << y;
    }

  BITMAP* minimap = bitmap("MINIMAP");
  ASSERT_NE(minimap, nullptr);
  EXPECT_EQ(geta32(getpixel(minimap, 6, 60)), 255);    // left strip
  EXPECT_EQ(geta32(getpixel(minimap, 80, 120)), 255);  // bottom strip
  // EXPECT_NEAR accepts an alpha from 98 to 158 inside the window.
  EXPECT_NEAR(geta32(getpixel(minimap, 81, 61)), 128, 30);
  unload_datafile(dat);
}

// The menu reads opacities and line colours from properties, and its
// captions are the only amber on screen: the window test tells a caption from
// the art by that colour.
TEST_F(MkdataTest, MenuDatafileCarriesItsPropertiesAndNoAmber)
{
  // DAT_ID packs four characters into a property ID; the one-letter colour IDs are padded with
  // spaces.
  DATAFILE* dat = load_datafile((test_data_dir() + "/gfx/menugfx.vrn").c_str());
  ASSERT_NE(dat, nullptr);
  const struct {
    const char* object;
    int property;
    const char* value;
  } properties[] = {
      {"SPHERE_IN", DAT_ID('O', 'P', 'A', 'C'), "0.8"},        {"SPHERE_OUT", DAT_ID('O', 'P', 'A', 'C'), "0.5"},
      {"LINE_START_COLOR", DAT_ID('R', ' ', ' ', ' '), "255"}, {"LINE_START_COLOR", DAT_ID('G', ' ', ' ', ' '), "255"},
      {"LINE_START_COLOR", DAT_ID('B', ' ', ' ', ' '), "255"}, {"LINE_END_COLOR", DAT_ID('R', ' ', ' ', ' '), "60"},
      {"LINE_END_COLOR", DAT_ID('G', ' ', ' ', ' '), "200"},   {"LINE_END_COLOR", DAT_ID('B', ' ', ' ', ' '), "255"},
  };
  for (const auto& p : properties) {
    DATAFILE* object = find_datafile_object(dat, p.object);
    ASSERT_NE(object, nullptr) << p.object;
    EXPECT_STREQ(get_datafile_property(object, p.property), p.value) << p.object;
  }
  for (const char* name : {"LINE_START_COLOR", "LINE_END_COLOR"}) {
    DATAFILE* object = find_datafile_object(dat, name);
    // The line colours are one-byte DAT_DATA objects that hold their values only in properties.
    EXPECT_EQ(object->type, DAT_DATA) << name;
    EXPECT_EQ(object->size, 1) << name;
  }
  for (const char* name : {"MENUBUT", "SPHERE_IN", "SPHERE_OUT", "GBACK", "TITLE", "SPACE"}) {
    BITMAP* bmp = static_cast<BITMAP*>(find_datafile_object(dat, name)->dat);
    int amber = 0;
    for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
        const int p = getpixel(bmp, x, y);
        // Counts as amber any visible pixel with red of at least 100 and blue at most a third of
        // red. (200,150,60) counts, since 180 ≤ 200. (200,150,70) doesn't, since 210 > 200.
        if (geta32(p) > 0 && getr32(p) >= 100 && getb32(p) * 3 <= getr32(p))
          amber++;
      }
    EXPECT_EQ(amber, 0) << name;
  }
  unload_datafile(dat);
}

TEST_F(MkdataTest, DefaultConfigBindsThePlayerCommands)
{
  const std::vector<std::string> lines = read_lines(test_data_dir() + "/default.cfg");
  const std::vector<std::string> expected = {
      "bind UP +accelerate",     "bind DOWN +decelerate",   "bind LEFT +turnleft",
      "bind RIGHT +turnright",   "bind LCONTROL +attack1",  "bind RCONTROL +attack1",
      "bind ALT +attack2",       "bind LSHIFT +afterburner", "bind RSHIFT +afterburner",
      "bind 1 weapon 0",         "bind 2 weapon 1",         "bind 3 weapon 2",
      "bind 4 weapon 3",         "bind 5 weapon 4",         "bind T message",
      "bind Y teammessage"};
  // The whole vectors are compared, so an extra, missing or reordered line fails.
  EXPECT_EQ(lines, expected);
}

// The editor shows a map's ID and its Add Map asks for one: every shipped map
// has its own, four printable characters on layer 0, none on layer 1.
TEST_F(MkdataTest, EveryMapOfTheShippedLevelsHasItsOwnId)
{
  const struct {
    const char* level;
    std::vector<std::string> ids;
  } levels[] = {{"maps/test.vrm", {"MAP1"}}, {"maps/duel.vrm", {"MAP1", "MAP2"}}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    DATAFILE* dat = load_datafile((test_data_dir() + "/" + l.level).c_str());
    ASSERT_NE(dat, nullptr);
    DATAFILE* maps = find_datafile_object(dat, "MAP");
    ASSERT_NE(maps, nullptr);
    std::vector<std::string> ids;
    // Runs one map past the expected count, so an unexpected extra map adds an ID and fails the
    // comparison. Objects are named "<map>-<layer>", such as "1-0", and absent ones are skipped.
    for (size_t m = 0; m < l.ids.size() + 1; m++) {
      for (int layer = 0; layer < 2; layer++) {
        const std::string name = std::to_string(m) + "-" + std::to_string(layer);
        DATAFILE* object = find_datafile_object(static_cast<DATAFILE*>(maps->dat), name.c_str());
        if (!object)
          continue;
        // The property is a decimal number, parsed wide and then kept to 32 bits.
        const uint32_t id = uint32_t(std::strtoll(get_datafile_property(object, TILE_PROP_ID), nullptr, 10));
        if (layer == 1) {
          EXPECT_EQ(id, 0u) << name;
          continue;
        }
        // Takes the four bytes from most to least significant. For example, 0x4D415031 gives
        // "MAP1".
        const char text[] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
        ids.push_back(text);
      }
    }
    EXPECT_EQ(ids, l.ids);
    unload_datafile(dat);
  }
}

TEST_F(MkdataTest, MakesTheFoldersTheProgramWritesInto)
{
  // These folders must exist in the data set even where the builder puts nothing in them.
  for (const char* dir : {"scripts/objects", "gfx/tileset", "gfx/tilemask", "maps"}) {
    EXPECT_TRUE(std::filesystem::is_directory(test_data_dir() + "/" + dir)) << dir;
  }
}

TEST_F(MkdataTest, TestsGetTheirOwnCopyOfTheDataSet)
{
  TEMP_DIR temp;
  copy_test_data(temp.path());
  EXPECT_EQ(read_file(temp.file("gfx/console.vrn")), read_file(test_data_dir() + "/gfx/console.vrn"));
  EXPECT_TRUE(std::filesystem::is_directory(temp.file("maps")));
  // Changing the copy leaves the shared set alone.
  write_file(temp.file("default.cfg"), "changed");
  // The shared file must not read "changed" afterwards, which shows the copy is separate.
  EXPECT_NE(read_file(test_data_dir() + "/default.cfg"), "changed");
}

TEST_F(MkdataTest, RebuildingKeepsWhatTheUserMade)
{
  TEMP_DIR temp;
  ASSERT_TRUE(std::filesystem::create_directories(temp.file("maps")));
  write_file(temp.file("config.cfg"), "bind UP +decelerate\n");
  write_file(temp.file("maps/mine.lvl"), "my level");
  write_file(temp.file("autoexec.cfg"), "echo hi\n");

  // Runs the whole build over a folder that already holds user files.
  ASSERT_TRUE(mkdata_build_all(temp.path()));

  EXPECT_EQ(read_file(temp.file("config.cfg")), "bind UP +decelerate\n");
  EXPECT_EQ(read_file(temp.file("maps/mine.lvl")), "my level");
  EXPECT_EQ(read_file(temp.file("autoexec.cfg")), "echo hi\n");
  // main.vrn shows the build really wrote its output around the kept files.
  EXPECT_TRUE(file_exists(temp.file("gfx/main.vrn")));
}

TEST_F(MkdataTest, GraphicsFailWithoutLeakingWhenTheirFolderCantBeMade)
{
  // The leak check at exit is what catches a datafile built and then dropped.
  TEMP_DIR temp;
  write_file(temp.file("gfx"), "not a folder");
  MKDATA out(temp.path());
  EXPECT_FALSE(gen_main_datafile(out));
  EXPECT_FALSE(gen_console_datafile(out));
  EXPECT_FALSE(gen_tilemask(out));
  EXPECT_FALSE(gen_tilesets(out));
  EXPECT_FALSE(gen_background(out));
  EXPECT_FALSE(gen_hud_datafile(out));
  EXPECT_FALSE(gen_menu_datafile(out));
  // The blocking file must be left as it was.
  EXPECT_EQ(read_file(temp.file("gfx")), "not a folder");
}

}  // namespace
