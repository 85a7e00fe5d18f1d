#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/texture.h"
#include "group_fake.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/hud_pointer.h"
#include "object/hud_shipbox.h"
#include "object_fixture.h"

namespace {

// Ships of the group the HUD looks for on one open map, the HUD's textures
// made from small bitmaps, and the drawing calls written down instead of
// drawn.
class HudShip : public OBJECT_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    class_handler->register_class(new GROUP_FAKE(0));
    use_maps({open_rows(100, 100)});
    for (BITMAP*& b : bitmaps)
      b = create_bitmap_ex(32, 16, 16);
    arrow = gfx_control->create_texture(bitmaps[0], "POINTER");
    box = gfx_control->create_texture(bitmaps[1], "SHIP_BOX");
    HUD_POINTER::set_texture(arrow);
    HUD_SHIPBOX::set_texture(box);
    gfx_set_recorder(this);
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
    HUD_POINTER::set_texture(nullptr);
    HUD_SHIPBOX::set_texture(nullptr);
    gfx_control->delete_texture(arrow);
    gfx_control->delete_texture(box);
    for (BITMAP* b : bitmaps)
      destroy_bitmap(b);
    OBJECT_TEST::TearDown();
  }
  void record(const GFX_RECORD& r) override { records.push_back(r); }
  // A 32 x 32 ship whose centre is at (x, y).
  GAME_OBJECT* ship(int x, int y) { return make(*server, GSHP, x - 16, y - 16); }

  std::vector<GFX_RECORD> records;
  BITMAP* bitmaps[2] = {};
  TEXTURE* arrow = nullptr;
  TEXTURE* box = nullptr;
};

template <class T>
void run(T& hud, int ticks)
{
  for (int i = 0; i < ticks; ++i)
    hud.update();
}

TEST_F(HudShip, PointerPicksTheNearestOtherShip)
{
  GAME_OBJECT* own = ship(1000, 1000);
  make(*server, GITM, 1010, 1000);  // not a ship
  ship(1300, 1000);
  GAME_OBJECT* near = ship(1000, 1200);
  HUD_POINTER pointer(own, 0);
  pointer.update();
  EXPECT_EQ(pointer.get_target(), near);

  // Two equally near: the first in the list, which is newest first, wins.
  ship(950, 1000);
  GAME_OBJECT* newer = ship(1050, 1000);
  run(pointer, HUD_POINTER::RETARGET_TICKS);
  EXPECT_EQ(pointer.get_target(), newer);
}

TEST_F(HudShip, PointerRetargetsEvery20Ticks)
{
  GAME_OBJECT* own = ship(1000, 1000);
  GAME_OBJECT* first = ship(1300, 1000);
  HUD_POINTER pointer(own, 0);
  pointer.update();
  ASSERT_EQ(pointer.get_target(), first);
  GAME_OBJECT* nearer = ship(1100, 1000);
  run(pointer, HUD_POINTER::RETARGET_TICKS - 1);
  EXPECT_EQ(pointer.get_target(), first);
  pointer.update();
  EXPECT_EQ(pointer.get_target(), nearer);
}

TEST_F(HudShip, PointerWithoutAnotherShipPointsNowhere)
{
  GAME_OBJECT* own = ship(1000, 1000);
  HUD_POINTER pointer(own, 0);
  pointer.update();
  EXPECT_EQ(pointer.get_target(), nullptr);
  pointer.draw(400, 300);
  EXPECT_TRUE(records.empty());

  // A target on its way out is let go, and not chosen again, before it is
  // deleted.
  GAME_OBJECT* other = ship(1200, 1000);
  run(pointer, HUD_POINTER::RETARGET_TICKS);
  ASSERT_EQ(pointer.get_target(), other);
  other->request_removal();
  pointer.update();
  EXPECT_EQ(pointer.get_target(), nullptr);
  server->update();
  server->update();
  server->update();
  run(pointer, HUD_POINTER::RETARGET_TICKS);
  EXPECT_EQ(pointer.get_target(), nullptr);
  pointer.draw(400, 300);
  EXPECT_TRUE(records.empty());
}

// From about 350 degrees to 10: a quarter of the way each tick, up through
// 360 rather than down through 180.
TEST_F(HudShip, PointerTurnsTheShortWay)
{
  GAME_OBJECT* own = ship(1000, 1000);
  GAME_OBJECT* other = ship(2000, 818);  // heading -10
  HUD_POINTER pointer(own, 0);
  run(pointer, 30);
  ASSERT_GE(pointer.get_angle(), 347);
  ASSERT_LE(pointer.get_angle(), 353);

  other->set_y(float(1182 - 16));  // heading +10
  int previous = pointer.get_angle();
  for (int tick = 0; tick < 12; ++tick) {
    pointer.update();
    const int a = pointer.get_angle();
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 360);
    const int step = ((a - previous) % 360 + 360) % 360;
    EXPECT_LE(step, 5) << "tick " << tick << ": " << previous << " to " << a;
    previous = a;
  }
  EXPECT_GE(pointer.get_angle(), 7);
  EXPECT_LE(pointer.get_angle(), 10);
}

