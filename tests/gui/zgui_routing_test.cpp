#include <gtest/gtest.h>

#include <allegro.h>

#include <functional>
#include <string>
#include <vector>

#include "base/input_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui_fixture.h"
#include "probe.h"

namespace {

using LOG = std::vector<std::string>;

class GuiRoutingTest : public GUI_HEADLESS_TEST {
 protected:
  void SetUp() override
  {
    GUI_HEADLESS_TEST::SetUp();
    log_top_dialog(&log);
  }
  void TearDown() override
  {
    log_top_dialog(nullptr);
    GUI_HEADLESS_TEST::TearDown();
  }

  // What the probes handled in the next tick.
  LOG tick_log()
  {
    log.clear();
    tick();
    return log;
  }

  LOG log;
};

// A frame F with a button B in the top dialog; a modal M with a button MB,
// owned by the test.
struct TREE {
  explicit TREE(LOG& log)
      : f(new PROBE(log, "F", 10, 10, 200, 200)),
        b(new PROBE(log, "B", 20, 20, 50, 30)),
        m(new PROBE(log, "M", 300, 300, 200, 200)),
        mb(new PROBE(log, "MB", 320, 320, 50, 30))
  {
    f->add_child(b);
    zgui_control->add_object(f);
    m->add_child(mb);
  }
  ~TREE()
  {
    while (zgui_control->get_modal_top())
      zgui_control->pop_modal();
    delete m;
    delete f;
  }
  PROBE* f;
  PROBE* b;
  PROBE* m;
  PROBE* mb;
};

}  // namespace

