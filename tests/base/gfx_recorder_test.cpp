#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/input_control.h"
#include "base/load_screen.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "support/gfx_fixture.h"
#include "support/input_fake.h"
#include "support/test_data.h"

namespace {

class LIST_RECORDER : public GFX_RECORDER {
 public:
  void record(const GFX_RECORD& r) override { records.push_back(r); }
  void on_frame() override { ++frames; }
  bool accept_mode(int32_t w, int32_t, bool fullscreen) override
  {
    return !(fullscreen && refuse_fullscreen) && w != refused_width;
  }

  std::vector<GFX_RECORD> records;
  int frames = 0;
  bool refuse_fullscreen = false;
  int32_t refused_width = -1;
};

// The dedicated server's start, which never draws, with a recorder: every
// call must still be seen.
class GfxRecorderTest : public GFX_QUICK_START_TEST {
 protected:
  void SetUp() override
  {
    GFX_QUICK_START_TEST::SetUp();
    event_control->register_list(&system_events);
    gfx_set_recorder(&recorder);
  }
  void TearDown() override
  {
    event_control->unregister_list(&system_events);
    gfx_set_recorder(nullptr);
    d_fullscreen = current_fullscreen = 0;
    d_showfps = 1;
    GFX_QUICK_START_TEST::TearDown();
  }

  LIST_RECORDER recorder;
  EVENT_LIST system_events;
};

}  // namespace

TEST_F(GfxRecorderTest, EveryCallIsRecordedWithTheColourAndClipInForce)
{
  BITMAP* b = create_bitmap_ex(32, 8, 8);
  TEXTURE* t = gfx_control->create_texture(b, "PANEL");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->get_gl_id(), 0u);
  ASSERT_NE(default_font, nullptr);

  gfx_control->set_color(1.0f, 0.5f, 0.25f, 0.5f);
  gfx_control->set_clip(10, 20, 109, 69);
  t->draw_scaled(12, 22, 30, 40);
  t->draw(1, 2);
  default_font->textout("hi", 5, 6);
  gfx_control->set_clip(-1, 0, 0, 0);
  gfx_control->line(9, 8, 1, 2);
  gfx_control->rect(5, 5, 1, 1);
  gfx_control->rectfill(8, 9, 2, 3);

  const std::vector<std::string> expected = {
      "color 1.00 0.50 0.25 0.50",
      "clip 10,20 109,69",
      "quad 'PANEL' 12,22 30x40",
      "quad 'PANEL' 1,2 8x8",
      "text 'hi' 5,6 16x8",  // Allegro's own 8 by 8 font
      "clip -1,0 0,0",
      "unbind",
      "line 9,8 1,2",  // lines keep their ends as given
      "unbind",
      "rect 1,1 5,5",
      "unbind",
      "rectfill 2,3 8,9",
  };
  EXPECT_EQ(describe_records(recorder.records), expected);
  const GFX_RECORD& quad = recorder.records[2];
  EXPECT_FLOAT_EQ(quad.g, 0.5f);
  EXPECT_FLOAT_EQ(quad.a, 0.5f);
  EXPECT_EQ(quad.clip.x1, 10);
  EXPECT_EQ(quad.clip.y2, 69);
  EXPECT_EQ(recorder.records.back().clip.x1, -1);

  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

// The dedicated server never sets a mode, but with a recorder the size is
// taken as a window would take it, so screen-sized layouts can be tested.
TEST_F(GfxRecorderTest, ModesStoreTheirSizeAndRefusalsFailAsTheDriversDo)
{
  EXPECT_TRUE(gfx_control->set_resolution(640, 480, false));
  EXPECT_EQ(screen_width, 640);
  EXPECT_EQ(screen_height, 480);
  EXPECT_EQ(current_fullscreen, 0);
  EVENT* e = system_events.get_next();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, SYS_VIDEO_MODE);
  EXPECT_EQ(e->data[0], 640);
  EXPECT_EQ(e->data[1], 480);
  system_events.remove(e);

  EXPECT_TRUE(gfx_control->set_resolution(800, 600, true));
  EXPECT_EQ(current_fullscreen, 1);
  EXPECT_EQ(gfx_control->get_clip().x2, 800);

  // A refused full screen falls back to a window of the same size.
  recorder.refuse_fullscreen = true;
  EXPECT_TRUE(gfx_control->set_resolution(1024, 768, true));
  EXPECT_EQ(screen_width, 1024);
  EXPECT_EQ(d_fullscreen, 0);
  EXPECT_EQ(current_fullscreen, 0);
  EXPECT_TRUE(console_has("! ERROR: GFX_CONTROL: unable to set 1024x768 full screen, using a window"));
  EXPECT_TRUE(recorder.records.empty());

  recorder.refused_width = 320;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(gfx_control->set_resolution(320, 200, false), testing::ExitedWithCode(1),
              "Unable to set 320x200 resolution");
}

