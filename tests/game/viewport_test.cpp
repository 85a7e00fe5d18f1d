#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/tfont.h"
#include "game/hud_data.h"
#include "game/viewport.h"
#include "object/game_object.h"
#include "object/game_object_intern.h"
#include "object/obj_handler.h"
#include "object/object_fixture.h"
#include "object/weapon_set.h"
#include "tiles/briskel.h"

namespace {

constexpr uint32_t SF01 = four_cc('S', 'F', '0', '1');

// The real object system on two open maps, the HUD's textures, an 800 x 600
// screen, and the drawing calls written down instead of drawn.
class Viewport : public OBJECT_SYSTEM_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    OBJECT_SYSTEM_TEST::SetUp();
    use_maps({open_rows(64, 64), open_rows(64, 64)});
    gfx_set_recorder(this);
    gfx_control->set_resolution(800, 600);
    HUD_DATA::load((std::string(data_dir) + "/gfx/hud_data.vrn").c_str());
    view.reset(new VIEWPORT);
    view->set_rect(0, 0, 800, 600);
    view->set_world(level.tiles.get(), client.get());
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
    view.reset();
    HUD_DATA::unload();
    OBJECT_SYSTEM_TEST::TearDown();
  }
  void record(const GFX_RECORD& r) override { records.push_back(r); }
  // A client's copy of a player ship, the local player's unless said.
  GAME_OBJECT* ship(int x, int y, bool local = true, int map = 0)
  {
    GAME_OBJECT* s = client->create_object(SF01, PROX, x, y, map, next_id++);
    EXPECT_NE(s, nullptr);
    if (s && local)
      s->set_owner(&client_link.player);
    return s;
  }
  std::vector<GFX_RECORD> of(GFX_OP op) const
  {
    std::vector<GFX_RECORD> out;
    for (const GFX_RECORD& r : records)
      if (r.op == op)
        out.push_back(r);
    return out;
  }

  std::unique_ptr<VIEWPORT> view;
  std::vector<GFX_RECORD> records;
  int next_id = 10;
};

// The camera puts the followed object's top-left corner (not its centre) in
// the middle, truncating toward zero.
TEST_F(Viewport, FollowsTheTopLeftCorner)
{
  struct CASE {
    float x, y;
    int scroll_x, scroll_y;
  };
  const CASE cases[] = {{1000.7f, 500.2f, 600, 200}, {100.5f, 299.5f, -299, 0}, {400, 300, 0, 0}};
  GAME_OBJECT* s = ship(0, 0);
  view->set_follow(s);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.x);
    s->set_x(c.x);
    s->set_y(c.y);
    view->update();
    EXPECT_EQ(view->get_scroll_x(), c.scroll_x);
    EXPECT_EQ(view->get_scroll_y(), c.scroll_y);
  }
}

// A followed ship on its way out: the camera takes its place once more, lets
// it go, and stays there.
TEST_F(Viewport, LetsGoOfARemovedObjectAfterThatUpdate)
{
  GAME_OBJECT* s = ship(1000, 1000);
  view->set_follow(s);
  s->request_removal();
  s->set_x(2000);
  view->update();
  EXPECT_EQ(view->get_scroll_x(), 1600);
  EXPECT_EQ(view->get_follow(), nullptr);
  for (int i = 0; i < 3; ++i) {
    client->update();
    view->update();
  }
  EXPECT_EQ(view->get_scroll_x(), 1600);
  EXPECT_EQ(view->get_scroll_y(), 700);
}

TEST_F(Viewport, CentresOnAPointAndConvertsToTheScreen)
{
  view->set_rect(10, 20, 800, 600);
  view->center_on(1000, 500);
  EXPECT_EQ(view->get_scroll_x(), 600);
  EXPECT_EQ(view->get_scroll_y(), 200);
  EXPECT_EQ(view->world_to_screen_x(1000), 410);
  EXPECT_EQ(view->world_to_screen_y(500), 320);
}

TEST_F(Viewport, MessagesGoAsTheyAreToTheConsoleAndTheScreen)
{
  view->add_message("100% sure");
  EXPECT_TRUE(console_has("100% sure"));
  ASSERT_EQ(view->get_message().get_line_count(), 1);
  EXPECT_EQ(view->get_message().get_text(0), "100% sure");
  EXPECT_EQ(view->get_message().get_x(), 5);
  EXPECT_EQ(view->get_message().get_y(), 5);
}

// The HUD over the game: the message area, the minimap and the four quarters
// of the bottom bar side by side along the bottom edge.
TEST_F(Viewport, DrawsTheHudOverTheGame)
{
  view->add_message("hello");
  view->draw();
  std::vector<std::string> hud;
  for (const GFX_RECORD& r : records)
    if ((r.op == GFX_OP_QUAD && (r.name == "MINIMAP" || r.name.find("_BOT") != std::string::npos)) ||
        (r.op == GFX_OP_TEXT && r.name == "hello"))
      hud.push_back(r.name + " " + std::to_string(r.x) + "," + std::to_string(r.y));
  const std::vector<std::string> expected = {"hello 5,5",   "MINIMAP 640,0", "1_BOT 0,560",
                                             "2_BOT 200,560", "3_BOT 400,560", "4_BOT 600,560"};
  EXPECT_EQ(hud, expected);
}

// The count of the current weapon sits on the first quarter of the bar, and
// only for the local player's own ship.
TEST_F(Viewport, BottomBarShowsTheLocalShipsAmmunition)
{
  GAME_OBJECT* own = ship(1000, 1000);
  WEAPON_SET* weapons = static_cast<GAME_OBJECT_INTERN*>(own)->get_behaviour()->get_weapons();
  ASSERT_NE(weapons, nullptr);
  const std::string ammo = std::to_string(weapons->get_slot(-1)->ammo);
  struct CASE {
    const char* what;
    GAME_OBJECT* follow;
    bool shown;
  };
  const CASE cases[] = {
      {"own ship", own, true},
      {"spectator", nullptr, false},
      {"another player's ship", ship(1200, 1000, false), false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    view->set_follow(c.follow);
    records.clear();
    view->draw();
    std::vector<GFX_RECORD> counts;
    for (const GFX_RECORD& r : of(GFX_OP_TEXT))
      if (r.y >= 560)
        counts.push_back(r);
    ASSERT_EQ(counts.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(counts[0].name, ammo);
      EXPECT_EQ(counts[0].x + counts[0].w / 2, 100);
      EXPECT_EQ(counts[0].y, 560 + (40 - default_font->get_height()) / 2);
    }
  }
}

// Only map 0 is drawn.
TEST_F(Viewport, ObjectsOnOtherMapsAreNeverDrawn)
{
  struct CASE {
    int map;
    bool drawn;
  };
  for (const CASE c : {CASE{1, false}, CASE{0, true}}) {
    SCOPED_TRACE(c.map);
    GAME_OBJECT* s = ship(380, 280, true, c.map);
    records.clear();
    view->draw();
    bool ship_drawn = false;
    for (const GFX_RECORD& r : of(GFX_OP_QUAD))
      ship_drawn = ship_drawn || (r.name.size() == 3 && r.name[0] == 'F');
    EXPECT_EQ(ship_drawn, c.drawn);
    client->delete_object(s);
  }
}

}  // namespace
