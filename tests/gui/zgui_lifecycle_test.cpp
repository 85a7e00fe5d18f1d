#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui_fixture.h"
#include "probe.h"

// Lifecycle checks run without a display so that the leak and use-after-free
// checks see them.

namespace {

using LOG = std::vector<std::string>;

class GuiLifecycleTest : public GUI_HEADLESS_TEST {
 protected:
  PROBE* probe(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, ZEPHGUI* parent = nullptr)
  {
    PROBE* p = new PROBE(log, name, x, y, w, h);
    if (parent)
      parent->add_child(p);
    else
      zgui_control->add_object(p);
    return p;
  }
  void log_updates(PROBE* p)
  {
    p->on_update = [this](PROBE& self) { log.push_back(self.get_name() + ":update"); };
  }
  // A drag of w under way: pressed, then moved twice.
  void start_drag(int x, int y)
  {
    move(x, y);
    tick();
    left(true);
    tick();
    move(x + 5, y);
    tick();
    move(x + 10, y);
    tick();
  }
  // The drag and drop events of a move to (x, y) and the release there.
  LOG finish_drag(int x, int y)
  {
    log.clear();
    move(x, y);
    tick();
    left(false);
    tick();
    return drags();
  }
  // What reached the probes of drag and drop.
  LOG drags() const
  {
    LOG out;
    for (const std::string& l : log)
      if (l.find(":16(") != std::string::npos || l.find(":17(") != std::string::npos)
        out.push_back(l);
    return out;
  }

  LOG log;
};

}  // namespace

TEST_F(GuiLifecycleTest, AFlaggedChildGoesAfterEverySiblingWasUpdated)
{
  PROBE* a = probe("A", 0, 0, 10, 10);
  PROBE* b = probe("B", 20, 0, 10, 10);
  PROBE* c = probe("C", 40, 0, 10, 10);
  for (PROBE* p : {a, b, c})
    log_updates(p);
  b->on_update = [this](PROBE& self) {
    log.push_back("B:update");
    self.set_flags(ZEPHGUI_FLAG_DELETE);
  };
  tick();
  EXPECT_EQ(log, LOG({"A:update", "B:update", "C:update", "B:deleted"}));
  EXPECT_FALSE(zgui_control->get_top_dialog()->has_child(b));
  EXPECT_EQ(zgui_control->get_top_dialog()->get_children()->get_count(), 2);
}

// A subtree deleted while its button has the focus, the hover and the drag:
// the control forgets all three at once, and the pointer and the release that
// follow go nowhere.
TEST_F(GuiLifecycleTest, DeletingASubtreeDetachesItAndForgetsFocusHoverAndDrag)
{
  PROBE* f = probe("F", 100, 100, 200, 200);
  PROBE* b = probe("B", 120, 120, 50, 30, f);
  b->set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  move(110, 110);
  tick();
  start_drag(130, 130);
  zgui_control->set_focus(b);
  ASSERT_EQ(zgui_control->get_dragged(), b);
  ASSERT_EQ(zgui_control->get_hover(), b);
  ASSERT_TRUE(b->has_focus());

  delete f;
  EXPECT_EQ(zgui_control->get_top_dialog()->get_children()->get_count(), 0);
  EXPECT_EQ(zgui_control->get_top_dialog()->get_hover_child(), nullptr);
  EXPECT_EQ(zgui_control->get_focus(), nullptr);
  EXPECT_EQ(zgui_control->get_hover(), nullptr);
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);
  EXPECT_EQ(zgui_control->get_tooltip_delay(), ZEPHGUI_CONTROL::TOOLTIP_DELAY);

  EXPECT_EQ(finish_drag(200, 200), LOG());
}

// The join form's case: a drag on a list, then the form goes (its owner flags
// it) while the button is still held.
TEST_F(GuiLifecycleTest, AWidgetDeletedMidDragGetsNoDragOrDrop)
{
  PROBE* form = probe("FORM", 100, 100, 300, 300);
  PROBE* list = probe("LIST", 110, 110, 100, 100, form);
  list->set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  move(105, 105);
  tick();
  start_drag(150, 150);
  EXPECT_EQ(drags(), LOG({"LIST:16(5,0,160,150)"}));

  form->set_flags(ZEPHGUI_FLAG_DELETE);
  tick();
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);
  EXPECT_EQ(finish_drag(170, 150), LOG());
}

// A drag can't outlive the screen it began on: after deactivate and activate
// the widget, still alive, gets neither further drag steps nor the drop.
TEST_F(GuiLifecycleTest, ADragEndsAcrossDeactivateAndActivate)
{
  PROBE* w = probe("W", 100, 100, 100, 100);
  w->set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  start_drag(150, 150);
  ASSERT_EQ(zgui_control->get_dragged(), w);

  zgui_control->deactivate();
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);
  zgui_control->activate();
  move(170, 150);
  tick();
  EXPECT_EQ(finish_drag(180, 150), LOG());
  EXPECT_TRUE(std::find(log.begin(), log.end(), "W:3(180,150)") != log.end());
}

