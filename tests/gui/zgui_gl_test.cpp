#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>

#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

namespace {

// The menu's graphics set on a real (software) GL window.
class GuiGlTest : public GFX_GL_TEST {
 protected:
  void SetUp() override
  {
    GFX_GL_TEST::SetUp();
    copy_test_data(dir.path());
    std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
    zgui_control = new ZEPHGUI_CONTROL;
    zgui_control->init(screen_width, screen_height);
  }
  void TearDown() override
  {
    ZEPHGUI_CONTROL* gui = zgui_control;
    zgui_control = nullptr;
    delete gui;
    std::snprintf(data_dir, sizeof data_dir, "./");
    GFX_GL_TEST::TearDown();
  }
};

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
