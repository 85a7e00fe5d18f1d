#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/texture.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "gui/zgui_control.h"
#include "gui/zgui_menu.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"

namespace {

const uint32_t ILSA = four_cc('I', 'L', 'S', 'A');
const uint32_t IBLA = four_cc('I', 'B', 'L', 'A');
const uint32_t IMNA = four_cc('I', 'M', 'N', 'A');

// Two items 100 pixels apart on a 50 by 40 map in EDIT_OBJECTS; the map is
// larger than the view but stays at scroll (0, 0).
class EditorObjectsTest : public EDITOR_TEST {
 protected:
  void make_level()
  {
    new_level(EDIT_OBJECTS);
    add_map(50, 40);
    a = place(ILSA, 200, 200);
    b = place(IBLA, 300, 200);
    c = place(IMNA, 500, 400);
    driver.tick();
  }

  POINT centre_of(const GAME_OBJECT* o) const { return at_map(o->get_center_x(), o->get_center_y()); }

  // The selection as the names a and b (others as "?"), sorted.
  std::string selected() const
  {
    std::string out;
    for (GAME_OBJECT* o : selection())
      out += o == a ? "a" : o == b ? "b" : "?";
    std::sort(out.begin(), out.end());
    return out;
  }

  // Which context menu is open: "object", "space" or "".
  std::string popup() const
  {
    const ZEPHGUI_MENU* menu = driver.popup();
    if (!menu)
      return "";
    return menu->get_items() == editor_object_menu ? "object" : menu->get_items() == editor_space_menu ? "space" : "?";
  }

  std::vector<std::string> disabled_rows() const
  {
    std::vector<std::string> out;
    for (const GUI_DRIVER::ROW_INFO& r : driver.popup_rows())
      if (r.disabled)
        out.push_back(r.text);
    return out;
  }

  void close_popup()
  {
    if (driver.popup())
      driver.click(10, HEIGHT - 10, GUI_DRIVER::RIGHT);
  }

  // A move drag from the object's centre, with a key typed between its steps.
  void drag_typing(const GAME_OBJECT* o, int scancode, int shifts = 0)
  {
    const POINT p = centre_of(o);
    hover(p);
    driver.press(p.x, p.y);
    move(p);
    move({p.x + 20, p.y + 10});
    key(scancode, shifts);
    move({p.x + 40, p.y + 20});
    driver.release();
  }

  // Over the view first, so that an object is hovered, then onto the palette.
  void hover_then_leave(const GAME_OBJECT* o)
  {
    hover(centre_of(o));
    hover(at_palette_row(0));
  }

