#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/console.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "object/game_object.h"
#include "object/object_class.h"
#include "support/gfx_fixture.h"

namespace {

// The editor in the program's own 800 by 600 window on the test display,
// drawn by software GL. Without the recorder no frame moves the clock, so
// the test runs the editor's steps itself.
class EditorGlTest : public EDITOR_TEST {
 protected:
  bool on_display() const override { return true; }

  // Whether a pixel within one of (x, y) has the colour, each part within 2.
  static bool colour_near(POINT p, int r, int g, int b)
  {
    const std::vector<uint8_t> rgb = gl_read_rgb(p.x - 1, p.y - 1, 3, 3);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (std::abs(rgb[i] - r) <= 2 && std::abs(rgb[i + 1] - g) <= 2 && std::abs(rgb[i + 2] - b) <= 2)
        return true;
    return false;
  }
};

}  // namespace

// The selected palette row stands on its amber bar, the selected object in
// its light grey box.
TEST_F(EditorGlTest, TheSelectedRowAndObjectShow)
{
  editor_init();
  new_level(EDIT_OBJECTS);
  add_map(20, 20);
  GAME_OBJECT* item = place(four_cc('I', 'L', 'S', 'A'), 200, 200);
  editor.selection.append(item);
  // The console, open since the start-up, slides away meanwhile.
  for (int i = 0; i < 500 && console->get_slide() > 0; ++i)
    editor_step();
  ASSERT_EQ(console->get_slide(), 0);
  gfx_control->draw_drawers();

  // The bar spans the palette's width behind the first row's picture.
  EXPECT_TRUE(colour_near({PALETTE_X + 6, PALETTE_Y + 8}, 157, 125, 0));
  EXPECT_TRUE(colour_near(at_map(item->get_x(), item->get_center_y()), 188, 188, 188));
  EXPECT_FALSE(colour_near(at_map(item->get_x() - 8, item->get_center_y()), 188, 188, 188));
  editor_shutdown();
}
