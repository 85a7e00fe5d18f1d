/*
 * Drives the editor's keyboard shortcuts through the test harness and checks what each key press
 * changes. The table test rebuilds the same level for every row and resets scroll, palette row and
 * transform mode to known values. It may select the near item, waits two frames, presses one key
 * with its modifier flags, waits one more, then compares a STATE snapshot with the row's
 * expectation. STATE bundles every watched value into one comparable, printable record, so a
 * failing row reports all of them at once. The second test checks that an open popup takes the
 * keys, so shortcuts act only once it is closed.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "base/switches.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "object/game_object.h"
#include "object/object_class.h"

namespace {

// The one class id used for both objects each row places, built from four characters by four_cc.
const uint32_t ILSA = four_cc('I', 'L', 'S', 'A');

class EditorKeysTest : public EDITOR_TEST {};

// What the shortcuts change, as one line.
struct STATE {
  int mode;
  int selected;
  int objects;
  int scroll_x, scroll_y;
  int palette;
  int transform;

  // Every field takes part, so one EXPECT_EQ on whole snapshots covers all the watched values.
  bool operator==(const STATE& o) const
  {
    return mode == o.mode && selected == o.selected && objects == o.objects && scroll_x == o.scroll_x &&
           scroll_y == o.scroll_y && palette == o.palette && transform == o.transform;
  }
};

// gtest prints a failing STATE through this operator, giving the whole snapshot on one line.
std::ostream& operator<<(std::ostream& out, const STATE& s)
{
  return out << "mode " << s.mode << ", selected " << s.selected << ", objects " << s.objects << ", scroll "
             << s.scroll_x << "," << s.scroll_y << ", palette " << s.palette << ", transform " << s.transform;
}

}  // namespace

// On a 100 by 100 map scrolled to (320, 320): one item in view, one far off,
// the metal tiles. s is e_scrollspeed (32).
TEST_F(EditorKeysTest, ShortcutsByShiftKeysAndMode)
{
  run([&] {
    struct ROW {
      const char* what;
      int shifts, scancode, mode;
      bool select_near;
      STATE expected;  // mode, selected, objects, scroll, palette, transform
    };
    // S has to match the editor's scroll step: "right by s" expects 320 + 32 = 352, and "shift up
    // by 2s" expects 320 - 64 = 256.
    const int S = 32, O = EDIT_OBJECTS, T = EDIT_TILELAYER1;
    const int CTRL = KB_CTRL_FLAG, SHIFT = KB_SHIFT_FLAG;
    const ROW rows[] = {
        {"ctrl and shift a: ctrl wins", CTRL | SHIFT, KEY_A, O, false, {O, 2, 2, 320, 320, 0, 0}},
        {"shift a: the visible", SHIFT, KEY_A, O, false, {O, 1, 2, 320, 320, 0, 0}},
        {"a alone: nothing", 0, KEY_A, O, false, {O, 0, 2, 320, 320, 0, 0}},
        {"ctrl a outside objects: nothing", CTRL, KEY_A, T, false, {T, 0, 2, 320, 320, 0, 0}},
        {"ctrl i: inverted", CTRL, KEY_I, O, true, {O, 1, 2, 320, 320, 0, 0}},
        {"del in objects", 0, KEY_DEL, O, true, {O, 0, 1, 320, 320, 0, 0}},
        {"del elsewhere: nothing", 0, KEY_DEL, T, true, {T, 1, 2, 320, 320, 0, 0}},
        {"1: parallax", 0, KEY_1, T, false, {EDIT_PARALLAX, 0, 2, 320, 320, 0, 0}},
        {"3: objects", 0, KEY_3, T, false, {O, 0, 2, 320, 320, 0, 0}},
        {"5: helpers", 0, KEY_5, T, false, {EDIT_HELPERS, 0, 2, 320, 320, 0, 0}},
        {"shift 3: nothing", SHIFT, KEY_3, T, false, {T, 0, 2, 320, 320, 0, 0}},
        {"right by s", 0, KEY_RIGHT, T, false, {T, 0, 2, 320 + S, 320, 0, 0}},
        {"left by s", 0, KEY_LEFT, T, false, {T, 0, 2, 320 - S, 320, 0, 0}},
        {"down by s", 0, KEY_DOWN, T, false, {T, 0, 2, 320, 320 + S, 0, 0}},
        {"shift up by 2s", SHIFT, KEY_UP, T, false, {T, 0, 2, 320, 320 - 2 * S, 0, 0}},
        {"shift right by 2s", SHIFT, KEY_RIGHT, O, false, {O, 0, 2, 320 + 2 * S, 320, 0, 0}},
        {"ctrl down: next palette row", CTRL, KEY_DOWN, T, false, {T, 0, 2, 320, 320, 1, 0}},
        {"ctrl up before the first row", CTRL, KEY_UP, T, false, {T, 0, 2, 320, 320, 0, 0}},
        {"r: rotate", 0, KEY_R, T, false, {T, 0, 2, 320, 320, 0, TRANSFORM_ROTATE}},
        {"s: scale", 0, KEY_S, O, false, {O, 0, 2, 320, 320, 0, TRANSFORM_SCALE}},
    };
    for (const ROW& r : rows) {
      SCOPED_TRACE(r.what);
      // A fresh level per row keeps one row's deletion or mode change from reaching the next;
      // every row starts with two objects.
      new_level(r.mode);
      add_map(100, 100);
      add_tiles();
      GAME_OBJECT* near = place(ILSA, 500, 500);
      place(ILSA, 2500, 2500);
      // Rows that leave the transform alone expect 0, so TRANSFORM_MOVE must compare as 0 for them
      // to pass.
      editor.transform_mode = TRANSFORM_MOVE;
      editor.view->set_scroll(320, 320);
      editor.palette_list->set_selected(0);
      if (r.select_near)
        editor.selection.append(near);
      // The key comes only after two frames, so the setup above is in place when the shortcut
      // runs.
      driver.tick(2);

      key(r.scancode, r.shifts);
      driver.tick();
      // Brace initialisation fills the fields in STATE's declared order, so this list has to keep
      // that order.
      const STATE now{editor.edit_mode,
                      editor.selection.get_count(),
                      int(objects_of().size()),
                      editor.view->get_scroll_x(),
                      editor.view->get_scroll_y(),
                      editor.palette_list->get_selected(),
                      editor.transform_mode};
      EXPECT_EQ(now, r.expected);
    }
  });
}

// Keys typed while a menu is open go to the menu, not to the shortcuts.
TEST_F(EditorKeysTest, NothingActsWhileAPopupIsOpen)
{
  run([&] {
    new_level(EDIT_TILELAYER1);
    add_map(10, 10);
    // This click has to open a popup, and the ASSERT stops the test when it doesn't.
    driver.click(20, 8);
    ASSERT_NE(driver.popup(), nullptr);
    // With the popup open, the 3 key must leave the mode alone.
    key(KEY_3);
    EXPECT_EQ(editor.edit_mode, EDIT_TILELAYER1);
    // A right click far from the menu closes it; only after that does the same key switch to
    // objects.
    driver.click(400, 400, GUI_DRIVER::RIGHT);
    ASSERT_EQ(driver.popup(), nullptr);
    key(KEY_3);
    EXPECT_EQ(editor.edit_mode, EDIT_OBJECTS);
  });
}
