/*
 * Tests the menu fade, which widgets join by getting a record in menu_state.fade_list that each
 * MENU_update advances. In the checks below, button outlines are traced one at a time as
 * menu_state.current, 32 pixels a tick, and a button's fade starts in the tick its tracing
 * completes. Text widgets fade from the first tick. Alpha rises 0.05 a tick until it reaches
 * MENU_FADE_ALPHA, and then the widget's record is removed. A separate test checks the traced
 * point and partial outline along a rectangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/zgui_button.h"
#include "gui/zgui_text.h"
#include "menu/menu_fade.h"
#include "menu/menu_form.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"

namespace {

class MenuFadeTest : public MENU_HEADLESS_TEST {
 protected:
  void SetUp() override
  {
    MENU_HEADLESS_TEST::SetUp();
    menu_load_gfx();
  }
  SHAPE* add(int32_t type, int32_t x, int32_t y, int32_t w, int32_t h)
  {
    // The fixture owns each shape, and it must outlive its fade record.
    widgets.push_back(std::make_unique<SHAPE>(type, x, y, w, h));
    MENU_add_fade_widget(widgets.back().get());
    return widgets.back().get();
  }
  void TearDown() override
  {
    // Records are cleared before the widgets they point at are destroyed.
    MENU_clear_fade_widgets();
    widgets.clear();
    MENU_HEADLESS_TEST::TearDown();
  }
  int32_t records() const { return menu_state.fade_list->get_count(); }

  std::vector<std::unique_ptr<SHAPE>> widgets;
};

// Two menu buttons and a label, as a form registers them: the first button
// traces while the label fades; the second becomes current in the tick the
// first completes and traces from the next, while the first fades.
TEST_F(MenuFadeTest, ButtonsTraceOneAfterAnotherWhileLabelsFade)
{
  std::unique_ptr<ZEPHGUI> form(menu_new_form());
  ZEPHGUI* b1 = menu_add_button(form.get(), "One", 150, 194, 0, 1);
  ZEPHGUI* b2 = menu_add_button(form.get(), "Two", 450, 194, 0, 2);
  ZEPHGUI* label = menu_add_label(form.get(), "Label", 202, 184, 240);
  for (ZEPHGUI* w : {b1, b2, label})
    EXPECT_EQ(w->get_alpha(), 0.0f);
  EXPECT_EQ(menu_state.current, nullptr);

  MENU_update();
  ASSERT_NE(menu_state.current, nullptr);
  EXPECT_EQ(menu_state.current->widget, b1);
  EXPECT_EQ(menu_state.current->traced, 0);
  EXPECT_FLOAT_EQ(label->get_alpha(), 0.05f);

  // 380 pixels of outline at 32 a tick.
  for (int tick = 2; tick <= 12; ++tick)
    MENU_update();
  EXPECT_EQ(menu_state.current->widget, b1);
  // Tick 1 starts b1 at 0, so ticks 2-12 add 11 x 32 = 352. The next 32 would pass 380, so b1
  // completes in tick 13.
  EXPECT_EQ(menu_state.current->traced, 352);
  EXPECT_EQ(b1->get_alpha(), 0.0f);

  MENU_update();  // tick 13
  ASSERT_NE(menu_state.current, nullptr);
  EXPECT_EQ(menu_state.current->widget, b2);
  EXPECT_EQ(menu_state.current->traced, 0);
  EXPECT_FLOAT_EQ(b1->get_alpha(), 0.05f);

  MENU_update();  // tick 14
  EXPECT_EQ(menu_state.current->traced, 32);
  EXPECT_FLOAT_EQ(b1->get_alpha(), 0.10f);

  // The label's sixteenth step lands on 0.8 exactly, and its record goes.
  MENU_update();
  MENU_update();
  // Sixteen steps of 0.05 from tick 1 give 0.8 in tick 16.
  EXPECT_EQ(label->get_alpha(), MENU_FADE_ALPHA);
  EXPECT_EQ(records(), 2);

  // b1 reaches 0.8 in tick 28; b2, traced in ticks 14-25, in tick 40.
  for (int tick = 17; tick <= 28; ++tick)
    MENU_update();
  // b1 fades from tick 13, so its sixteenth step falls in tick 28.
  EXPECT_EQ(b1->get_alpha(), MENU_FADE_ALPHA);
  EXPECT_EQ(records(), 1);
  EXPECT_EQ(menu_state.current, nullptr);
  for (int tick = 29; tick <= 39; ++tick)
    MENU_update();
  EXPECT_LT(b2->get_alpha(), MENU_FADE_ALPHA);
  MENU_update();
  EXPECT_EQ(b2->get_alpha(), MENU_FADE_ALPHA);
  EXPECT_EQ(records(), 0);
  MENU_update();
  EXPECT_EQ(b2->get_alpha(), MENU_FADE_ALPHA) << "a widget whose record went is left alone";
}

TEST_F(MenuFadeTest, AFormOfLabelsNeverHasACurrentRecord)
{
  std::vector<SHAPE*> labels;
  for (int i = 0; i < 3; ++i)
    labels.push_back(add(ZEPHGUI_TYPE_TEXT, 100, 100 + 20 * i, 240, 17));
  for (int tick = 1; tick <= 16; ++tick) {
    MENU_update();
    EXPECT_EQ(menu_state.current, nullptr) << tick;
  }
  for (SHAPE* l : labels)
    EXPECT_EQ(l->get_alpha(), MENU_FADE_ALPHA);
  EXPECT_EQ(records(), 0);
  // Phase grows 0.2 per update: 16 ticks give 3.2.
  EXPECT_FLOAT_EQ(menu_state.phase, 16 * 0.2f);
}

// A new form starts from scratch: clearing forgets the record being traced.
TEST_F(MenuFadeTest, ClearingForgetsEveryRecordAndTheCurrentOne)
{
  add(ZEPHGUI_TYPE_BUTTON, 0, 0, 160, 30);
  add(ZEPHGUI_TYPE_TEXT, 0, 40, 100, 17);
  MENU_update();
  ASSERT_NE(menu_state.current, nullptr);
  MENU_clear_fade_widgets();
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(menu_state.current, nullptr);
  MENU_update();
  EXPECT_EQ(menu_state.current, nullptr);
}

struct POINT_CASE {
  int32_t t;
  MENU_POINT point;
  std::vector<MENU_LINE> outline;
};

// A 160 by 30 rectangle at (100, 50): right 260, bottom 80, perimeter 380.
TEST(MenuTrace, TracedPointAndPartialOutlineAlongTheRectangle)
{
  // Outline lines are inset one pixel from the traced point's corner, so the top runs from 101,51
  // to 260,51. At t=165 that is 160 along the top plus 5 down the right side: point 260,55, with
  // the partial line ending at y 56.
  const MENU_LINE top{101, 51, 260, 51}, right{260, 51, 260, 80}, bottom{260, 80, 101, 80},
      left{101, 80, 101, 51};
  const POINT_CASE cases[] = {
      {0, {100, 50}, {{101, 51, 101, 51}}},
      {1, {101, 50}, {{101, 51, 102, 51}}},
      {160, {260, 50}, {top}},
      {165, {260, 55}, {top, {260, 51, 260, 56}}},
      {190, {260, 80}, {top, right}},
      {191, {259, 80}, {top, right, {260, 80, 259, 80}}},
      {350, {100, 80}, {top, right, bottom}},
      {360, {100, 70}, {top, right, bottom, {101, 80, 101, 70}}},
      {380, {100, 50}, {top, right, bottom, left}},
  };
  for (const POINT_CASE& c : cases) {
    SCOPED_TRACE(c.t);
    const MENU_POINT p = menu_traced_point(100, 50, 160, 30, c.t);
    EXPECT_EQ(p.x, c.point.x);
    EXPECT_EQ(p.y, c.point.y);
    MENU_LINE lines[4];
    const int32_t n = menu_partial_outline(100, 50, 160, 30, c.t, lines);
    ASSERT_EQ(n, int32_t(c.outline.size()));
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(lines[i].x1, c.outline[i].x1) << i;
      EXPECT_EQ(lines[i].y1, c.outline[i].y1) << i;
      EXPECT_EQ(lines[i].x2, c.outline[i].x2) << i;
      EXPECT_EQ(lines[i].y2, c.outline[i].y2) << i;
    }
  }
}

}  // namespace
