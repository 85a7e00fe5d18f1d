#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tfont.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"
#include "gui_fixture.h"
#include "probe.h"

namespace {

using LINES = std::vector<std::string>;

class GuiDrawTest : public GUI_HEADLESS_TEST {
 protected:
  LINES drawn()
  {
    LINES out = describe_records(recorder.records);
    recorder.records.clear();
    return out;
  }
  // The texts the last frame drew.
  std::vector<GFX_RECORD> texts() const { return GUI_RECORDER::only(recorder.last_frame, GFX_OP_TEXT); }

  std::vector<std::string> log;
};

// The border of a (10, 20, 100, 50) panel of 4 by 4 pieces, in drawing order.
LINES border(const std::string& set)
{
  return {
      "quad '" + set + "_LEFTUP' 10,20 4x4",     "quad '" + set + "_UP' 14,20 96x4",
      "quad '" + set + "_RIGHTUP' 106,20 4x4",   "quad '" + set + "_LEFT' 10,24 4x46",
      "quad '" + set + "_RIGHT' 106,24 4x46",    "quad '" + set + "_DOWN' 14,66 96x4",
      "quad '" + set + "_LEFTDOWN' 10,66 4x4",   "quad '" + set + "_RIGHTDOWN' 106,66 4x4",
  };
}

LINES join(LINES a, const LINES& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const LINES clip_on = {"color 1.00 1.00 1.00 1.00", "clip 10,20 109,69"};
const LINES clip_back = {"clip 0,0 800,600"};

}  // namespace

// The editor's panels stretch their fill; the clip stops a pixel short of the
// far edges, and every piece lies inside it.
TEST_F(GuiDrawTest, APanelIsItsFillThenItsBorderInsideTheClip)
{
  zgui_control->load_gfx("editor.vrn");
  zgui_draw_box(10, 20, 100, 50, false, 1.0f, true);
  EXPECT_EQ(drawn(), join(join(join(clip_on, {"quad 'BOX_FILL' 10,20 100x50"}), border("BOX")), clip_back));

  zgui_draw_box(10, 20, 100, 50, false, 1.0f, false);
  EXPECT_EQ(drawn(), join(join(clip_on, border("BOX")), clip_back));

  zgui_draw_box(10, 20, 100, 50, true, 0.5f, false);
  LINES half = join(join({"color 1.00 1.00 1.00 0.50", "clip 10,20 109,69"}, border("BOXH")), clip_back);
  EXPECT_EQ(drawn(), half);
}

// The menu's panels tile a 32 by 32 fill from the corner: rows end past the
// right edge, the fill ends after a tile below the bottom.
TEST_F(GuiDrawTest, ATiledFillRunsPastTheEdgesUnderTheClip)
{
  zgui_draw_box(10, 20, 100, 50, false, 1.0f, true);
  LINES tiles;
  for (const char* at : {"10,20", "42,20", "74,20", "106,20", "10,52", "42,52", "74,52", "106,52", "10,84"})
    tiles.push_back(std::string("quad 'BOX_FILL' ") + at + " 32x32");
  EXPECT_EQ(drawn(), join(join(join(clip_on, tiles), border("BOX")), clip_back));
}

// Buttons are always filled, in the set of their state; a state out of range
// draws as a normal button.
TEST_F(GuiDrawTest, ButtonStatesChooseTheirSet)
{
  const struct {
    int state;
    const char* set;
  } rows[] = {{0, "BUT"}, {1, "BUTH"}, {2, "BUTP"}, {7, "BUT"}, {-1, "BUT"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    zgui_draw_button(10, 20, 100, 50, row.state, 1.0f);
    const LINES fill = {std::string("quad '") + row.set + "_FILL' 10,20 100x50"};
    EXPECT_EQ(drawn(), join(join(join(clip_on, fill), border(row.set)), clip_back));
  }
}

// A panel narrower than its two corners still draws both whole; the clip
// keeps them inside.
TEST_F(GuiDrawTest, ANarrowPanelKeepsItsCornersWhole)
{
  zgui_draw_box(10, 20, 6, 50, false, 1.0f, false);
  const LINES got = drawn();
  EXPECT_EQ(got[1], "clip 10,20 15,69");
  EXPECT_EQ(got[2], "quad 'BOX_LEFTUP' 10,20 4x4");
  EXPECT_EQ(got[4], "quad 'BOX_RIGHTUP' 12,20 4x4");
}

// Tooltips: shown once the pointer rested 25 ticks on a widget with a text.
class GuiTooltipTest : public GuiDrawTest {
 protected:
  void SetUp() override
  {
    GuiDrawTest::SetUp();
    widget = new PROBE(log, "W", 0, 0, WIDTH, HEIGHT);
    zgui_control->add_object(widget);
    widget->set_tooltip("Join a game");
  }
  // Whether the last frame showed the tooltip's text.
  bool shown()
  {
    frame();
    for (const GFX_RECORD& t : texts())
      if (t.name == widget->get_tooltip())
        return true;
    return false;
  }
  // The last frame's tooltip text.
  GFX_RECORD text()
  {
    for (const GFX_RECORD& t : texts())
      if (t.name == widget->get_tooltip())
        return t;
    return GFX_RECORD{};
  }
  // Where the last frame put the tooltip's panel (its clip).
  GFX_CLIP panel()
  {
    for (const GFX_RECORD& r : recorder.last_frame)
      if (r.op == GFX_OP_QUAD && r.name == "BOX_FILL")
        return r.clip;
    return GFX_CLIP{};
  }
  void rest_at(int x, int y)
  {
    move(x, y);
    tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY);
  }

  PROBE* widget = nullptr;
};

TEST_F(GuiTooltipTest, ShowsAfterExactlyTwentyFiveQuietTicks)
{
  move(110, 110);
  tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY - 1);
  EXPECT_FALSE(shown());
  tick();
  EXPECT_TRUE(shown());

