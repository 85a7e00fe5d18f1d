#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "dfedit/dfedit.h"
#include "gui/zgui_control.h"
#include "gui/zgui_gfx.h"
#include "gui_fixture.h"

namespace {

class GuiGfxTest : public GUI_HEADLESS_TEST {
 protected:
  int32_t texture_count() const { return gfx_control->get_texture_list()->get_count(); }
};

// Every object the control requires, in no particular order.
std::vector<std::string> required_names()
{
  std::vector<std::string> names;
  for (const char* set : {"BOX", "BOXH", "BUT", "BUTH", "BUTP"})
    for (const char* piece :
         {"FILL", "LEFTUP", "LEFTDOWN", "RIGHTUP", "RIGHTDOWN", "LEFT", "RIGHT", "UP", "DOWN"})
      names.push_back(std::string(set) + "_" + piece);
  for (const char* image : {"CHECKBOX_OFF", "CHECKBOX_OFF_HIGH", "CHECKBOX_ON", "CHECKBOX_ON_HIGH",
                            "SCROLLBUTTON_NORMAL", "SCROLLBUTTON_HIGH", "SCROLLBUTTON_PRESSED", "MOUSE_NORMAL",
                            "MOUSE_BUSY", "MOUSE_MOVE", "MOUSE_ROTATE", "MOUSE_SCALE"})
    names.push_back(image);
  return names;
}

// A GUI datafile as a hand-edited data directory might hold it: every image a
// 4 by 4 bitmap, but one left out or stored as raw data, the fonts left out,
// and BOX_FILL's "TILE" as given (null: none).
struct GUI_FILE {
  std::string missing;
  std::string as_data;
  bool fonts = true;
  const char* tile = nullptr;
};

void write_gui_file(const char* file, const GUI_FILE& layout)
{
  mkdir("gfx", 0700);
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const std::string& name : required_names()) {
    if (name == layout.missing)
      continue;
    DATAFILE* object = nullptr;
    if (name == layout.as_data) {
      dat = dfedit_insert_object(dat, &object, name.c_str(), DAT_DATA, dfedit_alloc(16), 16);
      continue;
    }
    dat = dfedit_insert_object(dat, &object, name.c_str(), DAT_BITMAP, create_bitmap_ex(32, 4, 4), 0);
    if (name == "BOX_FILL" && layout.tile)
      dfedit_set_property(object, DAT_ID('T', 'I', 'L', 'E'), layout.tile);
  }
  if (layout.fonts)
    for (const char* name : {"NORMAL_FONT", "LIST_FONT_NORMAL", "TOOLTIP_FONT"})
      dat = dfedit_insert_object(dat, nullptr, name, DAT_FONT, make_mono_font(32, std::vector<int>(95, 6), 10), 0);
  ASSERT_EQ(dfedit_save_datafile(dat, (std::string("gfx/") + file).c_str(), 1, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
}

}  // namespace

// Both generated files give a full set: every piece and image named after its
// object, the three fonts their own, the menu's panels tiled and the
// editor's stretched. Loading again replaces the set; unloading frees it all.
TEST_F(GuiGfxTest, BothGeneratedFilesLoadWhole)
{
  zgui_control->unload_gfx();
  const int32_t before = texture_count();
  for (const char* file : {"menugui.vrn", "editor.vrn", "menugui.vrn"}) {
    SCOPED_TRACE(file);
    zgui_control->load_gfx(file);
    EXPECT_EQ(texture_count(), before + 57 + 3);
    ASSERT_NE(zgui_gfx, nullptr);
    const char* sets[] = {"BOX", "BOXH", "BUT", "BUTH", "BUTP"};
    const char* pieces[] = {"FILL", "LEFTUP", "LEFTDOWN", "RIGHTUP", "RIGHTDOWN", "LEFT", "RIGHT", "UP", "DOWN"};
    for (int s = 0; s < ZEPHGUI_SET_COUNT; ++s)
      for (int p = 0; p < ZEPHGUI_PIECE_COUNT; ++p) {
        ASSERT_NE(zgui_piece_sets[s].piece[p], nullptr);
        EXPECT_EQ(std::string(zgui_piece_sets[s].piece[p]->get_name()), std::string(sets[s]) + "_" + pieces[p]);
      }
    const bool menu = std::string(file) == "menugui.vrn";
    EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BOX].tiled, menu ? 1 : 0);
    EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BOXH].tiled, menu ? 1 : 0);
    EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BUT].tiled, 0);
    EXPECT_EQ(std::string(zgui_checkbox_images[3]->get_name()), "CHECKBOX_ON_HIGH");
    EXPECT_EQ(std::string(zgui_scrollbutton_images[2]->get_name()), "SCROLLBUTTON_PRESSED");
    for (int state = 0; state < ZEPHGUI_CURSOR_COUNT; ++state)
      EXPECT_STREQ(zgui_mouse_images[state]->get_name(), zgui_cursor_image_name(state));
    for (TFONT* f : {zgui_normal_font, zgui_list_font, zgui_control->get_tooltip_font()})
      EXPECT_NE(f, default_font);
    EXPECT_EQ(zgui_normal_font->get_height(), 14);
    EXPECT_EQ(zgui_list_font->get_height(), 14);
    EXPECT_EQ(zgui_control->get_tooltip_font()->get_height(), 12);
  }
  zgui_control->unload_gfx();
  EXPECT_EQ(texture_count(), before);
  EXPECT_EQ(zgui_gfx, nullptr);
  EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BUTP].piece[ZEPHGUI_PIECE_DOWN], nullptr);
  EXPECT_EQ(zgui_mouse_images[ZEPHGUI_CURSOR_SCALE], nullptr);
  EXPECT_EQ(zgui_normal_font, nullptr);
  EXPECT_EQ(zgui_control->get_tooltip_font(), nullptr);
  zgui_control->unload_gfx();  // nothing loaded: harmless
}