// The arrow 40 pixels from the ship's centre toward the target, turned to
// the angle, red unless told otherwise.
TEST_F(HudShip, PointerDrawsAroundTheShip)
{
  GAME_OBJECT* own = ship(1000, 1000);
  ship(1500, 1000);
  for (int tint : {0, 1}) {
    SCOPED_TRACE(tint);
    HUD_POINTER pointer(own, tint);
    pointer.update();
    records.clear();
    pointer.draw(400, 300);
    ASSERT_EQ(records.size(), tint == 0 ? 3u : 2u);
    const GFX_RECORD& quad = records[tint == 0 ? 1 : 0];
    EXPECT_EQ(quad.op, GFX_OP_QUAD);
    EXPECT_EQ(quad.name, "POINTER");
    EXPECT_EQ(quad.x, 400 + 40 - 8);
    EXPECT_EQ(quad.y, 300 - 8);
    EXPECT_EQ(quad.angle, 0.0f);
    if (tint == 0) {
      EXPECT_FLOAT_EQ(quad.r, 0.784f);
      EXPECT_FLOAT_EQ(quad.g, 0.106f);
      EXPECT_FLOAT_EQ(quad.a, 0.7f);
    }
    EXPECT_EQ(records.back().op, GFX_OP_COLOR);
    EXPECT_EQ(records.back().r + records.back().g + records.back().b + records.back().a, 4.0f);
  }
}

TEST_F(HudShip, ShipBoxEasesTowardItsValue)
{
  HUD_SHIPBOX shipbox(ship(1000, 1000), 20, 20);
  shipbox.update();
  EXPECT_EQ(shipbox.get_timer(), -1);
  shipbox.set_value(13);
  EXPECT_EQ(shipbox.get_timer(), HUD_SHIPBOX::SHOW_TICKS);
  struct CASE {
    int ticks;  // since set_value
    float displayed;
    int timer;
    float zoom;
  };
  const CASE cases[] = {
      {1, 19.0f, 199, 1.0f},  {2, 127.0f / 7, 198, 1.0f},    {187, 13.0f, 13, 1.0f},
      {188, 13.0f, 12, 1.05f}, {200, 13.0f, 0, 1.65f},       {201, 13.0f, -1, 1.65f},
  };
  int done = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.ticks);
    run(shipbox, c.ticks - done);
    done = c.ticks;
    EXPECT_NEAR(shipbox.get_displayed(), c.displayed, 1e-4);
    EXPECT_EQ(shipbox.get_timer(), c.timer);
    EXPECT_NEAR(shipbox.get_zoom(), c.zoom, 1e-4);
  }
  // A new value shows the box afresh at its own size.
  shipbox.set_value(5);
  EXPECT_EQ(shipbox.get_timer(), HUD_SHIPBOX::SHOW_TICKS);
  EXPECT_EQ(shipbox.get_zoom(), 1.0f);
}

std::string box_line(const GFX_RECORD& r)
{
  char text[160];
  if (r.op == GFX_OP_QUAD)
    std::snprintf(text, sizeof text, "quad %s %d,%d %dx%d a%.2f", r.name.c_str(), r.x, r.y, r.w, r.h, r.a);
  else
    std::snprintf(text, sizeof text, "%s %d,%d %d,%d %.2f %.2f %.2f a%.2f", r.op == GFX_OP_RECT ? "rect" : "fill",
                  r.x1, r.y1, r.x2, r.y2, r.r, r.g, r.b, r.a);
  return text;
}

// The box 1.3 times the ship (41 raised to the even 42) around its centre,
// an outline below it and the bar inside by the share of the maximum; a
// full bar asks for green 1.2, which GL clamps.
TEST_F(HudShip, ShipBoxDrawsWhileItShows)
{
  struct CASE {
    int value, maximum;
    std::vector<std::string> expected;
  };
  const CASE cases[] = {
      {20, 20,
       {"quad SHIP_BOX 79,79 42x42 a1.00", "rect 79,126 121,131 0.00 0.70 0.00 a1.00",
        "fill 80,127 121,131 0.50 1.20 0.00 a1.00"}},
      {5, 20,
       {"quad SHIP_BOX 79,79 42x42 a1.00", "rect 79,126 121,131 0.00 0.70 0.00 a1.00",
        "fill 80,127 89,131 1.25 0.45 0.00 a1.00"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.value);
    HUD_SHIPBOX shipbox(ship(1000, 1000), c.value, c.maximum);
    records.clear();
    shipbox.draw(100, 100);
    EXPECT_TRUE(records.empty());  // timer 0: nothing
    shipbox.set_value(c.value);
    shipbox.draw(100, 100);
    std::vector<std::string> drawn;
    for (const GFX_RECORD& r : records)
      if (r.op == GFX_OP_QUAD || r.op == GFX_OP_RECT || r.op == GFX_OP_RECTFILL)
        drawn.push_back(box_line(r));
    EXPECT_EQ(drawn, c.expected);
    EXPECT_EQ(records.back().op, GFX_OP_COLOR);

    run(shipbox, HUD_SHIPBOX::SHOW_TICKS);
    records.clear();
    shipbox.draw(100, 100);
    EXPECT_TRUE(records.empty());
  }
}

}  // namespace
