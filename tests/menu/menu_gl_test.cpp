#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <vector>

#include "base/gfx_control.h"
#include "base/system.h"
#include "menu/menu_background.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

namespace {

// The menu's background on a real (software) GL window.
class MenuGlTest : public GFX_GL_TEST {
 protected:
  void SetUp() override
  {
    GFX_GL_TEST::SetUp();
    copy_test_data(dir.path());
    std::snprintf(data_dir, sizeof data_dir, "%s", dir.path().c_str());
    menu_load_gfx();
  }
  void TearDown() override
  {
    menu_release_gfx();
    std::snprintf(data_dir, sizeof data_dir, "./");
    GFX_GL_TEST::TearDown();
  }
  std::vector<uint8_t> frame()
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_control->set_color(1, 1, 1, 1);
    MENU_draw_background();
    return read_rgb(0, 0, 800, 600);
  }
};

struct RGB {
  int r, g, b;
};
RGB at(const std::vector<uint8_t>& f, int x, int y)
{
  const size_t i = (size_t(y) * 800 + size_t(x)) * 3;
  return RGB{f[i], f[i + 1], f[i + 2]};
}

// The star field, the spheres where the perspective puts them (around
// (400, 353)), the title above them, and nothing warm anywhere: amber on the
// menu's screen is the buttons' captions alone.
TEST_F(MenuGlTest, TheSceneDrawsCoolAndInPlace)
{
  const std::vector<uint8_t> f = frame();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  const RGB core = at(f, 400, 353);
  EXPECT_GT(core.b, 100);
  EXPECT_GT(core.b, core.r + 30);
  int white = 0, amber = 0, black = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const RGB p = at(f, x, y);
      if (p.r >= 100 && p.b * 3 <= p.r)
        ++amber;
      if (p.r + p.g + p.b == 0)
        ++black;
      if (y >= 15 && y < 143 && x >= 144 && x < 656 && p.r > 220 && p.g > 220 && p.b > 220)
        ++white;
    }
  EXPECT_EQ(amber, 0);
  EXPECT_EQ(black, 0) << "the backdrop covers the screen";
  EXPECT_GT(white, 2000) << "the title's letters";
}

// While a widget is traced, two lines run from the outer sphere's poles to
// the traced point, shading into the end colour there.
TEST_F(MenuGlTest, TracingLinesReachTheTracedPoint)
{
  SHAPE button(ZEPHGUI_TYPE_BUTTON, 450, 194, 160, 30);
  MENU_add_fade_widget(&button);
  const std::vector<uint8_t> before = frame();
  MENU_update();
  ASSERT_NE(menu_state.current, nullptr);
  menu_state.current->traced = 30;  // the point (480, 194)
  const std::vector<uint8_t> after = frame();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The lines come up from the sphere below and to the left; just below the
  // point they are nearly the end colour (60, 200, 255).
  int line_pixels = 0;
  for (int y = 196; y < 226; ++y)
    for (int x = 450; x < 482; ++x) {
      const RGB a = at(after, x, y), b = at(before, x, y);
      if ((a.r != b.r || a.g != b.g || a.b != b.b) && a.g > 150 && a.b > 200 && a.r < 160)
        ++line_pixels;
    }
  EXPECT_GE(line_pixels, 20);
  MENU_clear_fade_widgets();
}

}  // namespace
