#include <gtest/gtest.h>

#include <allegro.h>

#include <map>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileset.h"

namespace {

using LINES = std::vector<std::string>;
const uint32_t ILSA = four_cc('I', 'L', 'S', 'A');

class EditorMapsTest : public EDITOR_TEST {
 protected:
  // The texts the last frame drew.
  LINES drawn_texts() const
  {
    LINES out;
    for (const GFX_RECORD& r : GUI_RECORDER::only(last_frame(), GFX_OP_TEXT))
      out.push_back(r.name);
    return out;
  }
  bool drew(const std::string& text) const
  {
    for (const std::string& t : drawn_texts())
      if (t == text)
        return true;
    return false;
  }
};

}  // namespace

// A map added through the dialog becomes the current map; its ID and endless
// flag go to layer 0 alone; an ID in use is refused.
TEST_F(EditorMapsTest, AddMapMakesTheMapCurrent)
{
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_map_by_dialog("MAP1");
    BRISKEL* tiles = editor_tiles();
    ASSERT_EQ(tiles->get_map_count(), 1);
    EXPECT_EQ(editor.current_map, 0);
    EXPECT_EQ(tiles->get_map(0, 0)->get_width(), 100);
    EXPECT_EQ(tiles->get_map(0, 1)->get_height(), 100);
    EXPECT_EQ(map_text(), "MAP1");
    EXPECT_TRUE(editor.dirty);

    editor.dirty = 0;
    add_map_by_dialog("AB", "", "", true);
    ASSERT_EQ(tiles->get_map_count(), 2);
    EXPECT_EQ(editor.current_map, 1);
    EXPECT_EQ(tiles->get_map(1, 0)->get_id(), 0x41420000u);
    EXPECT_EQ(map_text(), "AB");
    EXPECT_TRUE(tiles->get_map(1, 0)->get_flags() & MAP_ENDLESS);
    EXPECT_EQ(tiles->get_map(1, 1)->get_id(), 0u);
    EXPECT_FALSE(tiles->get_map(1, 1)->get_flags() & MAP_ENDLESS);
    EXPECT_TRUE(editor.dirty);

    editor.dirty = 0;
    driver.expect_dialog("ADD MAP", [](GUI_DRIVER& d) {
      d.type("MAP1");
      d.key(KEY_ENTER, 13);
      d.tick(3);
      d.key(KEY_ESC, 27);
    });
    expect_alert({"ERROR", "", "This ID is in use by another map!"}, "Ok");
    menu("Tools", {"Add Map"});
    driver.tick(2);
    EXPECT_EQ(tiles->get_map_count(), 2);
    EXPECT_EQ(editor.current_map, 1);
    EXPECT_FALSE(editor.dirty);

    // Without a level there is nothing to add to.
    close_level();
    menu("Tools", {"Add Map"});
    driver.tick(2);
  });
}

// Removing the current map keeps its place in the list where it can; the
// selection goes every time, and so does the map's content.
TEST_F(EditorMapsTest, RemoveCurrentMap)
{
  struct ROW {
    const char* what;
    int maps;
    int current;
    int current_after;
  };
  const ROW rows[] = {
      {"the last of three", 3, 2, 1},
      {"the middle one", 3, 1, 1},
      {"the only one", 1, 0, -1},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    run([&] {
      new_level(EDIT_OBJECTS);
      for (int i = 0; i < row.maps; ++i) {
        add_map(10 + i, 10);
        editor_tiles()->get_map(i, 0)->set_id(four_cc('M', char('0' + i), 0, 0));
      }
      editor.current_map = row.current;
      editor_select_only(place(ILSA, 100, 100, row.current));
      editor.dirty = 0;

      expect_alert({"Are you sure you want to delete the current map?"}, "No");
      menu("Tools", {"Remove Current Map"});
      driver.tick(2);
      EXPECT_EQ(editor_tiles()->get_map_count(), row.maps);
      EXPECT_EQ(selection().size(), 1u);
      EXPECT_FALSE(editor.dirty);

      expect_alert({"Are you sure you want to delete the current map?"}, "Yes");
      menu("Tools", {"Remove Current Map"});
      driver.tick(2);
      ASSERT_EQ(editor_tiles()->get_map_count(), row.maps - 1);
      EXPECT_EQ(editor.level->get_obj_handler()->get_map_count(), row.maps - 1);
      EXPECT_EQ(editor.current_map, row.current_after);
      EXPECT_TRUE(selection().empty());
      EXPECT_EQ(editor.hovered, nullptr);
      EXPECT_TRUE(editor.dirty);
      for (int i = 0; i < editor_tiles()->get_map_count(); ++i)
        EXPECT_NE(editor_tiles()->get_map(i, 0)->get_id(), four_cc('M', char('0' + row.current), 0, 0));
      if (row.current_after < 0) {
        EXPECT_EQ(map_text(), "no map");
        EXPECT_TRUE(drew("You don't have any maps in your level!"));
        // With no map current there is nothing to remove.
        menu("Tools", {"Remove Current Map"});
        driver.tick(2);
      }
    });
  }
}

