/*
 * Builds a whole level through menus, keys and the mouse, saves it, closes it, opens it again and
 * compares text dumps from before and after. Dialogs and alerts are queued on the driver before
 * the action that opens them, and the queued handler answers when it appears. expect_selector
 * answers a file dialog with a path. paint_both_layers strokes and erases tiles on both layers.
 * place_from_palette picks a palette row, clicks the map and returns the new object. After run,
 * the saved file is loaded again as a session level and its datafile entry names are read.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "base/system.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "game/level.h"
#include "gui/zgui_input.h"
#include "level_dump.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"

namespace {

using LINES = std::vector<std::string>;
// The alert each save must show, expected line by line.
const LINES SAVED = {"", "Your level has been saved!", ""};
// Rows of the objects' palette, in registration order.
constexpr int SF01_ROW = 0, PDMS_ROW = 3, ILSA_ROW = 4;

class EditorRoundTripTest : public EDITOR_TEST {
 protected:
  // The maps folder inside the test's directory; both saving and loading use it.
  std::string maps() const { return dir.file("maps"); }

  void expect_selector(const std::string& title, const std::string& path)
  {
    // The path is captured by value because the handler runs later, when the dialog opens.
    driver.expect_dialog(title, [path](GUI_DRIVER& d) {
      d.inputs().at(0)->set_text(path.c_str());
      d.click_button("Ok");
    });
  }

  // Strokes and erases on both layers of the current map, in fields.
  void paint_both_layers(int row)
  {
    // Each pass switches mode and picks a different palette row, row 1 after KEY_2 and row 2 after
    // KEY_4, so the two layers hold different tiles.
    for (int mode : {KEY_2, KEY_4}) {
      key(mode);
      click(at_palette_row(mode == KEY_2 ? 1 : 2));
      drag({at_field(1, row), at_field(3, row), at_field(6, row + 1)});
      // The right drag covers fields 2 to 3 of the same row, inside the stroke above, so the saved
      // map holds both painted and erased fields.
      drag({at_field(2, row), at_field(3, row)}, GUI_DRIVER::RIGHT);
    }
  }

  GAME_OBJECT* last_placed() const
  {
    const std::vector<GAME_OBJECT*> objects = objects_of(editor.current_map);
    // Takes the front of the current map's list as the newest object; an empty map gives null,
    // which the ASSERT after the placements catches.
    return objects.empty() ? nullptr : objects.front();
  }
  POINT centre_of(const GAME_OBJECT* o) const { return at_map(o->get_center_x(), o->get_center_y()); }

  // Places the palette row's class centred near map point (x, y).
  GAME_OBJECT* place_from_palette(int row, int x, int y)
  {
    click(at_palette_row(row));
    click(at_map(x, y));
    return last_placed();
  }
};

}  // namespace

// A level built through the editor alone is saved, closed and opened again
// equal; a session's level reads it; saving again keeps the file's four
// level objects and its info object, and nothing else.
TEST_F(EditorRoundTripTest, BuildSaveReopen)
{
  std::string before, after;
  run([&] {
    menu("File", {"New"});
    driver.tick(2);
    // The dialog handler below has to be queued before the menu that opens it.
    ASSERT_TRUE(editor.level->is_created());

    driver.expect_dialog("Tileset Manager", [](GUI_DRIVER& d) {
      settle_dialog(d);
      for (int i = 0; i < 2; ++i) {  // metal.vrn, then the next file, rock.vrn
        d.click_button(">");
        settle_dialog(d);
      }
      d.click_button("OK");
    });
    menu("Tools", {"Tileset Manager"});
    driver.tick(2);

    // The name, size and endless flag here are what the dump check after run looks for: "map 0:
    // MAP1 20x15 endless 1".
    add_map_by_dialog("MAP1", "20", "15", true);
    add_map_by_dialog("MAP2", "8", "8", false);
    ASSERT_EQ(editor_tiles()->get_map_count(), 2);
    // Adding a map makes it current, so the first painting goes to MAP2.
    ASSERT_EQ(editor.current_map, 1);

    paint_both_layers(2);
    // Back to map 0, so both maps get painted and the planets and objects land on MAP1.
    click(button("previous map"));
    ASSERT_EQ(editor.current_map, 0);
    paint_both_layers(5);

    key(KEY_1);
    click(at_palette_row(0));
    click(at_map(100, 100));
    click(at_palette_row(1));
    click(at_map(300, 200));
    // Two planets were clicked onto plane 0 before the random ones are added.
    ASSERT_EQ(editor_tiles()->get_background()->get_planet_list(0)->get_count(), 2u);
    menu("Tools", {"Random Planets"});
    driver.tick(2);

    key(KEY_3);
    GAME_OBJECT* ship = place_from_palette(SF01_ROW, 150, 150);
    GAME_OBJECT* spawn = place_from_palette(PDMS_ROW, 350, 150);
    GAME_OBJECT* item = place_from_palette(ILSA_ROW, 250, 300);
    ASSERT_TRUE(ship && spawn && item);
    EXPECT_EQ(ship->get_class()->get_id(), four_cc('S', 'F', '0', '1'));
    EXPECT_EQ(spawn->get_class()->get_id(), four_cc('P', 'D', 'M', 'S'));
    EXPECT_EQ(item->get_class()->get_id(), four_cc('I', 'L', 'S', 'A'));

    // R, S and M pick the transform; each click selects the object so the drag that follows turns,
    // scales or moves it.
    key(KEY_R);
    click(centre_of(ship));
    POINT p = centre_of(ship);
    drag({p, {p.x, p.y - 30}, {p.x, p.y - 70}});
    key(KEY_S);
    click(centre_of(spawn));
    p = centre_of(spawn);
    drag({p, {p.x, p.y + 20}, {p.x, p.y + 40}});
    key(KEY_M);
    click(centre_of(item));
    p = centre_of(item);
    drag({p, {p.x + 20, p.y + 10}, {p.x + 45, p.y + 25}});
    EXPECT_NE(ship->get_angle(), 0.0f);
    EXPECT_NE(spawn->get_scale(), 1.0f);
    // Copies the moved item, which the last click selected; the hover sets where Ctrl+V pastes,
    // giving four objects on map 0.
    key(KEY_C, KB_CTRL_FLAG);
    hover(at_map(450, 380));
    key(KEY_V, KB_CTRL_FLAG);
    ASSERT_EQ(objects_of(0).size(), 4u);
    EXPECT_TRUE(editor.dirty);

    // The level has never been saved, so Ctrl+S asks for a name; the path has no extension, yet
    // the file is later opened as rt.vrm.
    expect_selector("Save map as...", maps() + "/rt");
    expect_alert(SAVED, "Ok");
    // The dump is taken before saving, so it shows the level exactly as edited.
    before = dump_level(*editor.level);
    key(KEY_S, KB_CTRL_FLAG);
    EXPECT_FALSE(editor.dirty);

    menu("File", {"Close"});
    driver.tick(2);
    ASSERT_FALSE(editor.level->is_created());
    expect_selector("Load map", maps() + "/rt.vrm");
    key(KEY_O, KB_CTRL_FLAG);
    driver.tick(2);
    ASSERT_TRUE(editor.level->is_created());
    after = dump_level(*editor.level);

    expect_alert(SAVED, "Ok");
    // The level now has a file, so only the saved alert is expected and no name is asked for.
    key(KEY_S, KB_CTRL_FLAG);
  });
  // What the editor saw, so a failure shows the difference.
  EXPECT_EQ(after, before);
  EXPECT_NE(before.find("map 0: MAP1 20x15 endless 1"), std::string::npos) << before;
  EXPECT_NE(before.find("map 1: MAP2 8x8 endless 0"), std::string::npos) << before;

  LEVEL session_level;
  // A session level loads the same file by its bare name and must dump identically.
  ASSERT_TRUE(session_level.load_level("rt.vrm", true));
  // One spawn point, matching the single object placed from PDMS_ROW.
  EXPECT_EQ(session_level.get_spawn_points()->get_count(), 1u);
  EXPECT_EQ(dump_level(session_level), before);

  DATAFILE* dat = load_datafile((maps() + "/rt.vrm").c_str());
  ASSERT_NE(dat, nullptr);
  LINES names;
  // Reads each entry's NAME property until the DAT_END marker.
  for (int i = 0; dat[i].type != DAT_END; ++i)
    names.push_back(get_datafile_property(&dat[i], DAT_ID('N', 'A', 'M', 'E')));
  unload_datafile(dat);
  EXPECT_EQ(names, LINES({"BACKGROUND", "MAP", "OBJECTS", "SETINFO", "GrabberInfo"}));
}