// Each input event, with the pointer resting on B (or on MB under the modal),
// where it came over the frame:
// what the probes handle in the tick that reads it. Under a modal only the
// modal's tree hears anything; mouse events carry the pointer's position.
TEST_F(GuiRoutingTest, EveryInputEventReachesTheActiveRoot)
{
  using INJECT = std::function<void(GuiRoutingTest&)>;
  auto flags = [](int f) { return INJECT([f](GuiRoutingTest& t) { t.mouse(f); }); };
  // Two presses inside the double-click time: the tick of the first is not
  // the one looked at.
  auto twice = [](int f) {
    return INJECT([f](GuiRoutingTest& t) {
      t.mouse(f);
      t.tick();
      t.mouse(f);
    });
  };
  struct ROW {
    const char* what;
    INJECT inject;
    LOG plain;
    LOG modal;
  };
  const ROW rows[] = {
      {"0 left up", flags(MOUSE_FLAG_LEFT_UP), {"T:3(25,25)", "F:3(25,25)", "B:3(25,25)"},
       {"M:3(325,325)", "MB:3(325,325)"}},
      {"1 left down", flags(MOUSE_FLAG_LEFT_DOWN), {"T:2(25,25)", "F:2(25,25)", "B:2(25,25)"},
       {"M:2(325,325)", "MB:2(325,325)"}},
      {"2 left double-click", twice(MOUSE_FLAG_LEFT_DOWN),
       {"T:4(25,25)", "T:2(25,25)", "F:4(25,25)", "F:2(25,25)", "B:4(25,25)", "B:2(25,25)"},
       {"M:4(325,325)", "M:2(325,325)", "MB:4(325,325)", "MB:2(325,325)"}},
      {"3 right up", flags(MOUSE_FLAG_RIGHT_UP), {"T:9(25,25)", "F:9(25,25)", "B:9(25,25)"},
       {"M:9(325,325)", "MB:9(325,325)"}},
      {"4 right down", flags(MOUSE_FLAG_RIGHT_DOWN), {"T:8(25,25)", "F:8(25,25)", "B:8(25,25)"},
       {"M:8(325,325)", "MB:8(325,325)"}},
      {"5 right double-click", twice(MOUSE_FLAG_RIGHT_DOWN),
       {"T:10(25,25)", "T:8(25,25)", "F:10(25,25)", "F:8(25,25)", "B:10(25,25)", "B:8(25,25)"},
       {"M:10(325,325)", "M:8(325,325)", "MB:10(325,325)", "MB:8(325,325)"}},
      {"6 middle up", flags(MOUSE_FLAG_MIDDLE_UP), {"T:6(25,25)", "F:6(25,25)", "B:6(25,25)"},
       {"M:6(325,325)", "MB:6(325,325)"}},
      {"7 middle down", flags(MOUSE_FLAG_MIDDLE_DOWN), {"T:5(25,25)", "F:5(25,25)", "B:5(25,25)"},
       {"M:5(325,325)", "MB:5(325,325)"}},
      {"8 middle double-click", twice(MOUSE_FLAG_MIDDLE_DOWN),
       {"T:7(25,25)", "T:5(25,25)", "F:7(25,25)", "F:5(25,25)", "B:7(25,25)", "B:5(25,25)"},
       {"M:7(325,325)", "M:5(325,325)", "MB:7(325,325)", "MB:5(325,325)"}},
      // Down the chain of hover children; the root itself gets none.
      {"9 wheel",
       [](GuiRoutingTest& t) {
         t.input.z = -2;
         t.mouse(MOUSE_FLAG_MOVE_Z);
       },
       {"F:12(-2)", "B:12(-2)"},
       {"MB:12(-2)"}},
      {"10 mouse move",
       [](GuiRoutingTest& t) {
         const int d = zgui_control->get_modal_top() ? 300 : 0;
         t.move(30 + d, 28 + d);
       },
       {"T:11(30,28)", "F:11(30,28)", "B:11(30,28)"},
       {"M:11(330,328)", "MB:11(330,328)"}},
      {"11 key typed", [](GuiRoutingTest& t) { t.input.type(KEY_A, 'a'); },
       {"T:13(97,0,1)", "F:13(97,0,1)", "B:13(97,0,1)"},
       {"M:13(97,0,1)", "MB:13(97,0,1)"}},
      // The release of a key that went down a tick before (the fake's
      // character of a scancode is 1000 + the scancode).
      {"12 key released",
       [](GuiRoutingTest& t) {
         t.input.keys[KEY_A] = true;
         t.tick();
         t.input.keys[KEY_A] = false;
       },
       {"T:14(1001,0,1)", "F:14(1001,0,1)", "B:14(1001,0,1)"},
       {"M:14(1001,0,1)", "MB:14(1001,0,1)"}},
  };

  for (const ROW& row : rows) {
    for (bool modal : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (modal ? ", under a modal" : ""));
      TREE tree(log);
      if (modal)
        zgui_control->push_modal(tree.m);
      // Over the frame, then onto its button, so both are hovered.
      const int d = modal ? 300 : 0;
      move(15 + d, 15 + d);
      tick();
      move(25 + d, 25 + d);
      tick(INPUT_CONTROL::DOUBLE_CLICK_TICKS + 1);
      log.clear();
      row.inject(*this);
      EXPECT_EQ(tick_log(), modal ? row.modal : row.plain);
    }
  }
}

TEST_F(GuiRoutingTest, TheTopDialogIsUpdatedUnderAModal)
{
  TREE tree(log);
  zgui_control->push_modal(tree.m);
  EVENT result(ZEPHGUI_EV_RESULT);
  result.data[0] = 7;
  tree.b->post_event(result);
  EXPECT_EQ(tick_log(), LOG({"B:18(7)"}));
  EXPECT_EQ(tree.b->get_result(), 7);
  tree.b->reset_result();
  EXPECT_EQ(tree.b->get_result(), -1);
}

