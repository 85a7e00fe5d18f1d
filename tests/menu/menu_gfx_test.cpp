/*
 * Tests the menu's graphics on the headless GUI: loading the datafile into menu_state, releasing
 * it, and drawing the background into the recorder. menu_load_gfx fills menu_state with opacities,
 * line colours, bitmaps, the font and an empty fade list, and menu_release_gfx deletes them and
 * puts the defaults back, so each test pairs the two calls. Files written with write_menu_file
 * show which defaults stay when properties are missing, and death tests show that a missing file
 * or required object ends the program. The background test adds widgets to the fade list, ticks
 * MENU_update, and compares the recorded draws.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/texture_sliced.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "support/gfx_fixture.h"

namespace {

// Property types for MENU_FILE's (type, text) pairs: the spheres' opacity and the red, green and
// blue parts of the line colours.
constexpr int OPAC = DAT_ID('O', 'P', 'A', 'C');
constexpr int R = DAT_ID('R', ' ', ' ', ' ');
constexpr int G = DAT_ID('G', ' ', ' ', ' ');
constexpr int B = DAT_ID('B', ' ', ' ', ' ');

class MenuGfxTest : public MENU_HEADLESS_TEST {
 protected:
  // Compared before loading and after release, to show that release deletes every texture the load
  // made.
  int32_t texture_count() const { return gfx_control->get_texture_list()->get_count(); }
};

void expect_colour(const MENU_COLOR& c, int32_t r, int32_t g, int32_t b)
{
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
}

TEST_F(MenuGfxTest, TheBuildersFileGivesOpacitiesAndLineColours)
{
  const int32_t before = texture_count();
  menu_load_gfx();
  // Without write_menu_file the test reads the generated datafile in the fixture's folder, which
  // gives these values.
  EXPECT_FLOAT_EQ(menu_state.opacity_in, 0.8f);
  EXPECT_FLOAT_EQ(menu_state.opacity_out, 0.5f);
  expect_colour(menu_state.line_start, 255, 255, 255);
  expect_colour(menu_state.line_end, 60, 200, 255);
  EXPECT_STREQ(menu_state.sphere_in->get_name(), "SPHERE_IN");
  EXPECT_STREQ(menu_state.gback->get_name(), "GBACK");
  EXPECT_EQ(menu_state.title->get_width(), 512);
  ASSERT_NE(menu_state.fade_list, nullptr);
  EXPECT_EQ(menu_state.fade_list->get_count(), 0);

  menu_release_gfx();
  EXPECT_EQ(texture_count(), before) << "every texture and font made is deleted";
  EXPECT_EQ(menu_state.datafile, nullptr);
  EXPECT_EQ(menu_state.opacity_in, 1.0f) << "the next start begins from the defaults";
}

// Properties that are missing leave the defaults: opaque spheres, a white
// start and a green end colour.
TEST_F(MenuGfxTest, MissingPropertiesLeaveTheDefaults)
{
  // In each row the end colour takes only the parts given. For example, "only G of the end" keeps
  // R 0 and B 0 and sets G to 128. "no colour objects" leaves out the end colour's object, so the
  // end stays at the default while start R becomes 10.
  const struct {
    const char* what;
    MENU_FILE file;
    float in, out;
    MENU_COLOR start, end;
  } rows[] = {
      {"none", {}, 1.0f, 1.0f, {255, 255, 255}, {0, 255, 0}},
      {"only G of the end", {"", {}, {{OPAC, "0.25"}}, {}, {{G, "128"}}}, 1.0f, 0.25f, {255, 255, 255}, {0, 128, 0}},
      {"all", {"", {{OPAC, "0.6"}}, {}, {{R, "1"}, {G, "2"}, {B, "3"}}, {{R, "4"}, {B, "6"}}},
       0.6f, 1.0f, {1, 2, 3}, {4, 255, 6}},
      {"no colour objects", {"LINE_END_COLOR", {}, {}, {{R, "10"}}, {}}, 1.0f, 1.0f, {10, 255, 255}, {0, 255, 0}},
  };
  // Each row is released before the next, so every load starts from the defaults.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    write_menu_file(row.file);
    menu_load_gfx();
    EXPECT_FLOAT_EQ(menu_state.opacity_in, row.in);
    EXPECT_FLOAT_EQ(menu_state.opacity_out, row.out);
    expect_colour(menu_state.line_start, row.start.r, row.start.g, row.start.b);
    expect_colour(menu_state.line_end, row.end.r, row.end.g, row.end.b);
    menu_release_gfx();
  }
}

TEST_F(MenuGfxTest, AMissingFileOrRequiredObjectIsFatal)
{
  // In this style the child process runs the test binary again up to the death statement, rather
  // than going on from a fork of the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The file is removed inside the death statement, so only the child loses it; the rows below
  // write their own file.
  EXPECT_EXIT(
      {
        std::remove("gfx/menugfx.vrn");
        menu_load_gfx();
      },
      testing::ExitedWithCode(1), "can't find '[^']*/vrn2-test-[^/]*/gfx/menugfx.vrn'");
  // Each required object is left out in turn through MENU_FILE.missing.
  for (const char* name : {"SPHERE_IN", "SPHERE_OUT", "TITLE", "GBACK", "SPACE", "CPBIGFONT"}) {
    SCOPED_TRACE(name);
    write_menu_file({name, {}, {}, {}, {}});
    EXPECT_EXIT(menu_load_gfx(), testing::ExitedWithCode(1), std::string("can't find '") + name + "' in datafile");
  }
}