  GAME_OBJECT* a = nullptr;
  GAME_OBJECT* b = nullptr;
  GAME_OBJECT* c = nullptr;
};

TEST_F(EditorObjectsTest, PressesSelectPlaceAndOpenMenus)
{
  run([&] {
    make_level();
    struct ROW {
      const char* what;
      std::string before;  // selected beforehand, by name
      std::function<void()> act;
      std::string after;
      int objects;          // on the map afterwards (three at first)
      std::string menu;     // the context menu left open
      int clipboard = 0;    // objects on the clipboard afterwards
      int hover_boxes = -1;  // drawn afterwards; -1: not looked at
    };
    const POINT empty = at_map(600, 400);
    const ROW rows[] = {
        {"click on an object", "", [&] { click(centre_of(a)); }, "a", 3, ""},
        {"click on empty space with a selection", "ab", [&] { click(empty); }, "", 3, ""},
        {"click on a selected object keeps the group", "ab", [&] { click(centre_of(a)); }, "ab", 3, ""},
        {"ctrl adds", "a",
         [&] {
           input.shifts = KB_CTRL_FLAG;
           click(centre_of(b));
         },
         "ab", 3, ""},
        {"ctrl removes", "ab",
         [&] {
           input.shifts = KB_CTRL_FLAG;
           click(centre_of(a));
         },
         "b", 3, ""},
        {"ctrl on empty space places nothing", "",
         [&] {
           input.shifts = KB_CTRL_FLAG;
           click(empty);
         },
         "", 3, ""},
        // The band opens at the first drag step.
        {"a band from map x 0", "", [&] { drag({at_map(0, 150), at_map(0, 160), at_map(350, 250)}); }, "ab", 3, ""},
        {"right click on an unselected object", "b", [&] { click(centre_of(a), GUI_DRIVER::RIGHT); }, "a", 3, "object"},
        {"right click on empty space with a selection", "a", [&] { click(empty, GUI_DRIVER::RIGHT); }, "", 3, ""},
        {"right click on empty space", "", [&] { click(empty, GUI_DRIVER::RIGHT); }, "", 3, "space"},
        {"click on empty space places", "", [&] { click(empty); }, "", 4, ""},
        // The keys act on no object the pointer has left, and no box shows
        // one as hovered.
        {"del with the pointer gone to the palette", "",
         [&] {
           hover_then_leave(a);
           key(KEY_DEL);
         },
         "", 4, "", 0, 0},
        {"ctrl x with the pointer gone to the palette", "",
         [&] {
           hover_then_leave(a);
           key(KEY_X, KB_CTRL_FLAG);
         },
         "", 4, "", 0, 0},
        {"ctrl c with the pointer gone to the palette", "",
         [&] {
           hover_then_leave(a);
           key(KEY_C, KB_CTRL_FLAG);
         },
         "", 4, "", 0, 0},
        // What a drag's keys take, its release doesn't replace with a new
        // object.
        {"del during a drag", "", [&] { drag_typing(c, KEY_DEL); }, "", 3, ""},
        {"ctrl x during a drag", "", [&] { drag_typing(b, KEY_X, KB_CTRL_FLAG); }, "", 2, "", 1},
    };
    for (const ROW& r : rows) {
      SCOPED_TRACE(r.what);
      editor_clear_clipboard();
      editor.selection.clear();
      for (char c : r.before)
        editor.selection.append(c == 'a' ? a : b);
      r.act();
      input.shifts = 0;
      EXPECT_EQ(selected(), r.after);
      EXPECT_EQ(int(objects_of().size()), r.objects);
      EXPECT_EQ(popup(), r.menu);
      EXPECT_EQ(editor.clipboard.get_count(), r.clipboard);
      if (r.hover_boxes >= 0) {
        EXPECT_EQ(int(outlines(88, 88, 88).size()), r.hover_boxes);
      }
      close_popup();
      driver.tick(2);
      // The rows share the level: a row that went wrong may have deleted an
      // object the later ones act on.
      if (HasFailure())
        break;
    }
  });
}

TEST_F(EditorObjectsTest, ContextMenusDisableWhatHasNothingToActOn)
{
  run([&] {
    make_level();
    click(at_map(600, 400), GUI_DRIVER::RIGHT);
    EXPECT_EQ(disabled_rows(),
              (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "AI Setup", "Triggers", "Properties"}));
    close_popup();
    click(centre_of(a), GUI_DRIVER::RIGHT);
    EXPECT_EQ(disabled_rows(), (std::vector<std::string>{"Paste"}));
    driver.click_row("Copy");
    EXPECT_EQ(popup(), "");
    editor_deselect_all();
    click(at_map(600, 400), GUI_DRIVER::RIGHT);
    EXPECT_EQ(disabled_rows(), (std::vector<std::string>{"Cut", "Copy", "Delete", "AI Setup", "Triggers", "Properties"}));
    close_popup();
  });
}

// A click on empty space with nothing selected places the palette's class
// centred on the edit position: 5 pixels right of and below the map
// position under the pointer. Nothing lands beside the map.
TEST_F(EditorObjectsTest, PlacingCentresOnTheEditPositionInsideTheMap)
{
  run([&] {
    make_level();
    new_level(EDIT_OBJECTS);
    add_map(10, 10);
    driver.tick();
    click(at_map(100, 120));
    ASSERT_EQ(objects_of().size(), 1u);
    GAME_OBJECT* placed = objects_of()[0];
    EXPECT_EQ(editor.hovered, placed);
    // The class's picture is what is centred.
    const TEXTURE* picture = placed->get_class()->get_pic();
    EXPECT_EQ(placed->get_x() + picture->get_width() / 2, 105);
    EXPECT_EQ(placed->get_y() + picture->get_height() / 2, 125);
    EXPECT_EQ(placed->get_class(), editor.palette.first()->get_data());
    EXPECT_TRUE(editor.dirty);

    editor.hovered = nullptr;
    click(at_map(10 * FIELD + 30, 100));
    click(at_map(100, 10 * FIELD + 30));
    EXPECT_EQ(objects_of().size(), 1u);
  });
}