// Pushing a modal leaves every hovered widget below it, the previous modal's
// included; nothing is entered again after a pop until the pointer moves.
TEST_F(GuiRoutingTest, PushingAModalLeavesWhatWasHovered)
{
  TREE tree(log);
  // Onto the frame first: a frame entered straight on its button is never
  // hovered itself.
  move(15, 15);
  tick();
  move(25, 25);
  tick();
  ASSERT_TRUE(tree.f->is_hovered());
  ASSERT_TRUE(tree.b->is_hovered());

  zgui_control->push_modal(tree.m);
  // B is left by F's hit-testing and hears F's own leave as F's child.
  EXPECT_EQ(tick_log(), LOG({"F:1(-1,-1)", "B:1(-1,-1)", "B:1(-1,-1)"}));
  EXPECT_FALSE(tree.f->is_hovered());
  EXPECT_FALSE(tree.b->is_hovered());

  move(325, 325);
  tick();
  ASSERT_TRUE(tree.mb->is_hovered());
  PROBE top(log, "M2", 600, 0, 100, 100);
  zgui_control->push_modal(&top);
  EXPECT_EQ(top.get_modal_below(), tree.m);
  // Only the top modal is updated: the modal below hears its leave once it
  // is the top again.
  EXPECT_EQ(tick_log(), LOG());
  zgui_control->pop_modal();
  EXPECT_EQ(top.get_modal_below(), nullptr);
  EXPECT_EQ(zgui_control->get_modal_top(), tree.m);
  EXPECT_EQ(tick_log(), LOG({"MB:1(-1,-1)"}));
  EXPECT_FALSE(tree.mb->is_hovered());
  EXPECT_EQ(tick_log(), LOG());
}

// A modal top that flags itself DELETE is popped and deleted in the tick's
// modal step, so the top dialog's update of that tick already runs without
// it; the modal below becomes the top.
TEST_F(GuiRoutingTest, ADeletedModalTopGoesBeforeTheTopDialogsUpdate)
{
  TREE tree(log);
  zgui_control->push_modal(tree.m);
  PROBE* closing = new PROBE(log, "C", 0, 0, 10, 10);
  zgui_control->push_modal(closing);
  closing->set_flags(ZEPHGUI_FLAG_DELETE);
  tree.f->on_update = [this](PROBE&) {
    const PROBE* top = static_cast<const PROBE*>(zgui_control->get_modal_top());
    log.push_back(top ? "F:update under " + top->get_name() : "F:update without a modal");
  };
  EXPECT_EQ(tick_log(), LOG({"C:deleted", "F:update under M"}));
  tree.f->on_update = nullptr;
}

// Hit-testing along a path over a frame F with two overlapping buttons B1, B2
// (B1 first) and a disabled sub-frame D with a button DB: the exact enter (0),
// leave (1) and move (11) events.
TEST_F(GuiRoutingTest, HitTestingAlongAPointerPath)
{
  PROBE* f = new PROBE(log, "F", 100, 100, 300, 200);
  PROBE* b1 = new PROBE(log, "B1", 120, 120, 60, 30);
  PROBE* b2 = new PROBE(log, "B2", 150, 130, 60, 30);
  PROBE* d = new PROBE(log, "D", 250, 200, 100, 80);
  PROBE* db = new PROBE(log, "DB", 260, 210, 40, 20);
  f->add_child(b1);
  f->add_child(b2);
  f->add_child(d);
  d->add_child(db);
  d->set_flags(ZEPHGUI_FLAG_DISABLED);
  zgui_control->add_object(f);

  struct STEP {
    int x, y;
    LOG events;
    std::vector<const PROBE*> hovered;
  };
  const STEP steps[] = {
      {50, 50, {"T:11(50,50)"}, {}},
      {110, 110, {"T:11(110,110)", "F:11(110,110)", "F:0(110,110)"}, {f}},
      // Both buttons hold the point: the first takes it, the second still
      // hears the move; F stays hovered without a leave.
      {160, 135, {"T:11(160,135)", "F:11(160,135)", "B1:11(160,135)", "B1:0(160,135)", "B2:11(160,135)"},
       {f, b1}},
      // Edges belong to the button: B2 runs to x 210.
      {210, 135, {"T:11(210,135)", "F:11(210,135)", "B1:1(210,135)", "B2:11(210,135)", "B2:0(210,135)"},
       {f, b2}},
      // Over the disabled sub-frame: nothing for it or its button.
      {270, 215, {"T:11(270,215)", "F:11(270,215)", "B2:1(270,215)"}, {f}},
      // Off the screen: F leaves, and its children hear F's leave.
      {-1, -1, {"F:1(-1,-1)", "B1:1(-1,-1)", "B2:1(-1,-1)", "D:1(-1,-1)"}, {}},
  };
  for (const STEP& step : steps) {
    SCOPED_TRACE(testing::Message() << step.x << "," << step.y);
    move(step.x, step.y);
    EXPECT_EQ(tick_log(), step.events);
    for (const PROBE* p : {f, b1, b2, d, db}) {
      bool expected = false;
      for (const PROBE* h : step.hovered)
        expected |= h == p;
      EXPECT_EQ(p->is_hovered(), expected) << p->get_name();
    }
    if (step.x == 270) {
      // Keys reach the disabled subtree within the same tick; the button
      // press does not.
      input.type(KEY_A, 'a');
      mouse(MOUSE_FLAG_LEFT_DOWN);
      EXPECT_EQ(tick_log(), LOG({"T:2(270,215)", "T:13(97,0,1)", "F:2(270,215)", "F:13(97,0,1)", "B1:2(270,215)",
                                 "B1:13(97,0,1)", "B2:2(270,215)", "B2:13(97,0,1)", "D:13(97,0,1)",
                                 "DB:13(97,0,1)"}));
      mouse(MOUSE_FLAG_LEFT_UP);
      tick();
    }
  }
  delete f;
}

