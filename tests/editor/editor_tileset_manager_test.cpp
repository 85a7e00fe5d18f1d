#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/system.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "game/level.h"
#include "gui/zgui_listbox.h"
#include "support/temp_dir.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"

namespace {

using LINES = std::vector<std::string>;
// metal.vrn has 16 tiles, rock.vrn 6.
constexpr int METAL = 16;

const LINES IN_USE = {"WARNING: Parts of this tileset are in use by your map.",
                      "Removing this set will also delete all occurences of these tiles!",
                      "Are you sure you want to remove it?"};

// Where a field is: layer, x, y.
using PLACE = std::tuple<int, int, int>;

class EditorTilesetManagerTest : public EDITOR_TEST {
 protected:
  BRS_TILEMAN* tileman() const { return editor.level->get_tileengine()->get_tileman(); }

  // A level with both sets active, metal first, and a 10 by 10 map whose
  // fields show tiles of both on both layers.
  void make_level()
  {
    new_level(EDIT_TILELAYER1);
    add_tiles("metal.vrn");
    add_tiles("rock.vrn");
    add_map(10, 10);
    paint({0, 1, 1}, 3);
    paint({0, 2, 1}, 3);
    paint({0, 3, 1}, 3);
    paint({0, 4, 1}, 5);
    paint({1, 1, 2}, METAL + 2);
    paint({1, 2, 2}, METAL + 5);
    paint({0, 9, 9}, METAL + 0);
  }

  void paint(const PLACE& p, int index)
  {
    BRS_MAP* layer = editor_layer(std::get<0>(p));
    layer->get_fieldm(std::get<1>(p), std::get<2>(p), true)->set_tile(tileman(), index);
  }

  // Every field showing a tile, with the tile it shows.
  std::map<PLACE, BRS_TILE*> shown() const
  {
    std::map<PLACE, BRS_TILE*> out;
    for (int l = 0; l < 2; ++l) {
      BRS_MAP* layer = editor_layer(l);
      for (int y = 0; y < layer->get_height(); ++y)
        for (int x = 0; x < layer->get_width(); ++x) {
          BRS_FIELD* f = layer->get_fieldm(x, y, false);
          if (f && f->get_index() >= 0) {
            out[PLACE{l, x, y}] = f->get_tile();
            // The field's index names its own tile in the array.
            EXPECT_EQ(tileman()->get_tile(f->get_index()), f->get_tile());
          }
        }
    }
    return out;
  }
  std::map<PLACE, int> indices() const
  {
    std::map<PLACE, int> out;
    for (const auto& s : shown())
      out[s.first] = editor_layer(std::get<0>(s.first))
                         ->get_fieldm(std::get<1>(s.first), std::get<2>(s.first), false)
                         ->get_index();
    return out;
  }
  std::vector<BRS_TILE*> tile_array() const
  {
    std::vector<BRS_TILE*> out;
    for (int i = 0; i < tileman()->get_tile_count(); ++i)
      out.push_back(tileman()->get_tile(i));
    return out;
  }
  LINES active_sets() const
  {
    LINES out;
    for (int i = 0; i < tileman()->get_set_count(); ++i)
      out.push_back(tileman()->get_set(i)->get_name());
    return out;
  }

  // The dialog's two text lists (files, sets) and two picture lists (file
  // preview, set preview).
  static ZEPHGUI_LISTBOX* files(GUI_DRIVER& d) { return d.lists().at(0); }
  static ZEPHGUI_LISTBOX* sets(GUI_DRIVER& d) { return d.lists().at(1); }
  static std::vector<BITMAP_LISTBOX*> previews(GUI_DRIVER& d)
  {
    std::vector<BITMAP_LISTBOX*> out;
    for (LIST_NODE<ZEPHGUI>* n = d.root()->get_children()->first(); n; n = n->next)
      if (BITMAP_LISTBOX* b = dynamic_cast<BITMAP_LISTBOX*>(n->get_data()))
        out.push_back(b);
    return out;
  }

  // Tools/Tileset Manager with the script as the user; the script ends it.
  void manage(GUI_DRIVER::ACTION script)
  {
    driver.expect_dialog("Tileset Manager", [script](GUI_DRIVER& d) {
      settle_dialog(d);
      script(d);
    });
    menu("Tools", {"Tileset Manager"});
    driver.tick(2);
  }
};

}  // namespace

