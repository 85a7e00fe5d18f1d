#include <gtest/gtest.h>

#include <GL/gl.h>

#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"

namespace {

class ObjDrawTest : public OBJECT_GL_TEST {
 protected:
  void SetUp() override
  {
    OBJECT_GL_TEST::SetUp();
    use_maps({open_rows(60, 40)});
  }
  GAME_OBJECT* square(uint32_t class_id, int x, int y, int32_t colour)
  {
    GAME_OBJECT* o = make(*server, class_id, x, y);
    fake(o)->colour = colour;
    return o;
  }
  void draw(bool draw_all)
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The view: a 600 x 400 window at (100, 50) onto the world from (40, 20).
    server->draw(100, 50, 600, 400, 40, 20, 0, draw_all);
  }
};

}  // namespace

TEST_F(ObjDrawTest, CullsByRadiusAndDrawsEditorObjectsOnlyWhenAsked)
{
  GAME_OBJECT* inside = square(FSHP, 200, 100, 0xFF0000);
  // Its box is past the right edge, but its culling circle still reaches in.
  GAME_OBJECT* at_edge = square(FSHP, 645, 100, 0x0000FF);
  GAME_OBJECT* across_edge = square(FSHP, 620, 100, 0x00FF00);
  GAME_OBJECT* far_off = square(FSHP, 2000, 100, 0x0000FF);
  GAME_OBJECT* marker = square(FMRK, 300, 200, 0xFFFF00);
  GAME_OBJECT* dying = square(FSHP, 300, 300, 0xFF00FF);
  dying->request_removal();

  draw(false);
  EXPECT_TRUE(inside->is_visible());
  EXPECT_TRUE(at_edge->is_visible());
  EXPECT_FALSE(far_off->is_visible());
  EXPECT_EQ(fake(inside)->drawn, 1);
  EXPECT_EQ(fake(at_edge)->drawn, 1);
  EXPECT_EQ(fake(far_off)->drawn, 0);
  EXPECT_EQ(fake(marker)->drawn, 0);
  EXPECT_EQ(fake(dying)->drawn, 0);
  // Drawn at the world position less the camera, inside the view.
  EXPECT_EQ(fake(inside)->draw_x, 200 - 40 + 100);
  EXPECT_EQ(fake(inside)->draw_y, 100 - 20 + 50);
  EXPECT_EQ(pixel(260 + 16, 130 + 16), 0xFF0000u);
  // The view clips: the square across the edge shows only up to x 700.
  EXPECT_EQ(fake(across_edge)->draw_x, 680);
  EXPECT_EQ(pixel(698, 146), 0x00FF00u);
  EXPECT_EQ(pixel(701, 146), 0x000000u);
  EXPECT_EQ(pixel(710, 146), 0x000000u);
  EXPECT_EQ(pixel(360 + 16, 230 + 16), 0x000000u);

  draw(true);
  EXPECT_EQ(fake(marker)->drawn, 1);
  EXPECT_TRUE(marker->is_visible());
  EXPECT_EQ(pixel(360 + 16, 230 + 16), 0xFFFF00u);
  EXPECT_EQ(fake(dying)->drawn, 0);
}
