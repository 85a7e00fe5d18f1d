#include <gtest/gtest.h>

#include <allegro.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "gui/zgui_scrollbar.h"
#include "base/texture.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"

namespace {

using FIELDS = std::set<std::pair<int, int>>;

// A 10 by 10 map with the metal tiles, in the first tile mode; the map is
// smaller than the view, so it never scrolls.
class EditorViewTest : public EDITOR_TEST, public testing::WithParamInterface<bool> {
 protected:
  void make_map()
  {
    new_level(EDIT_TILELAYER1);
    add_map(10, 10, GetParam());
    add_tiles();
    driver.tick();
  }

  // The fields of a layer that hold a field record.
  FIELDS fields(int layer = 0) const
  {
    FIELDS out;
    BRS_MAP* map = editor.level->get_tileengine()->get_map(0, layer);
    for (int y = 0; y < map->get_height(); ++y)
      for (int x = 0; x < map->get_width(); ++x)
        if (map->get_fieldm(x, y, false))
          out.insert({x, y});
    return out;
  }

  void paint_row(int y, int from, int to)
  {
    BRS_MAP* map = editor.level->get_tileengine()->get_map(0, 0);
    for (int x = from; x <= to; ++x)
      map->get_fieldm(x, y, true)->set_tile(editor.level->get_tileengine()->get_tileman(), 0);
    map->init_fields();
  }

  void expect_no_scroll()
  {
    EXPECT_EQ(editor.view->get_scroll_x(), 0);
    EXPECT_EQ(editor.view->get_scroll_y(), 0);
  }
};

// The map is 320 pixels square inside a 695 by 550 view: only fields under
// the pointer change, whatever lies beside the map.
TEST_P(EditorViewTest, ClicksAndDragsChangeOnlyFieldsUnderThePointer)
{
  run([&] {
    make_map();
    struct CASE {
      const char* what;
      std::vector<POINT> path;  // one point: a click
      int button;
      FIELDS painted;  // on an empty map
    };
    const POINT right_of = at_edit(10 * FIELD + 40, 3 * FIELD + 5);
    const POINT below = at_edit(3 * FIELD + 5, 10 * FIELD + 40);
    const CASE cases[] = {
        {"inside", {at_field(3, 4)}, GUI_DRIVER::LEFT, {{3, 4}}},
        {"right of the map", {right_of}, GUI_DRIVER::LEFT, {}},
        {"below the map", {below}, GUI_DRIVER::LEFT, {}},
        // With nothing to scroll, the view's top-left corner is the map's.
        {"top-left corner", {at_edit(0, 0)}, GUI_DRIVER::LEFT, {{0, 0}}},
        {"drag out to the right", {at_field(8, 2), at_field(9, 2), right_of}, GUI_DRIVER::LEFT, {{8, 2}, {9, 2}}},
        {"drag in from below", {below, at_field(3, 9)}, GUI_DRIVER::LEFT, {{3, 9}}},
    };
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.what);
      make_map();
      if (c.path.size() == 1)
        click(c.path[0], c.button);
      else
        drag(c.path, c.button);
      EXPECT_EQ(fields(), c.painted);
      expect_no_scroll();
    }
  });
}

