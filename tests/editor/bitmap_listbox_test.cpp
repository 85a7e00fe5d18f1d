#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "editor/bitmap_listbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_scrollbar.h"
#include "gui_driver.h"

namespace {

struct ROW {
  TEXTURE* image;
  int usage;
  std::string text;
};

// What the getter hands out; the test changes it between frames.
std::vector<ROW> rows;

void row_getter(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item)
{
  *count = int32_t(rows.size());
  if (index < 0 || index >= *count)
    return;
  item->image = rows[size_t(index)].image;
  item->usage = rows[size_t(index)].usage;
  std::snprintf(item->text, sizeof item->text, "%s", rows[size_t(index)].text.c_str());
}

// A 100 by 200 list at (600, 50) over the rows above; every driver tick
// draws it, as the editor's frames do.
class BitmapListTest : public GUI_DRIVER_TEST {
 protected:
  static constexpr int X = 600, Y = 50, W = 100, H = 200;

  void SetUp() override
  {
    GUI_DRIVER_TEST::SetUp();
    rows.clear();
  }
  void TearDown() override
  {
    delete list;
    rows.clear();
    for (TEXTURE* t : textures)
      gfx_control->delete_texture(t);
    for (BITMAP* b : bitmaps)
      destroy_bitmap(b);
    GUI_DRIVER_TEST::TearDown();
  }

  void make_list(bool show_counts = false)
  {
    list = new BITMAP_LISTBOX(X, Y, W, H, row_getter, show_counts);
    zgui_control->add_object(list);
  }

  TEXTURE* image(int w, int h)
  {
    names.push_back("IMG" + std::to_string(names.size()));
    BITMAP* b = create_bitmap_ex(32, w, h);
    bitmaps.push_back(b);
    TEXTURE* t = gfx_control->create_texture(b, names.back().c_str());
    textures.push_back(t);
    return t;
  }

  // n rows of w by h, texts "r0", "r1", ...
  void set_rows(int n, int w = 32, int h = 32)
  {
    rows.clear();
    for (int i = 0; i < n; ++i)
      rows.push_back({image(w, h), i, "r" + std::to_string(i)});
  }

  // Where the last frame drew the image: "x,y", or "" when it didn't.
  std::string drawn_at(const TEXTURE* t) const
  {
    for (const GFX_RECORD& r : GUI_RECORDER::only(recorder.last_frame, GFX_OP_QUAD))
      if (r.name == t->get_name())
        return std::to_string(r.x) + "," + std::to_string(r.y);
    return "";
  }

  // The middle of a row, from the rows' heights.
  int row_middle(int row) const
  {
    int y = Y + BITMAP_LISTBOX::INSET;
    for (int i = list->get_first_visible(); i < row; ++i)
      if (rows[size_t(i)].image)
        y += rows[size_t(i)].image->get_height() + BITMAP_LISTBOX::ROW_GAP;
    return y + rows[size_t(row)].image->get_height() / 2;
  }

  bool bar_shown() const
  {
    const ZEPHGUI_SCROLLBAR* bar = list->get_vertical_bar();
    return bar->is_visible() && !bar->is_disabled();
  }

  BITMAP_LISTBOX* list = nullptr;
  std::deque<std::string> names;
  std::vector<BITMAP*> bitmaps;
  std::vector<TEXTURE*> textures;
};

}  // namespace

TEST_F(BitmapListTest, CountAndSelectionFollowTheGetter)
{
  make_list();
  driver.tick();
  EXPECT_EQ(list->get_count(), 0);
  EXPECT_EQ(list->get_selected(), 0);
  EXPECT_FALSE(bar_shown());
  EXPECT_TRUE(list->get_vertical_bar()->is_disabled());

  set_rows(3);
  driver.tick();
  EXPECT_EQ(list->get_count(), 3);
  list->set_selected(2);
  driver.tick();
  EXPECT_EQ(list->get_selected(), 2);
  EXPECT_FALSE(bar_shown());

  // A new count starts again at the first row; eight rows don't fit.
  set_rows(8);
  driver.tick();
  EXPECT_EQ(list->get_count(), 8);
  EXPECT_EQ(list->get_selected(), 0);
  EXPECT_EQ(list->get_first_visible(), 0);
  EXPECT_TRUE(bar_shown());

  list->set_selected(-1);
  driver.tick();
  EXPECT_EQ(list->get_selected(), 0);
  list->set_selected(99);
  driver.tick();
  EXPECT_EQ(list->get_selected(), 7);

  rows.clear();
  driver.tick(2);
  EXPECT_EQ(list->get_count(), 0);
  EXPECT_EQ(list->get_selected(), 0);
  EXPECT_FALSE(bar_shown());
  EXPECT_GE(list->get_vertical_bar()->get_max(), 0);
}

