#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "gui/zgui_listbox.h"
#include "gui/zgui_text.h"
#include "menu/menu.h"
#include "menu/menu_screens.h"
#include "menu/menu_servers.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "support/temp_dir.h"

namespace {

using MenuScreensTest = MENU_DRIVER_TEST;

struct KEY {
  int scancode;
  int c;
  const char* then;  // the form shown afterwards
};
const KEY M{KEY_M, 'm', nullptr}, S{KEY_S, 's', nullptr}, J{KEY_J, 'j', nullptr}, P{KEY_P, 'p', nullptr},
    E{KEY_E, 'e', nullptr}, O{KEY_O, 'o', nullptr}, C{KEY_C, 'c', nullptr}, Q{KEY_Q, 'q', nullptr},
    ESC{KEY_ESC, 27, nullptr}, ENTER{KEY_ENTER, 13, nullptr};

KEY to(KEY k, const char* form)
{
  k.then = form;
  return k;
}

// A button's key, and the tick in which its form takes the result: the next
// form is up after it.
void press(GUI_DRIVER& d, const KEY& k)
{
  d.key(k.scancode, k.c);
  d.tick();
}

// An alert over a form, told by a blocking loop's first line.
struct ALERT {
  std::string first_line;
  GUI_DRIVER::ACTION action;
};

// An alert that must say exactly the heading over the reason; Enter closes
// it.
ALERT told(const std::string& heading, const std::string& reason)
{
  return {heading, [heading, reason](GUI_DRIVER& d) {
            EXPECT_EQ(d.lines(), (std::vector<std::string>{heading, reason}));
            d.key(KEY_ENTER, 13);
          }};
}

struct CHAIN_CASE {
  const char* what;
  const char* name;  // the player name
  std::vector<KEY> keys;
  int32_t choice;
};

// Keys through the chain of forms: the forms each key leads to, and what
// the menu hands back.
TEST_F(MenuScreensTest, KeysLeadThroughTheChainOfForms)
{
  const CHAIN_CASE cases[] = {
      {"a default name asks for the player first",
       "Default",
       {to(M, "setup"), to(ESC, "main"), to(M, "setup"), to(ENTER, "multiplayer"), to(P, "setup"),
        to(ESC, "multiplayer"), to(ESC, "main"), to(S, "main"), to(O, "main"), to(C, "main"), E},
       MENU_EDITOR},
      {"backs and cancels",
       "Pilot",
       {to(M, "multiplayer"), to(S, "host"), to(ESC, "multiplayer"), to(J, "join"), to(ESC, "multiplayer"),
        to(P, "setup"), to(ENTER, "multiplayer"), to(ESC, "main"), Q},
       MENU_QUIT},
      {"host", "Pilot", {to(M, "multiplayer"), to(S, "host"), ENTER}, MENU_HOST_START},
      {"join", "Pilot", {to(M, "multiplayer"), to(J, "join"), ENTER}, MENU_CONNECT},
  };
  for (const CHAIN_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::snprintf(game_settings.player_name, sizeof game_settings.player_name, "%s", c.name);
    std::vector<std::string> shown, expected;
    for (const KEY& k : c.keys)
      if (k.then)
        expected.push_back(k.then);
    const int32_t choice = run_menu([&](GUI_DRIVER& d) {
      EXPECT_EQ(shown_form(d), "main");
      for (const KEY& k : c.keys) {
        press(d, k);
        if (k.then)
          shown.push_back(shown_form(d));
      }
    });
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(shown, expected);
    driver.finish();
  }
}

// The quit flag ends whichever form is up, and with it the menu.
TEST_F(MenuScreensTest, QuittingInAnyFormGivesNone)
{
  const struct {
    const char* form;
    std::vector<KEY> keys;
  } cases[] = {
      {"main", {}},
      {"setup", {M}},
      {"multiplayer", {M, ENTER}},
      {"host", {M, ENTER, S}},
      {"join", {M, ENTER, J}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::snprintf(game_settings.player_name, sizeof game_settings.player_name, "Default");
    std::string shown;
    const int32_t choice = run_menu([&](GUI_DRIVER& d) {
      for (const KEY& k : c.keys)
        press(d, k);
      shown = shown_form(d);
      quit_flag = 1;
      d.tick();
    });
    EXPECT_EQ(shown, c.form);
    EXPECT_EQ(choice, MENU_NONE);
    driver.finish();
  }
}

// The menu's own state is set up and released around the chain; the GUI is
// left inactive for whatever comes next.
TEST_F(MenuScreensTest, TheMenuSetsItsModeAndReleasesWhatItLoaded)
{
  const int32_t textures = gfx_control->get_texture_list()->get_count();
  const int32_t choice = run_menu([](GUI_DRIVER& d) {
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(screen_height, 600);
    EXPECT_NE(menu_state.datafile, nullptr);
    d.key(KEY_Q, 'q');
  });
  EXPECT_EQ(choice, MENU_QUIT);
  EXPECT_EQ(menu_state.datafile, nullptr);
  EXPECT_FALSE(zgui_control->is_active());
  EXPECT_EQ(zgui_control->get_top_dialog()->get_children()->get_count(), 0);
  EXPECT_LE(gfx_control->get_texture_list()->get_count(), textures);
}

// The buttons' images are optional: without them the forms work all the same.
TEST_F(MenuScreensTest, FormsWorkWithoutTheButtonImages)
{
  write_menu_file({"MENUBUT", {}, {}, {}, {}});
  const int32_t choice = run_menu([](GUI_DRIVER& d) {
    EXPECT_EQ(shown_form(d), "main");
    press(d, Q);
  });
  EXPECT_EQ(choice, MENU_QUIT);
  EXPECT_TRUE(console_has("! WARNING: ANIMATION: 'MENUBUT' not found"));
}

// Why the last session couldn't start is told once, in an alert over the
// main form, whose keys wait until the alert is closed.
TEST_F(MenuScreensTest, TheLastSessionsFailureIsToldOnceOverTheMainForm)
{
  std::snprintf(game_settings.player_name, sizeof game_settings.player_name, "Pilot");
  note_session_failure(SESSION_FAILURE{"Unable to join the game:", "server full"});
  driver.expect_loop([&](GUI_DRIVER& d) {
    d.tick();
    // The alert has come and gone meanwhile.
    EXPECT_EQ(shown_form(d), "main");
    press(d, E);
  });
  driver.expect_dialog("Unable to join the game:", [&](GUI_DRIVER& d) {
    EXPECT_EQ(d.lines(), (std::vector<std::string>{"Unable to join the game:", "server full"}));
    press(d, Q);
    EXPECT_EQ(d.lines().front(), "Unable to join the game:") << "Quit went through the alert";
    d.key(KEY_ENTER, 13);
  });
  int32_t choice = -2;
  MENU_Init(&choice);
  EXPECT_EQ(choice, MENU_EDITOR);
  driver.finish();

  // Told once: the next menu shows none.
  choice = run_menu([](GUI_DRIVER& d) {
    EXPECT_EQ(shown_form(d), "main");
    press(d, Q);
  });
  EXPECT_EQ(choice, MENU_QUIT);
}

// --- Write-backs, one form at a time.

// Two rows of the server list: a server that answered ("Arena" at
// 10.0.0.5:14200) and a row that stands for none ("silent" at 10.0.0.6).
void add_server_rows()
{
  const struct {
    const char* name;
    uint8_t max_players;
    const char* text;
  } rows[] = {{"Arena", 8, "10.0.0.5:14200"}, {"silent", 0, "10.0.0.6:14200"}};
  for (const auto& r : rows) {
    SERVER_ENTRY* e = new SERVER_ENTRY{};
    std::snprintf(e->info.server_name, sizeof e->info.server_name, "%s", r.name);
    e->info.max_players = r.max_players;
    std::snprintf(e->text, sizeof e->text, "%s", r.text);
    menu_serverlist.append(e);
  }
}

class MenuFormTest : public MENU_DRIVER_TEST {
 protected:
  void SetUp() override
  {
    MENU_DRIVER_TEST::SetUp();
    menu_load_gfx();
  }
  // Runs one screen, played by the action; the alerts it opens over its form
  // are answered in turn.
  int32_t run_screen(void (*screen)(int32_t*), GUI_DRIVER::ACTION action, const std::vector<ALERT>& alerts = {})
  {
    driver.expect_loop(std::move(action));
    for (const ALERT& a : alerts)
      driver.expect_dialog(a.first_line, a.action);
    int32_t choice = -2;
    screen(&choice);
    driver.finish();
    return choice;
  }
  static ZEPHGUI_INPUT* input(GUI_DRIVER& d, size_t i) { return d.inputs().at(i); }
};

TEST_F(MenuFormTest, ConnectStoresTheTargetWithTheDefaultPortWhenItNamesNone)
{
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"1.2.3.4", "1.2.3.4:14200"}, {"h:99", "h:99"}, {"", ":14200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::snprintf(game_settings.target, sizeof game_settings.target, "old:1");
    game_settings.game_port = 30000;  // not what Connect appends
    const int32_t choice = run_screen(MENU_join_screen, [&](GUI_DRIVER& d) {
      // The target field has the focus from the start.
      EXPECT_STREQ(input(d, 0)->get_text(), "old:1");
      d.key(KEY_PGDN);
      d.type(c.typed);
      d.key(KEY_ENTER, 13);
    });
    EXPECT_EQ(choice, MENU_CONNECT);
    EXPECT_STREQ(game_settings.target, c.stored);
  }
  // Back stores nothing.
  const int32_t choice = run_screen(MENU_join_screen, [](GUI_DRIVER& d) {
    d.type("elsewhere");
    d.key(KEY_ESC, 27);
  });
  EXPECT_EQ(choice, MENU_JOIN_BACK);
  EXPECT_STREQ(game_settings.target, ":14200");
}

// The join form's password field, beside the target where it covers no other
// widget, shows what was given for the last join and takes nine characters;
// Connect stores them for the next join, Back leaves the stored ones.
TEST_F(MenuFormTest, ConnectStoresTheJoinPassword)
{
  std::snprintf(game_settings.join_password, sizeof game_settings.join_password, "earlier");
  int32_t choice = run_screen(MENU_join_screen, [](GUI_DRIVER& d) {
    ZEPHGUI_INPUT* password = input(d, 1);
    EXPECT_STREQ(password->get_text(), "earlier");
    ZEPHGUI* form = password->get_parent();
    ZEPHGUI* label = nullptr;
    for (LIST_NODE<ZEPHGUI>* n = form->get_children()->first(); n; n = n->next)
      if (n->get_data()->get_type() == ZEPHGUI_TYPE_TEXT &&
          std::strcmp(static_cast<ZEPHGUI_TEXT*>(n->get_data())->get_text(), "Password:") == 0)
        label = n->get_data();
    ASSERT_NE(label, nullptr);
    for (ZEPHGUI* mine : {label, static_cast<ZEPHGUI*>(password)}) {
      EXPECT_LE(mine->get_right(), 800);
      for (LIST_NODE<ZEPHGUI>* n = form->get_children()->first(); n; n = n->next) {
        const ZEPHGUI* other = n->get_data();
        if (other == label || other == password)
          continue;
        const bool apart = mine->get_right() <= other->get_x() || other->get_right() <= mine->get_x() ||
                           mine->get_bottom() <= other->get_y() || other->get_bottom() <= mine->get_y();
        EXPECT_TRUE(apart) << "over the widget at " << other->get_x() << ", " << other->get_y();
      }
    }
    fill(d, password, "0123456789AB");
    EXPECT_STREQ(password->get_text(), "012345678");
    d.key(KEY_ENTER, 13);
  });
  EXPECT_EQ(choice, MENU_CONNECT);
  EXPECT_STREQ(game_settings.join_password, "012345678");

  choice = run_screen(MENU_join_screen, [](GUI_DRIVER& d) {
    fill(d, input(d, 1), "other");
    d.key(KEY_ESC, 27);
  });
  EXPECT_EQ(choice, MENU_JOIN_BACK);
  EXPECT_STREQ(game_settings.join_password, "012345678");
}

// Picking a server that answered puts its address into the target field;
// a row that stands for no server leaves it; no row brings back the stored
// target. Refresh searches again.
TEST_F(MenuFormTest, TheServerListFillsTheTarget)
{
  add_server_rows();
  std::snprintf(game_settings.target, sizeof game_settings.target, "stored:7");
  const int32_t choice = run_screen(MENU_join_screen, [](GUI_DRIVER& d) {
    ZEPHGUI_LISTBOX* list = d.lists().at(0);
    EXPECT_EQ(GUI_DRIVER::list_rows(list), (std::vector<std::string>{"Arena", "silent"}));
    EXPECT_EQ(list->get_selected(), -1);
    d.click_list_row(list, 0);
    EXPECT_STREQ(input(d, 0)->get_text(), "10.0.0.5:14200");
    d.click_list_row(list, 1);
    EXPECT_STREQ(input(d, 0)->get_text(), "10.0.0.5:14200");
    d.click(list->get_x() + 5, list->get_bottom() - 5);  // below the rows
    EXPECT_STREQ(input(d, 0)->get_text(), "stored:7");
    d.key(KEY_F5);
    d.tick();  // the search draws a frame of its own, where the action goes on before the search
    EXPECT_EQ(GUI_DRIVER::list_rows(list), (std::vector<std::string>{"no servers found"}));
    d.key(KEY_ESC, 27);
  });
  EXPECT_EQ(choice, MENU_JOIN_BACK);
}

struct HOST_CASE {
  const char* port;
  uint32_t stored_port;
  const char* players;
  uint8_t stored_players;
  const char* rate;
  uint32_t stored_rate;
  const char* password;
  const char* stored_password;
};

// Start stores the host form's fields, the numbers read as the console reads
// them, up to the ends of their ranges.
TEST_F(MenuFormTest, StartStoresTheHostForm)
{
  const HOST_CASE cases[] = {
      {"14302", 14302, "2", 2, "1024", 1024, "0123456789AB", "012345678"},
      {"1", 1, "16", 16, "0", 0, "", ""},
      {"65534", 65534, "1", 1, "4294967295", 4294967295u, "pw", "pw"},
      {" 143x", 143, "8x", 8, "02048", 2048, "", ""},
  };
  for (const HOST_CASE& c : cases) {
    SCOPED_TRACE(c.port);
    game_settings.game_port = 14200;
    game_settings.max_players = 6;
    game_settings.max_rate = 300;
    game_settings.advertise = 1;
    const std::string long_name(40, 'n');
    const int32_t choice = run_screen(MENU_start_server_screen, [&](GUI_DRIVER& d) {
      // Game name, password, port, players, rate.
      EXPECT_STREQ(input(d, 2)->get_text(), "14200");
      EXPECT_STREQ(input(d, 3)->get_text(), "6");
      EXPECT_STREQ(input(d, 4)->get_text(), "300");
      fill(d, input(d, 0), long_name);
      fill(d, input(d, 1), c.password);
      fill(d, input(d, 2), c.port);
      fill(d, input(d, 3), c.players);
      fill(d, input(d, 4), c.rate);
      d.click(442, 424);  // the advertising box, checked before
      d.key(KEY_ENTER, 13);
    });
    EXPECT_EQ(choice, MENU_HOST_START);
    EXPECT_EQ(game_settings.game_port, c.stored_port);
    EXPECT_EQ(game_settings.max_players, c.stored_players);
    EXPECT_EQ(game_settings.max_rate, c.stored_rate);
    EXPECT_STREQ(game_settings.password, c.stored_password);
    EXPECT_EQ(std::string(game_settings.server_name), std::string(31, 'n'));
    EXPECT_EQ(game_settings.advertise, 0);
  }
}

// A value the host form's settings refuse keeps the form open as typed, with
// an alert over it naming the setting and its range, and nothing of the form
// is stored: no game starts until the value is one the setting takes.
TEST_F(MenuScreensTest, TheHostFormRefusesAValueOutOfRangeAndStaysOpen)
{
  const struct {
    size_t field;  // game name 0, password 1, port 2, players 3, rate 4
    const char* typed;
    const char* held;  // what the field holds of it
    const char* reason;
    const char* setting;
    const char* fixed;
  } cases[] = {
      {2, "abc", "abc", "sv_port: abc is out of range (1..65534)", "sv_port", "14300"},
      {3, "500", "50", "sv_maxplayers: 50 is out of range (1..16)", "sv_maxplayers", "12"},
      {4, "100", "100", "sv_maxrate: 100 is out of range (0 or 1024..4294967295)", "sv_maxrate", "2048"},
  };
  std::snprintf(game_settings.player_name, sizeof game_settings.player_name, "Pilot");
  const GAME_SETTINGS before = game_settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    game_settings = before;
    driver.expect_loop([&](GUI_DRIVER& d) {
      press(d, M);
      press(d, S);
      ASSERT_EQ(shown_form(d), "host");
      fill(d, d.inputs().at(0), "Renamed");
      fill(d, d.inputs().at(c.field), c.typed);
      d.key(KEY_ENTER, 13);
      d.tick();  // the alert comes and goes meanwhile
      ASSERT_EQ(shown_form(d), "host");
      EXPECT_STREQ(d.inputs().at(c.field)->get_text(), c.held);
      EXPECT_STREQ(game_settings.server_name, before.server_name);
      EXPECT_EQ(game_settings.game_port, before.game_port);
      EXPECT_EQ(game_settings.max_players, before.max_players);
      EXPECT_EQ(game_settings.max_rate, before.max_rate);
      fill(d, d.inputs().at(c.field), c.fixed);
      d.key(KEY_ENTER, 13);
    });
    const ALERT alert = told("Unable to start the game:", c.reason);
    driver.expect_dialog(alert.first_line, alert.action);
    int32_t choice = -2;
    MENU_Init(&choice);
    driver.finish();
    EXPECT_EQ(choice, MENU_HOST_START);
    EXPECT_STREQ(game_settings.server_name, "Renamed");
    EXPECT_EQ(std::string(console->format_var(console->find_var(c.setting), false)),
              std::string(c.setting) + " " + c.fixed);
  }
}

