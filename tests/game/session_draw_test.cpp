#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/tfont.h"
#include "game/client.h"
#include "game/game.h"
#include "game/hud_data.h"
#include "game/server.h"
#include "netlink/link.h"
#include "object/game_object.h"
#include "object/go_class.h"
#include "object/obj_handler.h"
#include "object/static/behaviour_tools.h"
#include "object/weapon_set.h"
#include "session_fixture.h"

// Single-player sessions as run_session runs them, on the program's own
// clock, in one process under quick_start: the HUD's textures are made but
// never uploaded.

namespace {

class SingleSession : public SESSION_TEST, public GFX_RECORDER {
 protected:
  void SetUp() override
  {
    SESSION_TEST::SetUp();
    use_program_clock();
    settings = game_settings;
    set_text(settings.level_file, "test.vrm");
    set_text(settings.player_name, "pilot");
  }
  void TearDown() override
  {
    gfx_set_recorder(nullptr);
    game.reset();
    player_controls = 0;
    n_traffic = g_debug = 0;
    SESSION_TEST::TearDown();
  }
  void record(const GFX_RECORD& r) override { records.push_back(r); }

  void start_game()
  {
    game = std::make_unique<GAME>(SESSION_SINGLE, 1, &settings);
    ASSERT_TRUE(game->init());
    ASSERT_TRUE(game->start());
  }
  // Session ticks until the condition holds; false when it never does.
  template <class F>
  bool run_until(F done, int ticks = 500)
  {
    for (int i = 0; i < ticks; ++i) {
      if (done())
        return true;
      game->update();
      link_service();
    }
    return done();
  }
  // The texts drawn, by their text.
  const GFX_RECORD* text(const std::string& t) const
  {
    for (const GFX_RECORD& r : records)
      if (r.op == GFX_OP_TEXT && r.name == t)
        return &r;
    return nullptr;
  }
  int listed() const { return gfx_control->get_texture_list()->get_count(); }

  GAME_SETTINGS settings;
  std::unique_ptr<GAME> game;
  std::vector<GFX_RECORD> records;
};

// Each session makes the HUD's textures from its own load of the datafile
// and gives both back when it ends (the leak check at exit sees a datafile
// left behind).
TEST_F(SingleSession, TwoSessionsInARowMakeTheirOwnTextures)
{
  const int before = listed();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    start_game();
    EXPECT_TRUE(HUD_DATA::is_loaded());
    EXPECT_NE(HUD_DATA::minimap, nullptr);
    EXPECT_GE(listed(), before + 8);
    EXPECT_TRUE(run_until([&] { return game->get_client()->get_local_player() != nullptr; }));
    game.reset();
    EXPECT_FALSE(HUD_DATA::is_loaded());
    EXPECT_EQ(HUD_DATA::minimap, nullptr);
    EXPECT_EQ(listed(), before);
  }
}

// A spectator's screen: the notice in the middle, the own row of the
// scoreboard in yellow, and the traffic figures when asked for; once the ship
// is there, the notice goes and the debug lines name it.
TEST_F(SingleSession, OverlaysFollowThePlayer)
{
  gfx_set_recorder(this);
  gfx_control->set_resolution(800, 600);
  start_game();
  ASSERT_TRUE(run_until([&] {
    const PLAYER_INFO* me = game->get_client()->get_local_player();
    return me && me->state == 7;
  }));
  const int fh = default_font->get_height();
  n_traffic = 1;
  records.clear();
  game->draw();

  const GFX_RECORD* notice = text("SPECTATOR ( PRESS <FIRE> TO SPAWN )");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->x, 400 - notice->w / 2);
  EXPECT_EQ(notice->y, 300 - fh);
  struct PLACE {
    const char* text;
    int x, y;
  };
  const PLACE places[] = {{"NAME", 400, 5},         {"STATUS", 480, 5},     {"<pilot>", 400, 20},
                          {"OBSERVING", 480, 20},   {"netstats: (in/out)", 0, 480}, {"kb/s:", 0, 485 + fh},
                          {"max:", 0, 485 + 2 * fh}};
  for (const PLACE& p : places) {
    SCOPED_TRACE(p.text);
    const GFX_RECORD* r = text(p.text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, p.x);
    EXPECT_EQ(r->y, p.y);
  }
  // The counts keep clear of the longest status.
  const GFX_RECORD* counts = text("PING KILLS DEATHS");
  ASSERT_NE(counts, nullptr);
  EXPECT_GE(counts->x, 530);
  EXPECT_GT(counts->x, text("OBSERVING")->x + text("OBSERVING")->w);
  int row_counts = 0;
  for (const GFX_RECORD& r : records)
    if (r.op == GFX_OP_TEXT && r.y == 20 && r.x == counts->x && r.name.find("   0     0") != std::string::npos)
      ++row_counts;
  EXPECT_EQ(row_counts, 1);  // ping, no kills, no deaths
  const GFX_RECORD* own = text("<pilot>");
  EXPECT_EQ(own->r + own->g + own->b, 2.0f);  // yellow
  EXPECT_EQ(own->b, 0.0f);
  EXPECT_EQ(records.back().op, GFX_OP_COLOR);

  player_controls |= 0x10;  // fire: the ship comes
  ASSERT_TRUE(run_until([&] { return game->get_client()->get_ship() != nullptr; }));
  player_controls = 0;
  g_debug = 1;
  n_traffic = 0;
  records.clear();
  game->draw();
  EXPECT_EQ(text("SPECTATOR ( PRESS <FIRE> TO SPAWN )"), nullptr);
  EXPECT_EQ(text("netstats: (in/out)"), nullptr);
  ASSERT_NE(text("PLAYING"), nullptr);
  int debug_lines = 0, tags = 0;
  for (const GFX_RECORD& r : records)
    if (r.op == GFX_OP_TEXT && r.name.compare(0, 3, "x: ") == 0) {
      EXPECT_EQ(r.x, 50);
      EXPECT_EQ(r.y, 400 + 20 * debug_lines++);
    } else if (r.op == GFX_OP_TEXT && r.name == "<pilot>" && r.x != 400) {
      ++tags;
    }
  EXPECT_EQ(debug_lines, 2);  // the server's copy, then the client's
  EXPECT_EQ(tags, 1);
}

// The weapon keys fire their commands in the menu too (a host address typed
// into the join form holds digits): what was asked for before the session
// doesn't choose the first ship's weapon.
TEST_F(SingleSession, WeaponsAskedForBeforeTheSessionAreForgotten)
{
  player_controls = CONTROL_WEAPON1 | CONTROL_WEAPON2;
  start_game();
  player_controls |= CONTROL_ATTACK1;
  ASSERT_TRUE(run_until([&] { return game->get_client()->get_ship() != nullptr; }));
  player_controls = 0;
  GAME_OBJECT* ship = game->get_client()->get_ship();
  const int32_t id = ship->get_id();
  GAME_OBJECT* server_ship = game->get_server()->get_obj_handler()->get_object_by_id(id);
  ASSERT_NE(server_ship, nullptr);
  // Long enough for a switch to go to the server and come back.
  run_until([] { return false; }, 25);
  EXPECT_EQ(behaviour_of(server_ship)->get_weapons()->get_current(), 0);
  EXPECT_EQ(behaviour_of(ship)->get_weapons()->get_current(), 0);
}

}  // namespace
