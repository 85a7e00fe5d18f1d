#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/system.h"
#include "base/system_control.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "gui/zgui_button.h"
#include "gui/zgui_control.h"
#include "object/game_object.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

namespace {

const uint32_t ILSA = four_cc('I', 'L', 'S', 'A');

using LINES = std::vector<std::string>;

class EditorStatusTest : public EDITOR_TEST {
 protected:
  // The texts of the last frame centred on one x, top to bottom, as
  // "y text".
  LINES texts_centred_at(int cx) const
  {
    LINES out;
    for (const GFX_RECORD& r : GUI_RECORDER::only(last_frame(), GFX_OP_TEXT))
      if (std::abs(r.x + r.w / 2 - cx) <= 1)
        out.push_back(std::to_string(r.y) + " " + r.name);
    return out;
  }
};

}  // namespace

// The view's middle is (347, 325).
TEST_F(EditorStatusTest, TheStartScreenNamesTheEditorAndTakesNoEdits)
{
  run([&] {
    driver.tick();
    EXPECT_EQ(mode_text(), "Tilelayer 1");
    EXPECT_EQ(editor.active_layer, -1);
    EXPECT_EQ(map_text(), "no map");
    EXPECT_EQ(coords_text(), "Y: 0 X: 0");
    EXPECT_EQ(editor.palette_list->get_count(), 0);
    EXPECT_EQ(texts_centred_at(347),
              (LINES{"225 Varnstar II", "241 Tarnwick Productions", "257 alpha 3", "285 Mission Editor"}));
    click({300, 300});
    click({300, 300}, GUI_DRIVER::RIGHT);
    key(KEY_2);
    click({300, 300});
    EXPECT_FALSE(editor.dirty);
    EXPECT_FALSE(editor.level->is_created());

    new_level(EDIT_TILELAYER1);
    driver.tick();
    EXPECT_EQ(texts_centred_at(347),
              (LINES{"225 You don't have any maps in your level!", "241 Add maps with 'TOOLS/ADD MAP'",
                     "365 You also don't have any tiles loaded!", "381 Load tiles with 'TOOLS/TILESET MANAGER'"}));
    EXPECT_EQ(map_text(), "no map");
    EXPECT_EQ(coords_text(), "Y: 0 X: 0");
    click(button("next map"));
    click(button("previous map"));
    EXPECT_EQ(editor.current_map, -1);
  });
}

// IDs show as typed, up to their first zero; the coordinates follow the tile
// cursor in the tile modes (layer 0's, also in the second tile mode) and the
// pointer's map position with objects.
TEST_F(EditorStatusTest, TheStatusShowsTheMapAndWhereThePointerIs)
{
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_tiles();
    for (int i = 0; i < 3; ++i)
      add_map(20, 20);
    BRISKEL* tiles = editor.level->get_tileengine();
    tiles->get_map(0, 0)->set_id(four_cc('A', 'B', 0, 0));
    tiles->get_map(1, 0)->set_id(four_cc('5', '%', 's', 0));
    driver.tick();
    EXPECT_EQ(map_text(), "AB");
    click(button("next map"));
    EXPECT_EQ(map_text(), "5%s");
    click(button("next map"));
    click(button("next map"));
    EXPECT_EQ(editor.current_map, 2);
    for (int i = 0; i < 3; ++i)
      click(button("previous map"));
    EXPECT_EQ(editor.current_map, 0);

    hover(at_field(3, 4));
    EXPECT_EQ(coords_text(), "X: 3 Y: 4");
    key(KEY_4);
    move(at_field(5, 6));
    EXPECT_EQ(coords_text(), "X: 5 Y: 6");
    key(KEY_3);
    move(at_map(123, 45));
    EXPECT_EQ(coords_text(), "X: 123 Y: 45");
    key(KEY_1);
    EXPECT_EQ(coords_text(), "X: 0 Y: 0");
    click(button("previous editmode (1-5)"));
    EXPECT_EQ(mode_text(), "Parallax");
    click(button("previous editmode (1-5)"));
    EXPECT_EQ(mode_text(), "Parallax");
    click(button("next editmode (1-5)"));
    click(button("next editmode (1-5)"));
    EXPECT_EQ(mode_text(), "Objects");
  });
}

// Each map opens where it was last seen, whatever the size of the map shown
// before it.
TEST_F(EditorStatusTest, MapsReopenWhereTheyWereLeft)
{
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_map(100, 100);
    add_map(10, 10);
    driver.tick();
    editor.view->set_scroll(640, 320);
    driver.tick(2);
    click(button("next map"));
    EXPECT_EQ(editor.view->get_scroll_x(), 0);
    EXPECT_EQ(editor.view->get_scroll_y(), 0);
    click(button("previous map"));
    EXPECT_EQ(editor.view->get_scroll_x(), 640);
    EXPECT_EQ(editor.view->get_scroll_y(), 320);
  });
}

// Every way out asks; "No" stays. The unsaved-work question comes first,
// and only when something was changed.
TEST_F(EditorStatusTest, LeavingAsksFirst)
{
  run([&] {
    struct WAY {
      const char* what;
      std::function<void()> ask;
    };
    const WAY ways[] = {
        {"the exit button", [&] { driver.click(790, 10); }},
        {"ctrl q", [&] { key(KEY_Q, KB_CTRL_FLAG); }},
        {"file quit",
         [&] {
           driver.click(20, 8);
           driver.click_row("Quit");
         }},
    };
    for (const WAY& w : ways) {
      SCOPED_TRACE(w.what);
      driver.expect_dialog("Exit Editor", "No");
      w.ask();
      driver.tick(2);
      EXPECT_FALSE(editor.exit);
      EXPECT_EQ(driver.popup(), nullptr);
    }

    new_level(EDIT_TILELAYER1);
    add_map(10, 10);
    add_tiles();
    click(at_field(2, 2));
    ASSERT_TRUE(editor.dirty);
    driver.expect_dialog("Your work has not been saved", "No");
    driver.expect_dialog("Exit Editor", "Yes");
    key(KEY_Q, KB_CTRL_FLAG);
  });
  EXPECT_TRUE(editor.exit);
  EXPECT_EQ(editor.level, nullptr);
}