// The frame's end is recorded and reported; the pointer is drawn where the
// The editor's resolution menu must survive a mode the machine can't do: the
// refusal comes back to the caller, who sets the old mode again.
TEST_F(GfxRecorderTest, TriedModeThatIsRefusedAnswersFalseAndLeavesNoMode)
{
  ASSERT_TRUE(gfx_control->try_resolution(800, 600, false));
  EXPECT_EQ(screen_width, 800);
  while (EVENT* e = system_events.get_next())
    system_events.remove(e);

  recorder.refused_width = 1280;
  for (bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen);
    d_fullscreen = 0;
    EXPECT_FALSE(gfx_control->try_resolution(1280, 1024, fullscreen));
    EXPECT_EQ(screen_width, -1);
    EXPECT_EQ(screen_height, -1);
    EXPECT_EQ(d_fullscreen, 0);
    EXPECT_EQ(system_events.get_next(), nullptr);
    EXPECT_TRUE(console_has("! ERROR: GFX_CONTROL: unable to set 1280x1024 resolution"));

    EXPECT_TRUE(gfx_control->set_resolution(800, 600, false));
    EXPECT_EQ(screen_width, 800);
    EVENT* e = system_events.get_next();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, SYS_VIDEO_MODE);
    system_events.remove(e);
  }

  // A refused full screen still falls back to a window, as set_resolution's.
  recorder.refused_width = -1;
  recorder.refuse_fullscreen = true;
  EXPECT_TRUE(gfx_control->try_resolution(1024, 768, true));
  EXPECT_EQ(screen_width, 1024);
  EXPECT_EQ(current_fullscreen, 0);
}

// input control's source has it.
TEST_F(GfxRecorderTest, FlipRecordsTheFrameWithThePointerAndCallsOnFrame)
{
  gfx_control->set_resolution(800, 600, false);
  FAKE_INPUT fake;
  fake.x = 50;
  fake.y = 60;
  input_control = new INPUT_CONTROL(fake);
  BITMAP* b = create_bitmap_ex(32, 16, 16);
  TEXTURE* pointer = gfx_control->create_texture(b, "POINTER");
  gfx_control->set_mouse_pointer(pointer);
  gfx_control->set_cursor_hotspot(8, 4);
  gfx_control->set_pointer_visible(true);
  d_showfps = 0;

  gfx_control->flip();
  const std::vector<std::string> expected = {
      "clip -1,0 0,0",
      "color 1.00 1.00 1.00 1.00",
      "quad 'POINTER' 42,56 16x16",
      "frame",
  };
  EXPECT_EQ(describe_records(recorder.records), expected);
  EXPECT_EQ(recorder.frames, 1);

  delete input_control;
  input_control = nullptr;
  gfx_control->delete_texture(pointer);
  destroy_bitmap(b);
}

// Headless, the load screen goes to the recorder as it goes to a window: its
// slices in white, then the frame, with no "loading..." line for the log.
TEST_F(GfxRecorderTest, LoadScreenIsRecordedInWhiteAndFlipped)
{
  gfx_control->set_resolution(800, 600, false);
  gfx_control->set_color(0.2f, 0.3f, 0.4f, 0.5f);
  main_datafile = load_datafile((test_data_dir() + "/gfx/main.vrn").c_str());
  ASSERT_NE(main_datafile, nullptr);
  d_showfps = 0;
  logging_enabled = 1;
  recorder.records.clear();
  show_load_screen();
  unload_datafile(main_datafile);
  main_datafile = nullptr;

  int slices = 0;
  for (const GFX_RECORD& r : recorder.records)
    if (r.op == GFX_OP_QUAD) {
      ++slices;
      EXPECT_EQ(r.name, "LOADSCREEN");
      EXPECT_EQ(r.r + r.g + r.b + r.a, 4.0f);
    }
  EXPECT_GT(slices, 0);
  ASSERT_FALSE(recorder.records.empty());
  EXPECT_EQ(recorder.records.back().op, GFX_OP_FRAME);
  EXPECT_EQ(recorder.frames, 1);
  EXPECT_FALSE(console_has("loading..."));
}