  // Moving within the widget keeps it; leaving hides it and starts again.
  move(120, 110);
  tick();
  EXPECT_TRUE(shown());
  move(-1, -1);
  tick();
  EXPECT_FALSE(shown());
  EXPECT_EQ(zgui_control->get_tooltip_delay(), ZEPHGUI_CONTROL::TOOLTIP_DELAY);
}

TEST_F(GuiTooltipTest, AHeldButtonStartsTheCountAgain)
{
  move(110, 110);
  input.buttons = 1;
  tick(3 * ZEPHGUI_CONTROL::TOOLTIP_DELAY);
  EXPECT_FALSE(shown());
  input.buttons = 0;
  tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY - 1);
  EXPECT_FALSE(shown());
  tick();
  EXPECT_TRUE(shown());
}

TEST_F(GuiTooltipTest, NoTextNoTooltip)
{
  widget->set_tooltip(nullptr);
  rest_at(110, 110);
  frame();
  EXPECT_EQ(panel().x1, -1);
}

// A dialog opened over a dialog (an alert over the Add Map dialog) covers
// the widget whose tooltip showed: the lower dialog gets no updates while
// the upper one is open, so only the control can take the tooltip away. It
// used to stay over the alert, hiding its text.
TEST_F(GuiTooltipTest, ADialogOpenedOverAnotherHidesTheTooltipBelow)
{
  PROBE dialog(log, "D", 0, 0, WIDTH, HEIGHT);
  PROBE* field = new PROBE(log, "F", 100, 100, 50, 20);
  field->set_tooltip("Enter the ID");
  dialog.add_child(field);
  zgui_control->push_modal(&dialog);
  move(110, 110);
  tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY);
  auto field_tooltip_shown = [&] {
    frame();
    for (const GFX_RECORD& t : texts())
      if (t.name == "Enter the ID")
        return true;
    return false;
  };
  ASSERT_TRUE(field_tooltip_shown());

  PROBE alert(log, "A", 300, 250, 200, 100);
  zgui_control->push_modal(&alert);
  tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY);
  EXPECT_FALSE(field_tooltip_shown());

  // Back in the dialog, the pointer resting on the field shows it again (the
  // field hears of the pointer once it has handled its leave).
  zgui_control->pop_modal();
  move(112, 110);
  tick();
  move(114, 110);
  tick(ZEPHGUI_CONTROL::TOOLTIP_DELAY);
  EXPECT_TRUE(field_tooltip_shown());
  zgui_control->pop_modal();
}