// The quit flag (a signal, "quit") leaves at once, unsaved work or not, and
// says the work is lost; it closes a popup menu left open.
TEST_F(EditorStatusTest, TheQuitFlagLeavesWithoutAsking)
{
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_map(10, 10);
    add_tiles();
    click(at_field(2, 2));
    quit_flag = 1;
    driver.tick();
  });
  EXPECT_FALSE(editor.exit);
  EXPECT_EQ(editor.level, nullptr);
  EXPECT_EQ(editor.view, nullptr);
  EXPECT_TRUE(console_has("editor: left with a level never saved: it is lost"));

  quit_flag = 0;
  run([&] {
    menu("Tools", {"Resolution"});
    ASSERT_NE(driver.popup(), nullptr);
    quit_flag = 1;
    driver.tick();
  });
  EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
}

// The window's close button asks what the exit button asks, clicks while
// it asks being the same question; "No" keeps the work, "Yes" quits the
// program. Outside the editor the button quits at once.
TEST_F(EditorStatusTest, TheCloseButtonAsksBeforeQuitting)
{
  const std::string level_file = dir.file("maps/closed.vrm");
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_tiles();
    add_map(10, 10);
    click(at_field(2, 2));
    std::snprintf(editor.file_name, sizeof editor.file_name, "%s", level_file.c_str());
    const auto click_again_then = [](const char* answer) {
      return [answer](GUI_DRIVER& d) {
        system_close_button_clicked();
        d.tick(2);
        d.click_button(answer);
      };
    };
    driver.expect_dialog("Your work has not been saved", click_again_then("No"));
    driver.expect_dialog("Exit Editor", click_again_then("No"));
    system_close_button_clicked();
    // Nothing more is asked: a dialog now would find nothing expected.
    driver.tick(10);
    EXPECT_FALSE(editor.exit);
    EXPECT_EQ(quit_flag, 0);
    EXPECT_TRUE(editor.dirty);

    driver.expect_dialog("Your work has not been saved", "Yes");
    expect_alert({"", "Your level has been saved!", ""}, "Ok");
    driver.expect_dialog("Exit Editor", "Yes");
    system_close_button_clicked();
    driver.tick(2);
    // The editor has ended under the script; the driver clears the flag
    // once the script is done.
    EXPECT_EQ(quit_flag, 1);
  });
  EXPECT_EQ(editor.level, nullptr);
  {
    LEVEL saved;
    ASSERT_TRUE(saved.load_level(level_file.c_str()));
    BRS_FIELD* f = saved.get_tileengine()->get_map(0, 0)->get_fieldm(2, 2, false);
    EXPECT_TRUE(f && f->get_index() >= 0) << "the painted field was not saved";
  }

  quit_flag = 0;
  system_close_button_clicked();
  EXPECT_EQ(quit_flag, 1);
}

// A click that comes while a dialog is open is asked about once the dialog
// has closed, not over it.
TEST_F(EditorStatusTest, TheCloseButtonWaitsForTheOpenDialog)
{
  struct ROW {
    const char* what;
    bool level;
    std::string menu, row;
    std::string first_line, closing;
  };
  const ROW rows[] = {
      {"an alert", false, "File", "Save as...", "", "Ok"},
      {"the file selector", true, "File", "Open", "Load map", "Cancel"},
      {"the Tileset Manager", true, "Tools", "Tileset Manager", "Tileset Manager", "Cancel"},
      {"the Add Map dialog", true, "Tools", "Add Map", "ADD MAP", "Cancel"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    run([&] {
      if (row.level)
        new_level(EDIT_TILELAYER1);
      bool asked = false;
      driver.expect_dialog(row.first_line, [&](GUI_DRIVER& d) {
        settle_dialog(d);
        system_close_button_clicked();
        d.tick(5);
        EXPECT_FALSE(asked) << "asked over the dialog";
        d.click_button(row.closing);
      });
      driver.expect_dialog("Exit Editor", [&](GUI_DRIVER& d) {
        asked = true;
        d.click_button("No");
      });
      menu(row.menu, {row.row});
      driver.tick(3);
      EXPECT_TRUE(asked);
      EXPECT_FALSE(editor.exit);
      EXPECT_EQ(quit_flag, 0);
    });
  }
}

// Only the transform mode carries over to the next run.
TEST_F(EditorStatusTest, ASecondRunStartsAfresh)
{
  run([&] {
    new_level(EDIT_OBJECTS);
    add_map(20, 20);
    editor.selection.append(place(ILSA, 100, 100));
    key(KEY_C, KB_CTRL_FLAG);
    EXPECT_TRUE(editor_is_paste_enabled());
    key(KEY_R);
  });
  run([&] {
    driver.tick();
    EXPECT_EQ(editor.selection.get_count(), 0);
    EXPECT_EQ(editor.clipboard.get_count(), 0);
    EXPECT_EQ(editor.hovered, nullptr);
    EXPECT_EQ(editor.current_map, -1);
    EXPECT_FALSE(editor_is_paste_enabled());
    EXPECT_FALSE(editor.level->is_created());
    EXPECT_EQ(editor.transform_mode, TRANSFORM_ROTATE);
    EXPECT_EQ(mode_text(), "Tilelayer 1");
  });
}