// The folder's set files by name, byte by byte; the first one selected with
// its tiles in the preview.
TEST_F(EditorTilesetManagerTest, ListsTheSetFilesSortedWithTheFirstPreviewed)
{
  const std::string folder = dir.file("gfx/tileset");
  const std::string metal = read_file(folder + "/metal.vrn");
  const std::string rock = read_file(folder + "/rock.vrn");
  std::remove((folder + "/metal.vrn").c_str());
  std::remove((folder + "/rock.vrn").c_str());
  write_file(folder + "/b.vrn", metal);
  write_file(folder + "/a.vrn", metal);
  write_file(folder + "/C.vrn", rock);
  write_file(folder + "/x.VRN", metal);
  write_file(folder + "/.hidden.vrn", metal);
  write_file(folder + "/" + std::string(66, 'L') + ".vrn", metal);
  ASSERT_EQ(mkdir((folder + "/folder.vrn").c_str(), 0755), 0);
  run([&] {
    new_level(EDIT_TILELAYER1);
    manage([](GUI_DRIVER& d) {
      EXPECT_EQ(GUI_DRIVER::list_rows(files(d)), LINES({"C.vrn", "a.vrn", "b.vrn"}));
      EXPECT_EQ(files(d)->get_selected(), 0);
      EXPECT_EQ(previews(d).at(0)->get_count(), 6) << "C.vrn is rock's copy";
      EXPECT_EQ(previews(d).at(1)->get_count(), 0) << "no set is active";
      d.click_button("Cancel");
    });
    EXPECT_TRUE(active_sets().empty());
  });
}

// Adding takes the selected file's set, selects it last in the set list and
// moves on to the next file; a set already active is not added twice.
TEST_F(EditorTilesetManagerTest, AddingSets)
{
  run([&] {
    // With no level created, sets chosen are no work to save: the level
    // made next starts without them.
    manage([](GUI_DRIVER& d) {
      d.click_button(">");
      settle_dialog(d);
      d.click_button("OK");
    });
    EXPECT_EQ(active_sets(), LINES({"metal.vrn"}));
    EXPECT_FALSE(editor.dirty);

    new_level(EDIT_TILELAYER1);
    EXPECT_TRUE(active_sets().empty());
    add_map(10, 10);
    editor.dirty = 0;
    manage([this](GUI_DRIVER& d) {
      d.click_button(">");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"metal.vrn"}));
      EXPECT_EQ(sets(d)->get_selected(), 0);
      EXPECT_EQ(files(d)->get_selected(), 1);
      EXPECT_EQ(previews(d).at(0)->get_count(), 6) << "rock.vrn's tiles";
      EXPECT_EQ(previews(d).at(1)->get_count(), METAL);
      d.click_button(">");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"metal.vrn", "rock.vrn"}));
      EXPECT_EQ(sets(d)->get_selected(), 1);
      d.click_list_row(files(d), 0);
      settle_dialog(d);
      d.click_button(">");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"metal.vrn", "rock.vrn"}));
      EXPECT_EQ(tileman()->get_tile_count(), 0) << "the tile array changes only when the dialog ends";
      d.click_button("OK");
    });
    EXPECT_EQ(active_sets(), LINES({"metal.vrn", "rock.vrn"}));
    EXPECT_EQ(tileman()->get_tile_count(), METAL + 6);
    EXPECT_TRUE(editor.dirty);
    EXPECT_EQ(editor.palette_list->get_count(), METAL + 6);

    // OK with the list as it was is no change.
    editor.dirty = 0;
    manage([](GUI_DRIVER& d) { d.key(KEY_ENTER, 13); });
    EXPECT_FALSE(editor.dirty);
  });
}

// The order of the sets decides the global indices: after a move and OK
// every field shows the tile it showed, under the tile's new index, and the
// palette follows the new order.
TEST_F(EditorTilesetManagerTest, MovingASetRenumbersTheFields)
{
  run([&] {
    make_level();
    const std::map<PLACE, BRS_TILE*> before = shown();
    BRS_TILE* rock0 = tileman()->get_tile(METAL);
    editor.dirty = 0;
    manage([](GUI_DRIVER& d) {
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      d.click_button("^");  // the first set can't go up
      settle_dialog(d);
      d.click_list_row(sets(d), 1);
      settle_dialog(d);
      d.click_button("v");  // nor the last one down
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"metal.vrn", "rock.vrn"}));
      d.click_button("^");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"rock.vrn", "metal.vrn"}));
      EXPECT_EQ(sets(d)->get_selected(), 0);
      d.click_button("OK");
    });
    EXPECT_EQ(active_sets(), LINES({"rock.vrn", "metal.vrn"}));
    EXPECT_EQ(shown(), before);
    const std::map<PLACE, int> now = indices();
    EXPECT_EQ(now.at(PLACE(0, 1, 1)), 6 + 3);
    EXPECT_EQ(now.at(PLACE(0, 4, 1)), 6 + 5);
    EXPECT_EQ(now.at(PLACE(1, 1, 2)), 2);
    EXPECT_EQ(now.at(PLACE(0, 9, 9)), 0);
    EXPECT_TRUE(editor.dirty);
    BITMAP_LISTBOX_ITEM item{};
    int32_t count = 0;
    editor_palette_item(0, &count, &item);
    EXPECT_EQ(item.image, rock0->get_image(0));
  });
}