// The first move after a press on a hovered DRAGGABLE widget only starts the
// drag; later moves send 16 with the step since the previous move, the
// release 17 after the release's own broadcast.
TEST_F(GuiRoutingTest, DragStartsOnTheFirstMoveAndDropsOnRelease)
{
  PROBE* w = new PROBE(log, "W", 100, 100, 50, 50);
  w->set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  zgui_control->add_object(w);
  move(110, 110);
  tick();
  left(true);
  EXPECT_EQ(tick_log(), LOG({"T:2(110,110)", "W:2(110,110)"}));
  ASSERT_TRUE(w->is_pressed());

  move(115, 112);
  EXPECT_EQ(tick_log(), LOG({"T:11(115,112)", "W:11(115,112)"}));
  EXPECT_EQ(zgui_control->get_dragged(), w);
  move(120, 118);
  EXPECT_EQ(tick_log(), LOG({"T:11(120,118)", "W:11(120,118)", "W:16(5,6,120,118)"}));
  // Dragged beyond the widget, it still follows.
  move(300, 90);
  EXPECT_EQ(tick_log(), LOG({"T:11(300,90)", "W:1(300,90)", "W:16(180,-28,300,90)"}));
  left(false);
  EXPECT_EQ(tick_log(), LOG({"T:3(300,90)", "W:3(300,90)", "W:17()"}));
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);

  // A widget that is not DRAGGABLE is never dragged.
  w->clear_flags(ZEPHGUI_FLAG_DRAGGABLE);
  move(110, 110);
  tick();
  left(true);
  tick();
  move(120, 120);
  tick();
  move(130, 130);
  tick();
  EXPECT_EQ(zgui_control->get_dragged(), nullptr);
  left(false);
  tick();
  delete w;
}

// While inactive the control is no receiver: what is typed or clicked then
// is never seen, also after activate.
TEST_F(GuiRoutingTest, InputWhileInactiveIsNeverSeen)
{
  TREE tree(log);
  zgui_control->deactivate();
  EXPECT_FALSE(input_control->is_mouse_hooked());
  input.type(KEY_A, 'a');
  input.keys[KEY_B] = true;
  move(25, 25);
  mouse(MOUSE_FLAG_LEFT_DOWN);
  tick();
  input.keys[KEY_B] = false;
  EXPECT_EQ(tick_log(), LOG());

  zgui_control->activate();
  EXPECT_TRUE(input_control->is_mouse_hooked());
  EXPECT_EQ(tick_log(), LOG());
  input.type(KEY_C, 'c');
  EXPECT_EQ(tick_log(), LOG({"T:13(99,0,3)", "F:13(99,0,3)", "B:13(99,0,3)"}));
}