// Each ranged setting is checked in one place, the console: a typed line, a
// line of config.cfg and the form that holds it store a value in range. One
// out of it keeps the old value, and the same words tell why: in a warning
// line for a typed line or a file, in an alert over the form, which stays
// open.
TEST_F(MenuFormTest, SettingsKeepTheirRangesWhereverTheValueComesFrom)
{
  enum WAY { TYPED, CONFIG_FILE, FORM };
  const struct {
    const char* name;
    const char* value;
    bool in_range;
    const char* range;
  } cases[] = {
      {"sv_maxplayers", "1", true, "1..16"},        {"sv_maxplayers", "16", true, "1..16"},
      {"sv_maxplayers", "0", false, "1..16"},       {"sv_maxplayers", "17", false, "1..16"},
      {"sv_maxplayers", "200", false, "1..16"},     {"sv_port", "1", true, "1..65534"},
      {"sv_port", "65534", true, "1..65534"},       {"sv_port", "0", false, "1..65534"},
      {"sv_port", "65535", false, "1..65534"},      {"sv_port", "abc", false, "1..65534"},
      {"n_speed", "1", true, "1..4"},               {"n_speed", "4", true, "1..4"},
      {"n_speed", "0", false, "1..4"},              {"n_speed", "5", false, "1..4"},
      {"sv_maxrate", "0", true, "0 or 1024..4294967295"},
      {"sv_maxrate", "1024", true, "0 or 1024..4294967295"},
      {"sv_maxrate", "1", false, "0 or 1024..4294967295"},
      {"sv_maxrate", "1023", false, "0 or 1024..4294967295"},
      {"sv_maxrate", "-1", false, "0 or 1024..4294967295"},
  };
  const GAME_SETTINGS defaults = game_settings;
  for (const auto& c : cases) {
    for (WAY way : {TYPED, CONFIG_FILE, FORM}) {
      // The speed list offers only the four speeds there are.
      if (way == FORM && std::strcmp(c.name, "n_speed") == 0 && !c.in_range)
        continue;
      SCOPED_TRACE(std::string(c.name) + " " + c.value +
                   (way == TYPED ? " typed" : way == FORM ? " in the form" : " in config.cfg"));
      game_settings = defaults;
      const CONSOLE_VAR* var = console->find_var(c.name);
      ASSERT_NE(var, nullptr);
      const std::string before = console->format_var(var, false);
      const size_t lines = console_lines().size();
      const std::string line = std::string(c.name) + " " + c.value;
      std::string held;  // what the form's field held
      std::vector<std::string> said;  // the form's alert
      if (way == TYPED) {
        console->execute(line.c_str());
      } else if (way == CONFIG_FILE) {
        write_file("config.cfg", line + "\r\n");
        ASSERT_TRUE(console->exec("config.cfg"));
      } else if (std::strcmp(c.name, "n_speed") == 0) {
        const int32_t row = std::atoi(c.value) - 1;
        EXPECT_EQ(run_screen(MENU_player_setup_screen, [&](GUI_DRIVER& d) {
          d.click_list_row(d.lists().at(0), row);
          d.key(KEY_ENTER, 13);
        }), MENU_SETUP_OK);
      } else {
        // Game name, password, port, players, rate.
        const size_t field = std::strcmp(c.name, "sv_port") == 0         ? 2
                             : std::strcmp(c.name, "sv_maxplayers") == 0 ? 3
                                                                         : 4;
        std::vector<ALERT> alerts;
        if (!c.in_range) {
          alerts.push_back({"Unable to start the game:", [&](GUI_DRIVER& d) {
                              said = d.lines();
                              d.key(KEY_ENTER, 13);
                            }});
        }
        EXPECT_EQ(run_screen(MENU_start_server_screen, [&](GUI_DRIVER& d) {
          fill(d, input(d, field), c.value);
          held = input(d, field)->get_text();
          d.key(KEY_ENTER, 13);
          if (c.in_range)
            return;
          d.tick();  // the alert comes and goes meanwhile
          ASSERT_EQ(shown_form(d), "host");
          EXPECT_EQ(input(d, field)->get_text(), held);
          d.key(KEY_ESC, 27);
        }, alerts), c.in_range ? MENU_HOST_START : MENU_HOST_BACK);
      }
      const std::vector<std::string> all = console_lines();
      std::vector<std::string> warnings;
      for (size_t i = lines; i < all.size(); ++i)
        if (all[i].rfind("! WARNING:", 0) == 0)
          warnings.push_back(all[i]);
      EXPECT_EQ(console->format_var(var, false), c.in_range ? line : before);
      // The form's alert quotes what its field held, which is no more than
      // the setting stores.
      const std::string why = std::string(c.name) + ": " + (way == FORM ? held : c.value) + " is out of range (" +
                              c.range + ")";
      const std::string kept = before.substr(before.find(' ') + 1);
      if (c.in_range) {
        EXPECT_EQ(warnings, std::vector<std::string>{});
      } else if (way == FORM) {
        EXPECT_EQ(warnings, std::vector<std::string>{});
        EXPECT_EQ(said, (std::vector<std::string>{"Unable to start the game:", why}));
      } else {
        EXPECT_EQ(warnings, std::vector<std::string>{"! WARNING: " + why + ", kept " + kept});
      }
    }
  }
}

