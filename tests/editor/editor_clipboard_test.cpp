#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"

namespace {

// Ships: what placing gives them (hit points) shows whether a paste was set
// up as a placed object is.
const uint32_t SHIP = four_cc('S', 'F', '0', '1');

// Two ships 100 pixels apart on a 50 by 40 map, in EDIT_OBJECTS.
class EditorClipboardTest : public EDITOR_TEST {
 protected:
  void make_level()
  {
    new_level(EDIT_OBJECTS);
    add_map(50, 40);
    a = place(SHIP, 200, 200);
    b = place(SHIP, 300, 200);
    driver.tick();
  }

  void point_at(int mx, int my) { hover(at_map(mx, my)); }

  GAME_OBJECT* a = nullptr;
  GAME_OBJECT* b = nullptr;
};

TEST_F(EditorClipboardTest, CopyAndPasteCentreTheFirstObjectOnThePointer)
{
  run([&] {
    make_level();
    editor.selection.append(a);
    editor.selection.append(b);
    const int ax = a->get_x(), bx = b->get_x();
    key(KEY_C, KB_CTRL_FLAG);
    EXPECT_TRUE(editor_is_paste_enabled());
    EXPECT_FALSE(editor.dirty);
    // The originals stay where they were, renumbered.
    EXPECT_EQ(objects_of().size(), 2u);
    EXPECT_EQ(a->get_x(), ax);
    EXPECT_EQ(b->get_x(), bx);
    EXPECT_GE(a->get_id(), 0);
    EXPECT_GE(b->get_id(), 0);

    point_at(300, 400);
    key(KEY_V, KB_CTRL_FLAG);
    const std::vector<GAME_OBJECT*> pasted = selection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(objects_of().size(), 4u);
    EXPECT_TRUE(editor.dirty);
    EXPECT_EQ(pasted[0]->get_center_x(), 300);
    EXPECT_EQ(pasted[0]->get_center_y(), 400);
    EXPECT_EQ(pasted[1]->get_center_x(), 400);
    EXPECT_EQ(pasted[1]->get_center_y(), 400);

    // Whole objects: the class's flags with an ID of their own, the editor's
    // role, and what placing gives them.
    GAME_OBJECT* placed = place(SHIP, 600, 100);
    std::set<int> ids;
    for (GAME_OBJECT* o : objects_of())
      ids.insert(o->get_id());
    EXPECT_EQ(ids.size(), 5u);
    for (GAME_OBJECT* o : pasted) {
      EXPECT_NE(o, a);
      EXPECT_NE(o, b);
      EXPECT_EQ(o->get_flags(), o->get_class()->get_flags());
      EXPECT_EQ(o->get_role(), AUTH);
      EXPECT_EQ(o->get_hit_points(), placed->get_hit_points());
      EXPECT_EQ(o->get_map(), 0);
    }
    // Drawn with everything else, hovered and selected.
    point_at(300, 400);
    driver.tick(2);
    EXPECT_EQ(outlines(188, 188, 188).size(), 2u);

    // The clipboard stays: pasting again makes two more.
    point_at(100, 480);
    key(KEY_V, KB_CTRL_FLAG);
    EXPECT_EQ(objects_of().size(), 7u);
  });
}

// With nothing selected, Cut takes the object under the pointer; Paste puts
// it back where the pointer is, with a new ID.
TEST_F(EditorClipboardTest, CutTakesTheHoveredObject)
{
  run([&] {
    make_level();
    point_at(200, 200);
    ASSERT_EQ(editor.hovered, a);
    key(KEY_X, KB_CTRL_FLAG);
    EXPECT_EQ(objects_of(), std::vector<GAME_OBJECT*>{b});
    EXPECT_EQ(editor.hovered, nullptr);
    EXPECT_EQ(editor.clipboard.get_count(), 1);
    EXPECT_TRUE(editor_is_paste_enabled());
    EXPECT_TRUE(editor.dirty);

    point_at(500, 400);
    key(KEY_V, KB_CTRL_FLAG);
    ASSERT_EQ(objects_of().size(), 2u);
    ASSERT_EQ(selection().size(), 1u);
    GAME_OBJECT* back = selection()[0];
    EXPECT_EQ(back->get_class()->get_id(), SHIP);
    EXPECT_EQ(back->get_center_x(), 500);
    EXPECT_EQ(back->get_center_y(), 400);
    EXPECT_GE(back->get_id(), 0);
    EXPECT_NE(back->get_id(), b->get_id());
    driver.tick();
  });
}

// Objects selected on another map stay selected through Invert and go with
// Select Visible, which sees only the current map.
TEST_F(EditorClipboardTest, SelectionCommandsWorkOnTheCurrentMap)
{
  run([&] {
    make_level();
    add_map(20, 20);
    GAME_OBJECT* other = place(SHIP, 100, 100, 1);
    GAME_OBJECT* far = place(SHIP, 1500, 1200);
    editor.selection.append(other);
    editor.selection.append(a);
    key(KEY_I, KB_CTRL_FLAG);
    std::vector<GAME_OBJECT*> now = selection();
    EXPECT_EQ(std::set<GAME_OBJECT*>(now.begin(), now.end()), (std::set<GAME_OBJECT*>{other, b, far}));

    key(KEY_A, KB_SHIFT_FLAG);
    now = selection();
    EXPECT_EQ(std::set<GAME_OBJECT*>(now.begin(), now.end()), (std::set<GAME_OBJECT*>{a, b}));

    key(KEY_A, KB_CTRL_FLAG);
    EXPECT_EQ(selection().size(), 3u);
  });
}

}  // namespace