// The panel is the text's width plus two blanks, 1.5 font heights high, 10
// pixels right of and below the pointer; it flips left where it would pass
// the right edge, and is never moved up at the bottom.
TEST_F(GuiTooltipTest, PlacedBesideThePointerAndFlippedAtTheRightEdge)
{
  TFONT* font = zgui_control->get_tooltip_font();
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->get_height(), 12);
  const int w = font->get_length("Join a game") + font->get_length("  ");
  const struct {
    int x, y;
    int panel_x;
  } rows[] = {
      {110, 110, 120},
      {800 - 10 - w, 300, 800 - w},       // just fits
      {800 - 9 - w, 300, 800 - 19 - 2 * w},  // one more pixel: flipped
      {790, 595, 780 - w},                // never moved up: it hangs below the screen
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
    rest_at(row.x, row.y);
    ASSERT_TRUE(shown());
    const GFX_CLIP c = panel();
    EXPECT_EQ(c.x1, row.panel_x);
    EXPECT_EQ(c.y1, row.y + 10);
    EXPECT_EQ(c.x2, row.panel_x + w - 1);
    EXPECT_EQ(c.y2, row.y + 10 + 18 - 1);
    const GFX_RECORD t = text();
    EXPECT_EQ(t.x, row.panel_x + w / 2 - font->get_length("Join a game") / 2);
    EXPECT_EQ(t.y, row.y + 10 + 9 - 6);
    EXPECT_FLOAT_EQ(t.r, 210 / 255.0f);
  }
}

// A long text makes the panel half the screen wide plus the blanks; the text
// is drawn whole, running past the panel.
TEST_F(GuiTooltipTest, ALongTextCapsThePanelButIsNeverCut)
{
  const std::string long_text(300, 'W');
  widget->set_tooltip(long_text.c_str());
  EXPECT_EQ(std::string(widget->get_tooltip()), long_text.substr(0, 254));
  rest_at(110, 110);
  ASSERT_TRUE(shown());
  const GFX_CLIP c = panel();
  TFONT* font = zgui_control->get_tooltip_font();
  EXPECT_EQ(c.x2 - c.x1 + 1, 400 + font->get_length("  "));
  EXPECT_GT(text().w, 400);
}

// Cursor states by name and hot spot, seen where the frame draws the pointer.
TEST_F(GuiDrawTest, CursorStatesSetTheirImageAndHotSpot)
{
  input.x = 100;
  input.y = 100;
  auto pointer = [this]() {
    frame();
    for (const GFX_RECORD& r : recorder.last_frame)
      if (r.op == GFX_OP_QUAD && r.name.rfind("MOUSE_", 0) == 0)
        return describe_record(r);
    return std::string("none");
  };
  EXPECT_EQ(pointer(), "quad 'MOUSE_NORMAL' 100,100 16x16");
  const struct {
    int state;
    const char* drawn;
  } rows[] = {
      {ZEPHGUI_CURSOR_BUSY, "quad 'MOUSE_BUSY' 84,84 32x32"},
      {ZEPHGUI_CURSOR_ROTATE, "quad 'MOUSE_ROTATE' 84,84 32x32"},
      {ZEPHGUI_CURSOR_MOVE, "quad 'MOUSE_MOVE' 84,84 32x32"},
      {ZEPHGUI_CURSOR_SCALE, "quad 'MOUSE_SCALE' 100,100 16x16"},
      {ZEPHGUI_CURSOR_NORMAL, "quad 'MOUSE_NORMAL' 100,100 16x16"},
      // Out of range: nothing changes.
      {5, "quad 'MOUSE_NORMAL' 100,100 16x16"},
      {-1, "quad 'MOUSE_NORMAL' 100,100 16x16"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_EQ(zgui_control->set_mouse_cursor(row.state), row.state);
    EXPECT_EQ(pointer(), row.drawn);
  }

  int32_t x = -7, y = -7;
  EXPECT_TRUE(zgui_cursor_hotspot(ZEPHGUI_CURSOR_BUSY, 31, 21, x, y));
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 10);
  EXPECT_FALSE(zgui_cursor_hotspot(5, 31, 21, x, y));
  EXPECT_EQ(x, 15);

  // An inactive control shows no pointer; neither does one without graphics.
  zgui_control->deactivate();
  EXPECT_EQ(pointer(), "none");
  zgui_control->activate();
  zgui_control->set_mouse_cursor(ZEPHGUI_CURSOR_BUSY);
  zgui_control->unload_gfx();
  EXPECT_EQ(pointer(), "none");
}