// The stored map is selected when the list holds it; otherwise the list's
// first row is, and an empty list leaves the stored map alone.
TEST_F(MenuFormTest, TheMapListPreselectsTheStoredMap)
{
  const struct {
    std::vector<std::string> files;
    const char* stored;
    int32_t selected;
    const char* after;
  } cases[] = {
      {{"b.vrm", "A.vrm", "c.vrm"}, "c.vrm", 2, "c.vrm"},
      {{"b.vrm", "A.vrm"}, "gone.vrm", 0, "A.vrm"},
      {{}, "gone.vrm", -1, "gone.vrm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::filesystem::remove_all("maps");
    std::filesystem::create_directories("maps");
    for (const std::string& f : c.files)
      write_file("maps/" + f, "level");
    std::snprintf(game_settings.level_file, sizeof game_settings.level_file, "%s", c.stored);
    const int32_t choice = run_screen(MENU_start_server_screen, [&](GUI_DRIVER& d) {
      d.tick();
      EXPECT_EQ(d.lists().at(0)->get_selected(), c.selected);
      d.key(KEY_ENTER, 13);
    });
    EXPECT_EQ(choice, MENU_HOST_START);
    EXPECT_STREQ(game_settings.level_file, c.after);
  }
}

// Ok stores the name (the 31 characters the field takes) and the speed row
// as the server's netspeed, 1 (LAN) to 4 (MODEM).
TEST_F(MenuFormTest, OkStoresTheNameAndTheSpeedRow)
{
  game_settings.netspeed = 4;
  int32_t choice = run_screen(MENU_player_setup_screen, [](GUI_DRIVER& d) {
    ZEPHGUI_LISTBOX* speeds = d.lists().at(0);
    d.tick();
    EXPECT_EQ(speeds->get_selected(), 3) << "MODEM";
    d.key(KEY_PGDN);  // the name field has the focus
    d.type(std::string(40, 'p'));
    EXPECT_EQ(std::strlen(input(d, 0)->get_text()), 31u);
    d.click_list_row(speeds, 1);
    d.key(KEY_ENTER, 13);
  });
  EXPECT_EQ(choice, MENU_SETUP_OK);
  EXPECT_EQ(std::string(game_settings.player_name), std::string(31, 'p'));
  EXPECT_EQ(game_settings.netspeed, 2);

  // No row selected keeps the speed; Back keeps everything.
  choice = run_screen(MENU_player_setup_screen, [](GUI_DRIVER& d) {
    ZEPHGUI_LISTBOX* speeds = d.lists().at(0);
    d.click(speeds->get_x() + 5, speeds->get_bottom() - 5);
    EXPECT_EQ(speeds->get_selected(), -1);
    d.key(KEY_ENTER, 13);
  });
  EXPECT_EQ(choice, MENU_SETUP_OK);
  EXPECT_EQ(game_settings.netspeed, 2);
  choice = run_screen(MENU_player_setup_screen, [](GUI_DRIVER& d) {
    d.type("x");
    d.click_list_row(d.lists().at(0), 0);
    d.key(KEY_ESC, 27);
  });
  EXPECT_EQ(choice, MENU_SETUP_BACK);
  EXPECT_EQ(std::string(game_settings.player_name), std::string(31, 'p'));
  EXPECT_EQ(game_settings.netspeed, 2);
}

// A blank name is refused in an alert over the form, which stays open as it
// was; nothing of the form is stored until the name is one the setting takes.
TEST_F(MenuFormTest, ABlankNameIsRefusedAndTheFormStaysOpen)
{
  for (const char* blank : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    std::snprintf(game_settings.player_name, sizeof game_settings.player_name, "Pilot");
    game_settings.netspeed = 4;
    const int32_t choice = run_screen(
        MENU_player_setup_screen,
        [&](GUI_DRIVER& d) {
          fill(d, input(d, 0), blank);
          d.click_list_row(d.lists().at(0), 0);
          d.key(KEY_ENTER, 13);
          d.tick();  // the alert comes and goes meanwhile
          ASSERT_EQ(shown_form(d), "setup");
          EXPECT_STREQ(input(d, 0)->get_text(), blank);
          EXPECT_STREQ(game_settings.player_name, "Pilot");
          EXPECT_EQ(game_settings.netspeed, 4);
          fill(d, input(d, 0), "Ace");
          d.key(KEY_ENTER, 13);
        },
        {told("Unable to store the player setup:", "name: a blank value is refused")});
    EXPECT_EQ(choice, MENU_SETUP_OK);
    EXPECT_STREQ(game_settings.player_name, "Ace");
    EXPECT_EQ(game_settings.netspeed, 1);
  }
}

// Every field stops at what the setting it feeds stores, so that what is
// shown is what is kept.
TEST_F(MenuFormTest, EachFieldStopsAtWhatItsSettingStores)
{
  const struct {
    const char* what;
    void (*screen)(int32_t*);
    size_t field;
    char typed;
    size_t length;
  } cases[] = {
      {"player name", MENU_player_setup_screen, 0, 'p', 31},
      {"game name", MENU_start_server_screen, 0, 'g', 31},
      {"host password", MENU_start_server_screen, 1, 'w', 9},
      {"port, 1..65534", MENU_start_server_screen, 2, '1', 5},
      {"players, 1..16", MENU_start_server_screen, 3, '1', 2},
      {"rate, 0 or 1024..4294967295", MENU_start_server_screen, 4, '1', 10},
      {"target", MENU_join_screen, 0, 't', 127},
      {"join password", MENU_join_screen, 1, 'j', 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_screen(c.screen, [&](GUI_DRIVER& d) {
      fill(d, input(d, c.field), std::string(c.length + 5, c.typed));
      EXPECT_EQ(std::string(input(d, c.field)->get_text()), std::string(c.length, c.typed));
      d.key(KEY_ESC, 27);
    });
  }
}

// The join password goes only to the server it was typed for: once the
// target names another (typed, picked from the server list, or set in the
// console), the field is empty and Connect sends none. A password typed for
// the new target, or a target left as it was, keeps it.
TEST_F(MenuFormTest, ChangingTheTargetForgetsThePassword)
{
  add_server_rows();
  enum HOW { TYPED, ROW, SILENT_ROW, CONSOLE_LINE, PASSWORD_AFTER };
  const struct {
    const char* what;
    HOW how;
    const char* target;
    const char* password;
  } cases[] = {
      {"typed into the target field", TYPED, "10.0.0.7:14200", ""},
      {"picked from the server list", ROW, "10.0.0.5:14200", ""},
      {"set in the console", CONSOLE_LINE, "10.0.0.8:14200", ""},
      {"a row for no server leaves the target", SILENT_ROW, "first:14200", "secret"},
      {"typed for the new target", PASSWORD_AFTER, "10.0.0.7:14200", "secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As a Connect to the first server left them.
    std::snprintf(game_settings.target, sizeof game_settings.target, "first:14200");
    std::snprintf(game_settings.join_password, sizeof game_settings.join_password, "secret");
    if (c.how == CONSOLE_LINE)
      console->execute("target 10.0.0.8:14200");
    const int32_t choice = run_screen(MENU_join_screen, [&](GUI_DRIVER& d) {
      ZEPHGUI_INPUT* target = input(d, 0);
      ZEPHGUI_INPUT* password = input(d, 1);
      EXPECT_STREQ(password->get_text(), c.how == CONSOLE_LINE ? "" : "secret");
      if (c.how == TYPED || c.how == PASSWORD_AFTER)
        fill(d, target, "10.0.0.7:14200");
      else if (c.how == ROW || c.how == SILENT_ROW)
        d.click_list_row(d.lists().at(0), c.how == ROW ? 0 : 1);
      if (c.how == PASSWORD_AFTER)
        fill(d, password, "secret");
      EXPECT_STREQ(password->get_text(), c.password);
      d.key(KEY_ENTER, 13);
    });
    EXPECT_EQ(choice, MENU_CONNECT);
    EXPECT_STREQ(game_settings.target, c.target);
    EXPECT_STREQ(game_settings.join_password, c.password);
  }
}

}  // namespace
