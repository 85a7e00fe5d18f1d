/*
 * Draws a frame holding a button, a checkbox, an input field and a list box twice. The first draw
 * goes only to a recorder, which captures the quad operations the widgets emit. The second draw
 * goes into the GL framebuffer. The recorded top-left corners of the panel pieces become the
 * pixels the test samples, so the recorded draw must come first. Three more samples check the
 * frame's fill and the blank background around it.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "gui/zgui_button.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_input.h"
#include "gui/zgui_listbox.h"
#include "gui_fixture.h"

namespace {

class GuiWidgetsGlTest : public GUI_GL_TEST {};

// Row source for the list box: it always reports three rows through count and returns null for any
// index outside 0..2, so index 3 gives nullptr.
const char* three_rows(int32_t index, int32_t* count)
{
  static const char* const rows[] = {"alpha", "beta", "gamma"};
  *count = 3;
  return index >= 0 && index < 3 ? rows[index] : nullptr;
}

// Recorder that keeps a copy of each record in draw order, so the corners can be picked out after
// the draw.
struct KEEP : GFX_RECORDER {
  void record(const GFX_RECORD& r) override { records.push_back(r); }
  std::vector<GFX_RECORD> records;
};

}  // namespace

// A dialog of every kind of widget draws for real without a GL error, and
// the screen shows panel pixels where the recorder saw the panels go.
TEST_F(GuiWidgetsGlTest, WidgetsDrawWherePanelsWereRecorded)
{
  zgui_control->load_gfx("menugui.vrn");
  gfx_control->upload_textures();
  ZEPHGUI_FRAME frame(100, 100, 400, 300);
  ZEPHGUI_BUTTON* button = new ZEPHGUI_BUTTON(120, 120, 100, 24, 0);
  button->set_text("Ok");
  ZEPHGUI_CHECKBOX* box = new ZEPHGUI_CHECKBOX(120, 160);
  box->set_text("Sound");
  ZEPHGUI_INPUT* field = new ZEPHGUI_INPUT(120, 190, 200, 20);
  field->set_text("name");
  ZEPHGUI_LISTBOX* list = new ZEPHGUI_LISTBOX(250, 230, 200, 120, three_rows);
  for (ZEPHGUI* w : std::vector<ZEPHGUI*>{button, box, field, list})
    frame.add_child(w);

  KEEP kept;
  // Recording covers exactly one draw of the frame; the recorder is detached before the GL pass
  // below.
  gfx_set_recorder(&kept);
  frame.draw();
  gfx_set_recorder(nullptr);
  std::vector<GFX_RECORD> pieces;
  for (const GFX_RECORD& r : kept.records)
    if (r.op == GFX_OP_QUAD && (r.name == "BOX_LEFTUP" || r.name == "BUT_LEFTUP" || r.name == "CHECKBOX_OFF"))
      pieces.push_back(r);
  // The frame, the button, the box, the field and the list.
  ASSERT_EQ(pieces.size(), 5u);

  // Clearing first means the zero checks outside the frame see only this draw.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  frame.draw();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (const GFX_RECORD& p : pieces) {
    SCOPED_TRACE(p.name + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    // The sample is one pixel in from the recorded corner, so a corner recorded at 120,120 is
    // checked at 121,121.
    EXPECT_NE(pixel(p.x + 1, p.y + 1), 0u);
  }
  EXPECT_NE(pixel(300, 380), 0u) << "the frame's fill";
  EXPECT_EQ(pixel(50, 50), 0u) << "outside the frame";
  EXPECT_EQ(pixel(510, 300), 0u) << "right of the frame";
}