TEST_F(EditorObjectsTest, DragsMoveScaleAndTurnTheSelection)
{
  run([&] {
    make_level();
    // Two 45-pixel steps down add 2.0; more stays at the cap.
    editor_mode_scale();
    const POINT p = centre_of(a);
    drag({p, {p.x, p.y + 45}, {p.x, p.y + 90}});
    EXPECT_NEAR(a->get_scale(), 3.0, 1e-4);
    drag({centre_of(a), {centre_of(a).x, centre_of(a).y + 90}});
    EXPECT_NEAR(a->get_scale(), 3.0, 1e-4);

    editor_mode_rotate();
    const POINT q = centre_of(c);
    click(q);
    // Turned by whole degrees, one per pixel: 400 pixels up from wherever
    // the item points.
    const int start = int(c->get_angle());
    drag({q, {q.x, q.y - 100}, {q.x, q.y - 200}, {q.x, q.y - 300}, {q.x, q.y - 400}});
    EXPECT_GE(c->get_angle(), 0.0f);
    EXPECT_LT(c->get_angle(), 360.0f);
    EXPECT_EQ(c->get_angle(), float(((start - 400) % 360 + 360) % 360));

    // Both selected: dragging one moves the group.
    editor_mode_move();
    editor.selection.clear();
    editor.selection.append(a);
    editor.selection.append(b);
    const int ax = a->get_x(), bx = b->get_x(), by = b->get_y();
    const POINT r = centre_of(b);
    drag({r, {r.x + 20, r.y + 10}, {r.x + 40, r.y + 30}});
    EXPECT_EQ(a->get_x(), ax + 40);
    EXPECT_EQ(b->get_x(), bx + 40);
    EXPECT_EQ(b->get_y(), by + 30);

    // A drag whose first step leaves the view, onto the palette, moves what
    // it took all the same; released there, it leaves nothing hovered.
    const int cx = c->get_x(), cy = c->get_y();
    const POINT s = centre_of(c);
    drag({s, {PALETTE_X + 20, s.y + 10}, {PALETTE_X + 40, s.y + 10}});
    EXPECT_EQ(c->get_x(), cx + PALETTE_X + 40 - s.x);
    EXPECT_EQ(c->get_y(), cy + 10);
    EXPECT_EQ(editor.hovered, nullptr);
  });
}

// At the drop every moved object comes back onto its own map, also a
// selected one of another map.
TEST_F(EditorObjectsTest, ADropPutsMovedObjectsBackOnTheirMaps)
{
  run([&] {
    make_level();
    add_map(20, 20);
    GAME_OBJECT* other = place(ILSA, 60, 60, 1);
    editor.selection.clear();
    editor.selection.append(a);
    editor.selection.append(other);
    // The pointer ends 2 pixels from the screen's left edge, so a's centre lies
    // 3 pixels left of the map.
    const POINT p = centre_of(a);
    drag({p, {p.x - 100, p.y}, {2, p.y - 190}});
    EXPECT_EQ(a->get_x(), a->get_scaled_width() / 2);
    EXPECT_EQ(a->get_y(), 200 - a->get_height() / 2 - 190);
    // 60 - 203 and 60 - 190 put its centre off both near edges.
    EXPECT_EQ(other->get_x(), other->get_scaled_width() / 2);
    EXPECT_EQ(other->get_y(), other->get_scaled_height() / 2);
    EXPECT_EQ(other->get_map(), 1);
  });
}

}  // namespace