// Each use scatters one more planet of every type over the first half of the
// map's pixels, which the half-speed plane spreads over the whole map.
TEST_F(EditorMapsTest, RandomAndClearPlanets)
{
  run([&] {
    new_level(EDIT_PARALLAX);
    add_map(20, 15);
    add_map(8, 8);
    BRS_BACKGROUND* background = editor_tiles()->get_background();
    const int32_t types = background->get_planet_set()->get_tile_count();
    ASSERT_GT(types, 0);
    editor.dirty = 0;
    menu("Tools", {"Random Planets"});
    menu("Tools", {"Random Planets"});
    driver.tick(2);
    EXPECT_TRUE(editor.dirty);
    std::map<int32_t, int> per_type;
    for (LIST_NODE<PLANET>* n = background->get_planet_list(0)->first(); n; n = n->next) {
      const PLANET* p = n->get_data();
      ++per_type[p->type];
      EXPECT_GE(p->x, 0.0f);
      EXPECT_LT(p->x, 20.0f * 16);
      EXPECT_GE(p->y, 0.0f);
      EXPECT_LT(p->y, 15.0f * 16);
      EXPECT_EQ(p->tile, background->get_planet_set()->get_tile(p->type));
    }
    EXPECT_EQ(int(per_type.size()), types);
    for (const auto& t : per_type)
      EXPECT_EQ(t.second, 2) << "type " << t.first;
    EXPECT_EQ(background->get_planet_list(1)->get_count(), 0u);

    editor.dirty = 0;
    menu("Tools", {"Clear Planets"});
    driver.tick(2);
    EXPECT_EQ(background->get_planet_list(0)->get_count(), 0u);
    EXPECT_TRUE(editor.dirty);
    editor.dirty = 0;
    menu("Tools", {"Clear Planets"});
    driver.tick(2);
    EXPECT_FALSE(editor.dirty) << "nothing was there to clear";
  });
}

// A new mode lays the widgets out again for its size, the view back at the
// top left; the level, the selection and the current map stay. A mode the
// machine refuses leaves the one before.
TEST_F(EditorMapsTest, ResolutionRebuildsTheWidgets)
{
  recorder.refused_modes = {{1280, 1024}};
  run([&] {
    new_level(EDIT_OBJECTS);
    add_map(100, 100);
    add_map(100, 100);
    editor.current_map = 1;
    GAME_OBJECT* object = place(ILSA, 500, 500, 1);
    editor_select_only(object);
    editor.view->set_scroll(320, 160);
    driver.tick();
    // Compared by serial: the new view may well take the old one's memory.
    const uint32_t old_view = editor.view->get_serial();

    menu("Tools", {"Resolution", "800x600"});
    driver.tick(2);
    EXPECT_EQ(screen_width, 800);
    EXPECT_NE(editor.view->get_serial(), old_view) << "rebuilt";
    EXPECT_EQ(editor.view->get_scroll_x(), 0);

    menu("Tools", {"Resolution", "1024x768"});
    driver.tick(2);
    EXPECT_EQ(screen_width, 1024);
    EXPECT_EQ(screen_height, 768);
    EXPECT_EQ(editor.view->get_w(), 1024 - 105);
    EXPECT_EQ(editor.view->get_h(), 768 - 50);
    EXPECT_EQ(editor.palette_list->get_x(), 1024 - 100);
    EXPECT_EQ(editor.view->get_scroll_x(), 0);
    EXPECT_EQ(editor.view->get_scroll_y(), 0);
    EXPECT_EQ(editor.current_map, 1);
    EXPECT_EQ(selection(), std::vector<GAME_OBJECT*>({object}));
    EXPECT_TRUE(editor.level->is_created());

    menu("Tools", {"Resolution", "800x600"});
    driver.tick(2);
    expect_alert({"ERROR", "Unable to set 1280x1024 resolution"}, "Ok");
    menu("Tools", {"Resolution", "1280x1024"});
    driver.tick(2);
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(screen_height, 600);
    ASSERT_NE(editor.view, nullptr);
    EXPECT_EQ(editor.view->get_w(), 800 - 105);
    EXPECT_EQ(editor.current_map, 1);
    EXPECT_EQ(selection(), std::vector<GAME_OBJECT*>({object}));
    EXPECT_EQ(mode_text(), "Objects");
  });
}
