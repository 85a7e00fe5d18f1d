/*
 * Checks the HUD minimap against a recorder that keeps every graphics call: the markers left where
 * ships vanish, the marker colour's fade, and the picture drawn around a world point. Each test
 * runs on one 40 by 20 open map with three wall fields. The fixture is the recorder itself, so
 * calls land in records only once a test has called gfx_set_recorder(this). Drawing needs HUD_DATA
 * loaded first; without it nothing is drawn at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "game/hud_data.h"
#include "game/hud_minimap.h"
#include "object/group_fake.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/object_fixture.h"
#include "support/test_data.h"

namespace {

class HudMinimap : public OBJECT_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    OBJECT_TEST::SetUp();
    class_handler->register_class(new GROUP_FAKE(0));
    std::vector<std::string> rows = open_rows(40, 20);
    rows[5][10] = '#';
    rows[5][12] = '#';
    rows[19][39] = '#';  // far outside the frame
    use_maps({rows});
    minimap.set_world(level.tiles.get(), server.get());
  }
  void TearDown() override
  {
    // The recorder is detached before anything else is torn down, so no later graphics call lands
    // in records. The HUD data is unloaded here so that a test stopped by a failed assertion still
    // leaves it unloaded.
    gfx_set_recorder(nullptr);
    HUD_DATA::unload();
    OBJECT_TEST::TearDown();
  }
  void record(const GFX_RECORD& r) override { records.push_back(r); }

  HUD_MINIMAP minimap;
  std::vector<GFX_RECORD> records;
};

TEST_F(HudMinimap, ShipInItsLastTickLeavesAMarkerFor25Ticks)
{
  GAME_OBJECT* ship = make(*server, GSHP, 100, 200);
  make(*server, GITM, 300, 200)->request_removal();  // not a ship: no marker
  ship->request_removal();
  server->update();
  minimap.update();
  EXPECT_TRUE(minimap.get_markers().empty());  // countdown 1

  server->update();  // countdown 0: its last tick
  minimap.update();
  ASSERT_EQ(minimap.get_markers().size(), 1u);
  // The marker is at the ship's position plus 16 on each axis. This is the same offset that puts a
  // ship made at 304, 144 at the centre 320, 160 further down.
  EXPECT_EQ(minimap.get_markers()[0].x, 116);
  EXPECT_EQ(minimap.get_markers()[0].y, 216);

  server->update();  // deleted: no second marker
  EXPECT_EQ(server->get_object_count(0), 0);
  for (int tick = 2; tick <= 25; ++tick) {
    minimap.update();
    ASSERT_EQ(minimap.get_markers().size(), 1u) << tick;
  }
  // The marker made on the first update has had 24 more updates, and it reads 0 after the 25th;
  // the next update drops it.
  EXPECT_EQ(minimap.get_markers()[0].timer, 0);
  minimap.update();
  EXPECT_TRUE(minimap.get_markers().empty());
}

TEST_F(HudMinimap, MarkerTurnsFromRedToGrey)
{
  struct CASE {
    int timer;
    int r, g;  // of 255; blue is green
  };
  // The three timers fit a straight line from red at 25 to grey at 0, rounded to 255ths: at 12,
  // red is 191 − 28·12/25 ≈ 178 and green is 191 − 118·12/25 ≈ 134.
  const CASE cases[] = {{25, 163, 73}, {12, 178, 134}, {0, 191, 191}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.timer);
    float r, g, b;
    HUD_MINIMAP::marker_colour(c.timer, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, c.r / 255.0f);
    EXPECT_FLOAT_EQ(g, c.g / 255.0f);
    EXPECT_FLOAT_EQ(b, c.g / 255.0f);
  }
}

// World distances shrink by 8 around the frame's centre (720, 64 on an
// 800-wide screen); walls are single dots, objects squares by group, and
// everything is clipped to the window inside the frame.
TEST_F(HudMinimap, DrawsWallsAndObjectsAroundTheCentre)
{
  const std::string path = std::string(data_dir) + "/gfx/hud_data.vrn";
  HUD_DATA::load(path.c_str());
  gfx_set_recorder(this);
  // On an 800-wide screen, the 160-wide minimap texture sits at x 640, which records[1] checks.
  gfx_control->set_resolution(800, 600);
  make(*server, GSHP, 304, 144);  // centre (320, 160): the middle
  make(*server, GITM, 392, 152);  // centre (400, 160): 10 to the right
  make(*server, GPRJ, 316, 76);   // centre (320, 80): 10 up
  make(*server, GEFX, 312, 152);  // not shown
  make(*server, GSHP, 3000, 152); // out of range
  records.clear();
  minimap.draw(320, 160, 0);

  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[1].op, GFX_OP_QUAD);
  EXPECT_EQ(records[1].name, "MINIMAP");
  EXPECT_EQ(records[1].x, 640);
  EXPECT_EQ(records[1].y, 0);
  EXPECT_FLOAT_EQ(records[1].a, 0.6f);

  std::vector<std::string> fills;
  for (const GFX_RECORD& r : records)
    if (r.op == GFX_OP_RECTFILL) {
      // Every fill, whether a wall or an object, is drawn under the same clip window, inset inside
      // the frame.
      EXPECT_EQ(r.clip.x1, 654);
      EXPECT_EQ(r.clip.y1, 2);
      EXPECT_EQ(r.clip.x2, 797);
      EXPECT_EQ(r.clip.y2, 112);
      fills.push_back(std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.x2) + "," +
                      std::to_string(r.y2) + " " + std::to_string(int(r.r * 255 + 0.5f)) + "/" +
                      std::to_string(int(r.g * 255 + 0.5f)) + "/" + std::to_string(int(r.b * 255 + 0.5f)));
    }
  // Walls are 32-pixel fields. Field (10, 5) starts at world 320, 160, the centre, so its dot is
  // at 720, 64; field (12, 5) is 64 pixels further right, which is 8 after shrinking. The item's
  // centre is 80 to the right, 10 after shrinking, so its 4-pixel square spans 728 to 732; the
  // shot's square is 2 pixels. Neither the wall at field (39, 19) nor the far ship appears among
  // the fills.
  const std::vector<std::string> expected = {
      "720,64 721,65 200/200/200",  // field (10, 5)
      "728,64 729,65 200/200/200",  // field (12, 5)
      "719,53 721,55 170/170/20",   // the shot: the list is newest first
      "728,62 732,66 20/20/200",    // the item
      "718,62 722,66 200/20/20",    // the ship
  };
  EXPECT_EQ(fills, expected);
  EXPECT_EQ(records.back().op, GFX_OP_COLOR);
  // The last two calls lift the clip (x1 of −1) and then set the colour.
  EXPECT_EQ(records[records.size() - 2].op, GFX_OP_CLIP);
  EXPECT_EQ(records[records.size() - 2].x1, -1);
}

TEST_F(HudMinimap, NothingWithoutItsTexture)
{
  gfx_set_recorder(this);
  // This test never loads HUD_DATA, so the minimap texture is absent.
  minimap.draw(320, 160, 0);
  EXPECT_TRUE(records.empty());
}

}  // namespace