// What can't be used is missing, whatever the name finds: the first missing
// object in loading order is named with the file.
TEST_F(GuiGfxTest, AMissingOrUnusableImageIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child that dies runs in a temporary folder of its own.
  const std::string path = "[^']*/vrn2-test-[^/]*/gfx/";
  EXPECT_EXIT(zgui_control->load_gfx("none.vrn"), testing::ExitedWithCode(1),
              "ZEPHGUI_CONTROL: unable to open '" + path + "none.vrn'");
  const struct {
    GUI_FILE layout;
    const char* name;
  } rows[] = {
      {{"BUTH_LEFT", "", true, nullptr}, "BUTH_LEFT"},
      {{"", "BUT_FILL", true, nullptr}, "BUT_FILL"},
      {{"MOUSE_SCALE", "", true, nullptr}, "MOUSE_SCALE"},
      {{"", "CHECKBOX_ON", true, nullptr}, "CHECKBOX_ON"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    write_gui_file("broken.vrn", row.layout);
    EXPECT_EXIT(zgui_control->load_gfx("broken.vrn"), testing::ExitedWithCode(1),
                std::string("ZEPHGUI_CONTROL: can't find '") + row.name + "' in '" + path + "broken.vrn'");
  }
}

// Without fonts every text falls back to the default font, which unloading
// leaves alone.
TEST_F(GuiGfxTest, MissingFontsFallBackToTheDefaultFont)
{
  write_gui_file("nofonts.vrn", GUI_FILE{"", "", false, nullptr});
  zgui_control->load_gfx("nofonts.vrn");
  EXPECT_EQ(zgui_normal_font, default_font);
  EXPECT_EQ(zgui_list_font, default_font);
  EXPECT_EQ(zgui_control->get_tooltip_font(), default_font);
  zgui_control->unload_gfx();
  ASSERT_NE(default_font, nullptr);
  EXPECT_NE(gfx_control->get_texture_list()->find(default_font), nullptr);
  EXPECT_EQ(zgui_normal_font, nullptr);
}

TEST_F(GuiGfxTest, TheFillsTilePropertyChoosesTiling)
{
  const struct {
    const char* tile;
    uint8_t tiled;
  } rows[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 1}, {"x", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tile ? row.tile : "absent");
    write_gui_file("tile.vrn", GUI_FILE{"", "", true, row.tile});
    zgui_control->load_gfx("tile.vrn");
    EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BOX].tiled, row.tiled);
    EXPECT_EQ(zgui_piece_sets[ZEPHGUI_SET_BOXH].tiled, 0);
  }
}
