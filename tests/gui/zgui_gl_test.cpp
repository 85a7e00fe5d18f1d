#include <gtest/gtest.h>

#include <GL/gl.h>


#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "gui_fixture.h"

namespace {

class GuiGlTest : public GUI_GL_TEST {};

}  // namespace

// The whole set uploads cleanly; a panel shows its fill inside, and the clip,
// which stops one pixel short, leaves the far corner pixel to the background.
TEST_F(GuiGlTest, APanelDrawsInsideItsOnePixelShortClip)
{
  zgui_control->load_gfx("menugui.vrn");
  gfx_control->upload_textures();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int x = 100, y = 100, w = 200, h = 100;
  zgui_draw_box(x, y, w, h, false, 1.0f, true);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  EXPECT_NE(pixel(x + w / 2, y + h / 2), 0u) << "the fill";
  EXPECT_NE(pixel(x + 1, y + h / 2), 0u) << "the left edge";
  EXPECT_NE(pixel(x + w - 2, y + h - 2), 0u) << "the last pixel inside the clip";
  EXPECT_EQ(pixel(x + w - 1, y + h - 1), 0u) << "X2 - 1, Y2 - 1";
  // The border's outermost line would lie on X2 - 1 and Y2 - 1.
  EXPECT_NE(pixel(x + w - 2, y + h / 2), 0u) << "X2 - 2";
  EXPECT_EQ(pixel(x + w - 1, y + h / 2), 0u) << "X2 - 1";
  EXPECT_EQ(pixel(x + w / 2, y + h - 1), 0u) << "Y2 - 1";
  EXPECT_EQ(pixel(x + w / 2, y + h), 0u) << "below the panel";
  EXPECT_EQ(pixel(x - 1, y + h / 2), 0u) << "left of the panel";
}
