#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/input_control.h"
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
#include "support/input_fake.h"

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
  // The own player is in the game without a ship yet.
  bool observing() const
  {
    const PLAYER_INFO* me = game->get_client()->get_local_player();
    return me && me->state == 7;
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
  ASSERT_TRUE(run_until([&] { return observing(); }));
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
  const PLACE places[] = {{"netstats: (in/out)", 0, 480}, {"kb/s:", 0, 485 + fh}, {"max:", 0, 485 + 2 * fh}};
  for (const PLACE& p : places) {
    SCOPED_TRACE(p.text);
    const GFX_RECORD* r = text(p.text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, p.x);
    EXPECT_EQ(r->y, p.y);
  }
  const GFX_RECORD* own = text("<pilot>");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->x, 400);
  ASSERT_NE(text("OBSERVING"), nullptr);
  EXPECT_EQ(text("OBSERVING")->y, own->y);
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

// A name of ten characters, one of 31 of the font's widest letters, every
// status and wide counts: each column of the scoreboard starts after the
// widest entry of the one before it, header included; the names stay at
// x 400; every column stays on the screen, the long name cut with a mark
// where it has no room; and the board keeps clear of the minimap in the top
// right corner (and so of the frame counter over it): beside it where there
// is room, below it where there is not.
TEST_F(SingleSession, ScoreboardColumnsClearTheirWidestEntryAndTheMinimap)
{
  struct CASE {
    int width, height;
    bool below_minimap;
    bool long_name_cut;
  };
  const CASE cases[] = {{800, 600, true, true}, {1280, 1024, false, false}};
  gfx_set_recorder(this);
  // A letter where every glyph is as wide as the next.
  char widest = 'W';
  for (char ch = ' '; ch <= '~'; ++ch)
    if (default_font->get_length(std::string(1, ch).c_str()) > default_font->get_length(std::string(1, widest).c_str()))
      widest = ch;
  const std::string long_name(31, widest);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.width);
    gfx_control->set_resolution(c.width, c.height);
    start_game();
    ASSERT_TRUE(run_until([&] { return observing(); }));
    PLAYER_INFO* table = game->get_player_table();
    const int own_slot = game->get_client()->get_local_player()->slot;
    const int a = (own_slot + 1) % MAX_PLAYERS, b = (own_slot + 2) % MAX_PLAYERS, l = (own_slot + 3) % MAX_PLAYERS;
    const PLAYER_INFO kept_a = table[a], kept_b = table[b], kept_l = table[l];
    table[a].state = 1;
    set_text(table[a].name, "abcdefghij");
    table[a].ping = 65535;
    table[a].kills = 1234;
    table[a].deaths = 56789;
    table[b].state = 6;
    set_text(table[b].name, "Wolf");
    table[b].ping = 3;
    table[b].kills = -2;
    table[l].state = 7;
    set_text(table[l].name, long_name.c_str());
    table[l].ping = 999;
    table[l].kills = 12;
    table[l].deaths = 345;
    records.clear();
    game->draw();
    table[a] = kept_a;
    table[b] = kept_b;
    table[l] = kept_l;

    // The board is drawn last: its texts from its first header on.
    std::vector<GFX_RECORD> board;
    for (const GFX_RECORD& r : records)
      if (r.op == GFX_OP_TEXT && (!board.empty() || r.name == "NAME"))
        board.push_back(r);
    const std::vector<std::string> headers = {"NAME", "STATUS", "PING", "KILLS", "DEATHS"};
    ASSERT_GE(board.size(), headers.size());
    std::vector<int> column;
    for (size_t i = 0; i < headers.size(); ++i) {
      EXPECT_EQ(board[i].name, headers[i]);
      EXPECT_EQ(board[i].y, board[0].y);
      column.push_back(board[i].x);
    }
    EXPECT_EQ(column[0], 400);
    // The rows by their first cell, each cell in its column.
    std::map<std::string, std::vector<std::string>> rows;
    std::string row;
    for (size_t i = headers.size(); i < board.size(); ++i) {
      const GFX_RECORD& r = board[i];
      if (r.x == column[0])
        row = r.name;
      const auto at = std::find(column.begin(), column.end(), r.x);
      ASSERT_NE(at, column.end()) << "'" << r.name << "' at " << r.x << " is in no column";
      rows[row].push_back(r.name);
    }
    using ROW = std::vector<std::string>;
    EXPECT_EQ(rows["<abcdefghij>"], (ROW{"<abcdefghij>", "CONNECTING", "65535", "1234", "56789"}));
    EXPECT_EQ(rows["<Wolf>"], (ROW{"<Wolf>", "PLAYING", "3", "-2", "0"}));
    EXPECT_EQ(rows["<pilot>"].size(), headers.size());
    ROW long_row;  // found by its ping
    for (const auto& r : rows)
      if (r.second.size() == headers.size() && r.second[2] == "999")
        long_row = r.second;
    ASSERT_EQ(long_row.size(), headers.size());
    if (c.long_name_cut) {
      const std::string& cell = long_row[0];
      ASSERT_GT(cell.size(), 5u);
      EXPECT_LT(cell.size(), long_name.size() + 2);
      EXPECT_EQ(cell.substr(cell.size() - 4), "...>");
      EXPECT_EQ(cell.substr(1, cell.size() - 5), long_name.substr(0, cell.size() - 5));
    } else {
      EXPECT_EQ(long_row[0], "<" + long_name + ">");
    }
    EXPECT_EQ(ROW(long_row.begin() + 1, long_row.end()), (ROW{"OBSERVING", "999", "12", "345"}));
    for (const GFX_RECORD& r : board)
      EXPECT_LE(r.x + r.w, c.width) << "'" << r.name << "' runs off the screen";
    for (const GFX_RECORD& r : board)
      for (size_t k = 1; k < column.size(); ++k)
        if (r.x == column[k - 1]) {
          EXPECT_LT(r.x + r.w, column[k]) << "'" << r.name << "' runs into the column of " << headers[k];
        }

    ASSERT_NE(HUD_DATA::minimap, nullptr);
    const int minimap_left = c.width - HUD_DATA::minimap->get_width();
    const int minimap_bottom = HUD_DATA::minimap->get_height();
    for (const GFX_RECORD& r : board)
      EXPECT_TRUE(r.x + r.w < minimap_left || r.y > minimap_bottom) << "'" << r.name << "' lies on the minimap";
    if (c.below_minimap)
      EXPECT_GT(board[0].y, minimap_bottom);
    else
      EXPECT_EQ(board[0].y, 5);
    game.reset();
  }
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