// Without a display the 3D part is one record between the backdrop and the
// title; the outlines of the widgets still tracing follow in the end colour
// at half alpha. Labels have none.
TEST_F(MenuGfxTest, TheBackgroundRecordsBackdropSceneTitleAndPartialOutlines)
{
  menu_load_gfx();
  SHAPE button(ZEPHGUI_TYPE_BUTTON, 100, 50, 160, 30);
  SHAPE waiting(ZEPHGUI_TYPE_BUTTON, 100, 100, 160, 30);
  SHAPE label(ZEPHGUI_TYPE_TEXT, 100, 150, 240, 17);
  MENU_add_fade_widget(&button);
  MENU_add_fade_widget(&waiting);
  MENU_add_fade_widget(&label);
  for (int tick = 0; tick < 6; ++tick)
    MENU_update();  // the first button has 5 * 32 + 5 = 165 pixels traced after one more
  // Fixed at 165 so that the outline stops at a known point: 160 pixels along the top edge (101 to
  // 260), then 5 down the right edge (51 to 56).
  menu_state.current->traced = 165;

  // Only the background's draws are compared.
  recorder.records.clear();
  MENU_draw_background();
  const std::vector<std::string> drawn = describe_records(recorder.records);
  // The last column is 800 - 768 = 32 wide and the last row is 600 - 512 = 88 high.
  std::vector<std::string> expected;
  // 800 by 600 in tiles of at most 256, column by column.
  for (int x : {0, 256, 512, 768})
    for (int y : {0, 256, 512})
      expected.push_back("quad 'SPACE' " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(x == 768 ? 32 : 256) + "x" + std::to_string(y == 512 ? 88 : 256));
  // The title is two 256-wide halves from x = 144, centred as (800 - 512) / 2. The outline colour
  // is the end colour (60, 200, 255) divided by 255, at alpha 0.5. The waiting button has traced
  // nothing, so its line has zero length.
  const std::vector<std::string> rest = {
      "scene 'menu'",
      "color 1.00 1.00 1.00 1.00",
      "quad 'TITLE' 144,15 256x128",
      "quad 'TITLE' 400,15 256x128",
      "color 0.24 0.78 1.00 0.50",
      "unbind",
      "line 101,51 260,51",
      "unbind",
      "line 260,51 260,56",
      "unbind",
      "line 101,101 101,101",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(drawn, expected);
  // Empties the fade list before the stack widgets it points to go out of scope.
  MENU_clear_fade_widgets();
}

}  // namespace