// A row without an image takes no space: the next one follows directly and
// nothing selects the empty one. Counts show in the highlight colour.
TEST_F(BitmapListTest, RowsWithoutImagesAreSkipped)
{
  make_list(true);
  rows = {{image(32, 20), 3, "a"}, {nullptr, 0, "none"}, {image(32, 24), 7, "b"}};
  driver.tick();
  EXPECT_EQ(drawn_at(rows[0].image), "634,53");
  EXPECT_EQ(drawn_at(rows[2].image), "634,78");

  std::vector<std::string> counts;
  for (const GFX_RECORD& r : GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT)) {
    counts.push_back(r.name + " " + std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_NEAR(r.r, 210 / 255.0, 1e-3);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"3x ON MAP 608,53", "7x ON MAP 608,78"}));

  driver.click(X + 50, Y + 3 + 20 + 5 + 12);
  EXPECT_EQ(list->get_selected(), 2);
  EXPECT_STREQ(list->get_tooltip(), "b");
  driver.click(X + 50, Y + 3 + 10);
  EXPECT_EQ(list->get_selected(), 0);
}

// Images wider than the list start at its left edge and the horizontal bar
// reaches over the widest; narrower ones are centred. The bar shifts both.
TEST_F(BitmapListTest, WideImagesHangOverToTheRight)
{
  make_list();
  rows = {{image(160, 32), 0, ""}, {image(20, 32), 0, ""}};
  driver.tick();
  EXPECT_EQ(drawn_at(rows[0].image), "600,53");
  EXPECT_EQ(drawn_at(rows[1].image), "640,90");
  EXPECT_EQ(list->get_horizontal_bar()->get_max(), 60);

  list->get_horizontal_bar()->set_value(30);
  driver.tick();
  EXPECT_EQ(drawn_at(rows[0].image), "570,53");
  EXPECT_EQ(drawn_at(rows[1].image), "610,90");
}

// A selection set below the shown rows scrolls one row a frame until it is
// fully in view; a row taller than the list stops as the first row instead
// of swinging between two positions.
TEST_F(BitmapListTest, ANewSelectionScrollsIntoViewOneRowAFrame)
{
  make_list();
  set_rows(10);
  driver.tick();
  list->set_selected(9);
  std::vector<int> first;
  for (int i = 0; i < 9; ++i) {
    driver.tick();
    first.push_back(list->get_first_visible());
  }
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5, 5}));

  set_rows(7);
  rows[3].image = image(32, 300);
  driver.tick();
  list->set_selected(3);
  first.clear();
  for (int i = 0; i < 9; ++i) {
    driver.tick();
    first.push_back(list->get_first_visible());
  }
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3, 3}));
}

TEST_F(BitmapListTest, PressingAndMovingSelectsWhileBareMovesOnlyShowTheTooltip)
{
  make_list();
  set_rows(4);
  driver.tick();
  driver.move(X + 50, row_middle(1));
  EXPECT_EQ(list->get_selected(), 0);
  EXPECT_STREQ(list->get_tooltip(), "r1");

  driver.press(X + 50, row_middle(0));
  list->clear_changed();
  driver.move(X + 50, row_middle(1));
  driver.move(X + 50, row_middle(2));
  EXPECT_EQ(list->get_selected(), 2);
  EXPECT_TRUE(list->is_changed());
  driver.release();

  driver.move(X + 50, row_middle(3));
  EXPECT_EQ(list->get_selected(), 2);
  EXPECT_STREQ(list->get_tooltip(), "r3");
  driver.move(X + 50, Y + H - 20);
  EXPECT_STREQ(list->get_tooltip(), "");
}

// A press whose release the list doesn't see as its own (released outside
// it, or while a dialog had the input) ends anyway: coming back only hovers.
TEST_F(BitmapListTest, APressEndsWithAnyReleaseOrWhenTheListIsLeft)
{
  make_list();
  set_rows(4);
  driver.tick();
  struct CASE {
    const char* what;
    std::function<void()> release;
  };
  const CASE cases[] = {
      {"released outside",
       [&] {
         driver.move(X - 50, row_middle(0));
         driver.release();
       }},
      {"released under a dialog",
       [&] {
         ZEPHGUI dialog;
         zgui_control->push_modal(&dialog);
         driver.release();
         zgui_control->pop_modal();
       }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    list->set_selected(0);
    driver.press(X + 50, row_middle(0));
    c.release();
    driver.move(X + 50, row_middle(2));
    driver.move(X + 50, row_middle(3));
    EXPECT_EQ(list->get_selected(), 0);
    EXPECT_STREQ(list->get_tooltip(), "r3");
  }
}

TEST_F(BitmapListTest, DraggingBelowScrollsOneRowEveryTenTicks)
{
  make_list();
  set_rows(20);
  driver.tick();
  driver.press(X + 50, row_middle(0));
  driver.move(X + 50, row_middle(0));
  driver.move(X + 50, Y + H + 30);
  std::vector<int> steps;  // the ticks at which the first row moved
  int last = list->get_first_visible();
  for (int t = 1; t <= 25; ++t) {
    driver.tick();
    if (list->get_first_visible() != last) {
      EXPECT_EQ(list->get_first_visible(), last + 1);
      last = list->get_first_visible();
      steps.push_back(t);
    }
  }
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1] - steps[0], 10);
  EXPECT_EQ(steps[2] - steps[1], 10);

  driver.release();
  const int at_drop = list->get_first_visible();
  driver.tick(25);
  EXPECT_EQ(list->get_first_visible(), at_drop);
}