// run_session's own loop, which stops after three frames of the running
// game or, should it draw none, a bound of ticks.
class RunSession : public SingleSession {
 protected:
  void TearDown() override
  {
    session_tick_hook = nullptr;
    quit_flag = 0;
    SingleSession::TearDown();
  }
  void on_frame() override
  {
    const GAME* running = GAME::running();
    if (running && running->get_state() == GAME::RUNNING) {
      ++running_frames;
      notices += text("SPECTATOR ( PRESS <FIRE> TO SPAWN )") != nullptr;
      if (running_frames == 3)
        quit_flag = 1;
    }
    records.clear();
  }

  int running_frames = 0;
  int notices = 0;
};

// A session started headless draws each pass for a recorder as it draws into
// a window: the game's screen, then the frame's end.
TEST_F(RunSession, HeadlessSessionDrawsItsFramesForARecorder)
{
  gfx_set_recorder(this);
  gfx_control->set_resolution(800, 600);
  int ticks = 0;
  session_tick_hook = [&ticks](GAME*) {
    if (++ticks == 1000)
      quit_flag = 1;
  };
  EXPECT_EQ(run_session(SESSION_SINGLE, 1, &settings), SESSION_RAN);
  EXPECT_EQ(running_frames, 3);
  EXPECT_EQ(notices, 3);
}

// Sessions run by run_session with the keyboard of a fake input source, T
// bound to "message" as the default bindings have it.
class SessionEndsInChat : public SingleSession {
 protected:
  void SetUp() override
  {
    SingleSession::SetUp();
    input = new INPUT_CONTROL(keys);
    input_control = input;
    input->init();
    GAME::register_commands();
    console->execute("bind T message");
  }
  void TearDown() override
  {
    session_tick_hook = nullptr;
    quit_flag = 0;
    input_control = nullptr;
    delete input;
    SingleSession::TearDown();
  }

  FAKE_INPUT keys;
  INPUT_CONTROL* input = nullptr;
};

// A chat line still being typed when the session ends, whichever way it
// ends, ends with it: back in the menu the console has no chat and no half
// line, also once a panel opened over the chat is closed, and typed keys go
// to the menu's receivers again, not into a chat line nobody can send.
TEST_F(SessionEndsInChat, TheMenuGetsTheKeyboardBack)
{
  const struct {
    const char* name;
    bool escape;      // else the quit flag
    bool panel_open;  // the console opened over the chat
  } cases[] = {
      {"Escape held", true, false},
      {"the quit flag", false, false},
      {"Escape held with the console open over the chat", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ticks = 0;
    std::string chat;
    bool in_chat = false;
    // A key's press or typed character set at one tick is read by the next
    // tick's input update, and a typed character reaches the line one tick
    // after that.
    session_tick_hook = [&](GAME*) {
      switch (++ticks) {
        case 1:
          keys.keys[KEY_T] = true;
          break;
        case 2:
          keys.keys[KEY_T] = false;
          keys.type(KEY_H, 'h');
          keys.type(KEY_I, 'i');
          break;
        case 5:
          chat = console->get_input();
          in_chat = console->is_message_mode();
          if (c.panel_open)
            console->toggle();
          break;
        case 6:
          if (c.escape)
            keys.keys[KEY_ESC] = true;
          else
            quit_flag = 1;
          break;
        default:
          // A bound for a session that doesn't end.
          if (ticks >= 1000)
            quit_flag = 1;
          break;
      }
    };
    EXPECT_EQ(run_session(SESSION_SINGLE, 1, &settings), SESSION_RAN);
    session_tick_hook = nullptr;
    keys.keys[KEY_ESC] = false;
    quit_flag = 0;
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(chat, "say hi");
    EXPECT_TRUE(in_chat);

    EXPECT_FALSE(console->is_message_mode());
    EXPECT_STREQ(console->get_input(), "");
    EXPECT_EQ(console->is_open(), c.panel_open);
    if (console->is_open())
      console->toggle();
    EXPECT_FALSE(console->is_message_mode());
    EXPECT_STREQ(console->get_input(), "");

    EVENT_LIST menu;
    input->add_receiver(&menu);
    keys.type(KEY_X, 'x');
    system_update();
    input->remove_receiver(&menu);
    EXPECT_STREQ(console->get_input(), "");
    std::vector<int> typed;  // the characters of the menu's typed-key events
    while (EVENT* e = menu.get_next()) {
      if (e->type == EV_KEY_CHAR)
        typed.push_back(e->data[0]);
      menu.remove(e);
    }
    EXPECT_EQ(typed, std::vector<int>{'x'});
  }
}

}  // namespace