// Cancel brings back the sets, the tile array and every field as they were,
// whatever was added, removed and moved meanwhile.
TEST_F(EditorTilesetManagerTest, CancelRestoresEverything)
{
  const std::string folder = dir.file("gfx/tileset");
  write_file(folder + "/extra.vrn", read_file(folder + "/rock.vrn"));
  run([&] {
    make_level();
    const std::map<PLACE, BRS_TILE*> tiles_before = shown();
    const std::map<PLACE, int> indices_before = indices();
    const std::vector<BRS_TILE*> array_before = tile_array();
    editor.dirty = 0;
    manage([this](GUI_DRIVER& d) {
      expect_alert(IN_USE, "Proceed");
      d.click_list_row(files(d), 0);  // extra.vrn
      settle_dialog(d);
      d.click_button(">");
      settle_dialog(d);
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      d.click_button("<");
      settle_dialog(d);
      d.click_button("v");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"extra.vrn", "rock.vrn"}));
      d.key(KEY_ESC, 27);
    });
    EXPECT_EQ(active_sets(), LINES({"metal.vrn", "rock.vrn"}));
    EXPECT_EQ(tile_array(), array_before);
    EXPECT_EQ(shown(), tiles_before);
    EXPECT_EQ(indices(), indices_before);
    EXPECT_EQ(tileman()->get_loaded_count(), 2) << "the set loaded meanwhile is gone";
    EXPECT_FALSE(editor.dirty);
  });
}

// Removing a set whose tiles show asks first; "Cancel" keeps it, "Proceed"
// and OK empty its fields. A set that shows nowhere goes without a question.
TEST_F(EditorTilesetManagerTest, RemovingASetInUse)
{
  run([&] {
    make_level();
    manage([this](GUI_DRIVER& d) {
      expect_alert(IN_USE, "Cancel");
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      d.click_button("<");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"metal.vrn", "rock.vrn"}));
      d.click_button("OK");
    });
    EXPECT_EQ(active_sets(), LINES({"metal.vrn", "rock.vrn"}));

    BRS_TILE* rock2 = tileman()->get_tile(METAL + 2);
    manage([this](GUI_DRIVER& d) {
      expect_alert(IN_USE, "Proceed");
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      d.click_button("<");
      settle_dialog(d);
      EXPECT_EQ(GUI_DRIVER::list_rows(sets(d)), LINES({"rock.vrn"}));
      EXPECT_EQ(sets(d)->get_selected(), 0);
      d.click_button("OK");
    });
    EXPECT_EQ(active_sets(), LINES({"rock.vrn"}));
    EXPECT_EQ(tileman()->get_loaded_count(), 1);
    const std::map<PLACE, BRS_TILE*> now = shown();
    EXPECT_EQ(now.size(), 3u) << "the metal fields are empty";
    EXPECT_EQ(now.at(PLACE(1, 1, 2)), rock2);
    EXPECT_EQ(indices().at(PLACE(1, 1, 2)), 2);

    // Rock's tiles, once no field shows them, go without a question.
    for (const auto& s : now)
      editor_layer(std::get<0>(s.first))->remove_field(std::get<1>(s.first), std::get<2>(s.first));
    manage([](GUI_DRIVER& d) {
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      d.click_button("<");
      settle_dialog(d);
      EXPECT_TRUE(GUI_DRIVER::list_rows(sets(d)).empty());
      d.click_button("OK");
    });
    EXPECT_TRUE(active_sets().empty());
    EXPECT_EQ(tileman()->get_tile_count(), 0);
  });
}

// The set preview counts the fields showing each tile; the file preview
// shows no counts.
TEST_F(EditorTilesetManagerTest, TheSetPreviewCountsTheFieldsShowingEachTile)
{
  run([&] {
    make_level();
    manage([this](GUI_DRIVER& d) {
      d.click_list_row(sets(d), 0);
      settle_dialog(d);
      LINES counts;
      for (const GFX_RECORD& r : GUI_RECORDER::only(last_frame(), GFX_OP_TEXT))
        if (r.name.find("x ON MAP") != std::string::npos)
          counts.push_back(r.name);
      // Tiles 0 .. 5 show, of metal: tile 3 on three fields, tile 5 on one;
      // its other rows say 0.
      ASSERT_GE(counts.size(), 6u);
      EXPECT_EQ(counts[0], "0x ON MAP");
      EXPECT_EQ(counts[3], "3x ON MAP");
      EXPECT_EQ(counts[5], "1x ON MAP");
      d.click_button("Cancel");
    });
  });
}