// A callback that runs a nested loop over the same tree (a blocking dialog
// opened from a key) and deletes its siblings there: the outer walk skips
// them.
TEST_F(GuiLifecycleTest, ANestedUpdateThatDeletesSiblingsIsSafe)
{
  PROBE* a = probe("A", 0, 0, 10, 10);
  PROBE* b = probe("B", 20, 0, 10, 10);
  PROBE* c = probe("C", 40, 0, 10, 10);
  for (PROBE* p : {a, b, c})
    log_updates(p);
  a->on_event = [this, b, c](PROBE&, const EVENT& e) {
    if (e.type != ZEPHGUI_EV_KEY_CHAR)
      return;
    delete b;
    c->set_flags(ZEPHGUI_FLAG_DELETE);
    log.push_back("nested");
    tick();
    log.push_back("back");
  };
  input.type(KEY_A, 'a');
  tick();
  // A's key is handled once (the nested update sees it marked); C hears its
  // own copy and goes in the nested update.
  EXPECT_EQ(log, LOG({"A:update", "A:13(97,0,1)", "B:deleted", "nested", "A:update", "C:update", "C:13(97,0,1)",
                      "C:deleted", "back"}));
  EXPECT_EQ(zgui_control->get_top_dialog()->get_children()->get_count(), 1);
}

// A modal dialog opened from a modal's callback runs its own loop until it
// closes by DELETE: the control deletes it there, once, and the outer modal
// stays the top.
TEST_F(GuiLifecycleTest, ANestedModalClosedByDeleteGoesOnceAndTheOuterStays)
{
  PROBE m(log, "M", 200, 200, 200, 200);
  PROBE* mb = new PROBE(log, "MB", 210, 210, 50, 30);
  m.add_child(mb);
  zgui_control->push_modal(&m);
  mb->on_event = [this, &m](PROBE&, const EVENT& e) {
    if (e.type != ZEPHGUI_EV_KEY_CHAR)
      return;
    PROBE* alert = new PROBE(log, "ALERT", 0, 0, 100, 50);
    int ticks = 0;
    alert->on_update = [&ticks](PROBE& self) {
      if (++ticks == 3)
        self.set_flags(ZEPHGUI_FLAG_DELETE);
    };
    zgui_control->push_modal(alert);
    for (int guard = 0; zgui_control->get_modal_top() != &m && guard < 100; ++guard)
      tick();
  };
  input.type(KEY_A, 'a');
  tick();
  EXPECT_EQ(std::count(log.begin(), log.end(), "ALERT:deleted"), 1);
  EXPECT_EQ(zgui_control->get_modal_top(), &m);
  tick();
  zgui_control->pop_modal();
}

// The control may go with its whole tree alive (the top dialog dies inside
// its shutdown); the widgets find no control and ask nothing of it.
TEST_F(GuiLifecycleTest, TheControlGoesWithItsWidgetsWhileTheGlobalIsNull)
{
  PROBE* f = probe("F", 100, 100, 200, 200);
  PROBE* b = probe("B", 120, 120, 50, 30, f);
  PROBE modal(log, "M", 0, 0, 50, 50);
  move(110, 110);
  tick();
  move(130, 130);
  tick();
  zgui_control->set_focus(b);
  zgui_control->push_modal(&modal);

  log.clear();
  ZEPHGUI_CONTROL* gui = zgui_control;
  zgui_control = nullptr;
  delete gui;
  // The modal object is its owner's and stays.
  EXPECT_EQ(log, LOG({"F:deleted", "B:deleted"}));
}

// A new video mode resizes the top dialog; its children stay where they are.
TEST_F(GuiLifecycleTest, AModeChangeResizesTheTopDialogOnly)
{
  PROBE* f = probe("F", 100, 100, 200, 200);
  gfx_control->set_resolution(1024, 768, false);
  tick();
  const ZEPHGUI* top = zgui_control->get_top_dialog();
  EXPECT_EQ(top->get_x(), 0);
  EXPECT_EQ(top->get_y(), 0);
  EXPECT_EQ(top->get_w(), 1024);
  EXPECT_EQ(top->get_h(), 768);
  EXPECT_EQ(zgui_control->get_screen_width(), 1024);
  EXPECT_EQ(f->get_x(), 100);
  EXPECT_EQ(f->get_w(), 200);
}

TEST_F(GuiLifecycleTest, StartAndShutdownAreGuarded)
{
  zgui_control->init(640, 480);
  EXPECT_TRUE(console_has("! WARNING: ZEPHGUI_CONTROL: already initialized"));
  EXPECT_EQ(zgui_control->get_screen_width(), WIDTH);

  ZEPHGUI_CONTROL fresh;
  fresh.shutdown();
  EXPECT_TRUE(console_has("! WARNING: ZEPHGUI_CONTROL: cannot shutdown - not initialized"));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fresh.activate(), testing::ExitedWithCode(1),
              "ZEPHGUI_CONTROL: tried to activate ZephGUI without proper initialization");
}