// Erasing wraps nowhere: a right click beside the map leaves the row alone.
TEST_P(EditorViewTest, ErasingBesideTheMapKeepsItsFields)
{
  run([&] {
    make_map();
    paint_row(3, 0, 9);
    click(at_edit(10 * FIELD + 40, 3 * FIELD + 5), GUI_DRIVER::RIGHT);
    click(at_edit(5 * FIELD, 10 * FIELD + 40), GUI_DRIVER::RIGHT);
    EXPECT_EQ(fields().size(), 10u);
    drag({at_field(7, 3), at_field(8, 3), at_field(9, 3), at_edit(10 * FIELD + 60, 3 * FIELD + 5)}, GUI_DRIVER::RIGHT);
    EXPECT_EQ(fields(), (FIELDS{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
  });
}

TEST_P(EditorViewTest, TheScrollNeverGoesBelowZero)
{
  run([&] {
    make_map();
    for (int scancode : {KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN})
      key(scancode);
    driver.tick();
    expect_no_scroll();
    EXPECT_EQ(editor.view->get_horizontal_bar()->get_max(), 0);
    EXPECT_EQ(editor.view->get_vertical_bar()->get_max(), 0);
  });
}

// A fast stroke: three pointer moves cross eight fields, and every one of
// them is painted, the tile counting each once.
TEST_P(EditorViewTest, AFastStrokePaintsEveryFieldItCrosses)
{
  run([&] {
    make_map();
    drag({at_field(1, 2), at_field(3, 2), at_field(6, 2), at_field(8, 2)});
    EXPECT_EQ(fields(), (FIELDS{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}));
    EXPECT_EQ(editor.level->get_tileengine()->get_tileman()->get_tile(0)->get_used(), 8);

    // Diagonally: no field is skipped where the line passes between rows.
    make_map();
    drag({at_field(0, 0), at_field(4, 2)});
    for (const auto& f : fields())
      EXPECT_TRUE(f.first <= 4 && f.second <= 2);
    EXPECT_GE(fields().size(), 5u);
    EXPECT_TRUE(fields().count({0, 0}) && fields().count({4, 2}));
  });
}

// A dialog opened in the middle of a stroke swallows its release; the
// pointer moving afterwards paints nothing.
TEST_P(EditorViewTest, AStrokeCutByADialogEnds)
{
  run([&] {
    make_map();
    driver.press(at_field(1, 1).x, at_field(1, 1).y);
    driver.expect_dialog("Your work has not been saved", "No");
    driver.expect_dialog("Exit Editor", "No");
    key(KEY_Q, KB_CTRL_FLAG);
    EXPECT_FALSE(editor.exit);
    for (int x = 2; x <= 5; ++x)
      move(at_field(x, 1));
    EXPECT_EQ(fields(), (FIELDS{{1, 1}}));
  });
}

INSTANTIATE_TEST_SUITE_P(NormalAndEndless, EditorViewTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Endless" : "Normal"; });

}  // namespace

namespace {

class EditorModesTest : public EDITOR_TEST {
 protected:
  LIST<PLANET>* planets() const { return editor.level->get_tileengine()->get_background()->get_planet_list(0); }
};

}  // namespace

// The planets lie on a plane that scrolls at half speed: a click centres the
// palette's planet under the pointer there, a right click on it takes it
// away; beside the map neither acts. The second tile mode paints layer 1.
TEST_F(EditorModesTest, EachModeEditsItsOwnLayer)
{
  run([&] {
    new_level(EDIT_PARALLAX);
    add_map(40, 40);
    add_tiles();
    driver.tick();
    editor.view->set_scroll(200, 100);
    driver.tick(2);
    const POINT p = at_edit(200 + 300, 100 + 250);
    click(p);
    ASSERT_EQ(planets()->get_count(), 1);
    const PLANET* planet = planets()->first()->get_data();
    const TEXTURE* picture = planet->tile->get_image(0);
    EXPECT_EQ(planet->type, 0);
    EXPECT_EQ(int(planet->x) + picture->get_width() / 2, 100 + 300);
    EXPECT_EQ(int(planet->y) + picture->get_height() / 2, 50 + 250);
    EXPECT_TRUE(editor.dirty);

    editor.view->set_scroll(0, 0);
    driver.tick(2);
    click(at_edit(40 * FIELD + 10, 100));
    EXPECT_EQ(planets()->get_count(), 1);
    // Unscrolled, the planet's middle (400, 300) shows at (400, 350); where
    // it was clicked is now beside it.
    click(p, GUI_DRIVER::RIGHT);
    EXPECT_EQ(planets()->get_count(), 1);
    click({400, 350}, GUI_DRIVER::RIGHT);
    EXPECT_EQ(planets()->get_count(), 0);

    key(KEY_4);
    click(at_field(2, 3));
    BRISKEL* tiles = editor.level->get_tileengine();
    EXPECT_NE(tiles->get_map(0, 1)->get_fieldm(2, 3, false), nullptr);
    EXPECT_EQ(tiles->get_map(0, 0)->get_fieldm(2, 3, false), nullptr);

    key(KEY_5);
    click(at_field(4, 4));
    click(at_field(4, 4), GUI_DRIVER::RIGHT);
    EXPECT_EQ(tiles->get_map(0, 1)->get_fieldm(4, 4, false), nullptr);
    EXPECT_EQ(objects_of().size(), 0u);
  });
}
