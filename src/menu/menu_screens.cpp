#include "menu/menu_screens.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/game_settings.h"
#include "gui/zgui.h"
#include "gui/zgui_button.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "menu/menu.h"
#include "menu/menu_fade.h"
#include "menu/menu_form.h"
#include "menu/menu_lists.h"
#include "menu/menu_servers.h"

namespace {

// The port Connect appends when the target names none, whatever sv_port
// holds: the default game port.
constexpr int32_t JOIN_DEFAULT_PORT = 14200;

// At most size - 1 characters of the text, terminated.
void store_text(char* field, size_t size, const char* text)
{
  const size_t n = strnlen(text, size - 1);
  std::memcpy(field, text, n);
  field[n] = 0;
}

// A session setting the form's field holds, set as the console sets it.
void set_setting(const char* name, const char* text)
{
  if (!console || !console->find_var(name)) {
    system_log_level(LOG_LEVEL_ERROR, "menu: no setting '%s' to store", name);
    return;
  }
  console->set_var(name, text);
}

// The most characters a value of the setting takes, for the field that
// feeds it: a text's buffer less its terminator, a number's digits (and
// sign) at the wider end of its range.
int32_t setting_length(const char* name)
{
  const CONSOLE_VAR* var = console ? console->find_var(name) : nullptr;
  if (!var)
    return 0;
  if (var->type == CVAR_TEXT)
    return var->size - 1;
  char low[24], high[24];
  const int32_t l = std::snprintf(low, sizeof low, "%lld", static_cast<long long>(var->range.min));
  const int32_t h = std::snprintf(high, sizeof high, "%lld", static_cast<long long>(var->range.max));
  return std::max(l, h);
}

struct FIELD_VALUE {
  const char* setting;
  const char* text;
};

// The first of the values, in the form's order, that the console would
// refuse for its setting, told under the heading; nothing when it would take
// them all. A form stores all its values or none.
MENU_NOTICE first_refusal(const char* heading, std::initializer_list<FIELD_VALUE> values)
{
  if (!console)
    return {};
  char why[2 * CONSOLE::MAX_LINE_LENGTH];
  for (const FIELD_VALUE& v : values)
    if (!console->check_var(v.setting, v.text, why, sizeof why))
      return {heading, why};
  return {};
}

}  // namespace

ZEPHGUI* menu_build_main_form()
{
  ZEPHGUI* form = menu_new_form();
  menu_add_button(form, "Singleplayer", 150, 194, KEY_S, 0);
  menu_add_button(form, "Multiplayer", 450, 194, KEY_M, MENU_MULTIPLAYER);
  menu_add_button(form, "Editor", 70, 332, KEY_E, MENU_EDITOR);
  menu_add_button(form, "Options", 525, 332, KEY_O, 0);
  menu_add_button(form, "Credits", 150, 481, KEY_C, 0);
  menu_add_button(form, "Quit", 450, 481, KEY_Q, MENU_QUIT);
  return form;
}

void MENU_main_screen(int32_t* choice)
{
  ZEPHGUI* form = menu_build_main_form();
  *choice = menu_run(form);
  delete form;
}

void MENU_multiplayer_screen(int32_t* choice)
{
  ZEPHGUI* form = menu_new_form();
  menu_add_button(form, "Start Game", 320, 235, KEY_S, MENU_START_GAME);
  menu_add_button(form, "Join Game", 320, 285, KEY_J, MENU_JOIN_GAME);
  menu_add_button(form, "Player Setup", 320, 335, KEY_P, MENU_PLAYER_SETUP);
  menu_add_button(form, "Cancel", 320, 410, KEY_ESC, MENU_CANCEL);
  *choice = menu_run(form);
  delete form;
}

void MENU_join_screen(int32_t* choice)
{
  ZEPHGUI* form = menu_new_form();
  ZEPHGUI_CHECKBOX* lan = menu_add_checkbox(form, "Search LAN", 282, 134, true);
  ZEPHGUI_CHECKBOX* internet = menu_add_checkbox(form, "Search Internet", 282, 150, false);
  menu_add_label(form, "Target adress:", 202, 184, 240);
  ZEPHGUI_INPUT* target = menu_add_input(form, game_settings.target, 200, 200, 400, setting_length("target"));
  // Beside the target, where the form has room; what the server asks for
  // holds nine characters.
  menu_add_label(form, "Password:", 622, 184, 140);
  ZEPHGUI_INPUT* password =
      menu_add_input(form, game_settings.join_password, 620, 200, 140, int32_t(sizeof game_settings.join_password) - 1);
  menu_add_label(form, "Server list:", 202, 236, 240);
  ZEPHGUI_LISTBOX* servers = menu_add_list(form, 200, 250, 400, 200, menu_serverlist_item);
  servers->set_selected(-1);
  servers->clear_changed();
  ZEPHGUI_BUTTON* refresh = menu_add_button(form, "Refresh", 320, 460, KEY_F5, 0);
  menu_add_button(form, "Back", 220, 500, KEY_ESC, MENU_JOIN_BACK);
  menu_add_button(form, "Connect", 420, 500, KEY_ENTER, MENU_CONNECT);
  zgui_control->set_focus(target);

  // The password goes only to the server it was typed for: once the target
  // names another, the field is emptied.
  std::string password_target = target->get_text();
  *choice = menu_run(form, [&] {
    if (servers->is_changed()) {
      const int32_t row = servers->get_selected();
      if (row < 0) {
        target->set_text(game_settings.target);
      } else if (LIST_NODE<SERVER_ENTRY>* n = menu_serverlist.get_nth(row)) {
        if (n->get_data()->info.max_players > 0)
          target->set_text(n->get_data()->text);
      }
      servers->clear_changed();
    }
    if (refresh->is_changed()) {
      menu_getserverlist(lan->is_checked(), internet->is_checked());
      refresh->clear_changed();
    }
    if (password_target != target->get_text()) {
      password->set_text("");
      password_target = target->get_text();
    }
  });

  if (*choice == MENU_CONNECT) {
    store_text(game_settings.join_password, sizeof game_settings.join_password, password->get_text());
    const char* text = target->get_text();
    char with_port[ZEPHGUI_INPUT::TEXT_SIZE + 16];
    if (std::strchr(text, ':'))
      store_text(game_settings.target, sizeof game_settings.target, text);
    else if (std::snprintf(with_port, sizeof with_port, "%s:%d", text, int(JOIN_DEFAULT_PORT)) > 0)
      store_text(game_settings.target, sizeof game_settings.target, with_port);
  }
  delete form;
}

void MENU_start_server_screen(int32_t* choice)
{
  menu_scan_maps();
  char port_text[16], players_text[8], rate_text[16];
  std::snprintf(port_text, sizeof port_text, "%u", unsigned(game_settings.game_port));
  std::snprintf(players_text, sizeof players_text, "%d", int(game_settings.max_players));
  std::snprintf(rate_text, sizeof rate_text, "%u", unsigned(game_settings.max_rate));
  const int32_t map_x = screen_width / 2 + screen_width / 2 - 360;

  ZEPHGUI* form = menu_new_form();
  menu_add_label(form, "Game name:", 120, 180, 240);
  ZEPHGUI_INPUT* name = menu_add_input(form, game_settings.server_name, 120, 200, 240, setting_length("sv_name"));
  menu_add_label(form, "Password:", 120, 250, 240);
  ZEPHGUI_INPUT* password =
      menu_add_input(form, game_settings.password, 120, 270, 240, int32_t(sizeof game_settings.password) - 1);
  menu_add_label(form, "Port:", 120, 322, 120);
  ZEPHGUI_INPUT* port = menu_add_input(form, port_text, 240, 320, 120, setting_length("sv_port"));
  menu_add_label(form, "Maxplayers:", 120, 372, 120);
  ZEPHGUI_INPUT* players = menu_add_input(form, players_text, 240, 370, 120, setting_length("sv_maxplayers"));
  menu_add_label(form, "Maxrate:", 120, 422, 120);
  ZEPHGUI_INPUT* rate = menu_add_input(form, rate_text, 240, 420, 120, setting_length("sv_maxrate"));
  menu_add_label(form, "Map:", map_x, 180, 240);
  ZEPHGUI_LISTBOX* maps = menu_add_list(form, map_x, 200, 240, 200, menu_maplist_item);
  const int32_t stored = menu_find_map(game_settings.level_file);
  if (stored >= 0)
    maps->set_selected(stored);
  ZEPHGUI_CHECKBOX* advertise = menu_add_checkbox(form, "Advertise server", map_x, 422, game_settings.advertise != 0);
  menu_add_button(form, "Back", 220, 500, KEY_ESC, MENU_HOST_BACK);
  menu_add_button(form, "Start", 420, 500, KEY_ENTER, MENU_HOST_START);

  *choice = menu_run(form, nullptr, [&](int32_t result) {
    if (result != MENU_HOST_START)
      return MENU_NOTICE{};
    return first_refusal("Unable to start the game:", {{"sv_port", port->get_text()},
                                                       {"sv_maxplayers", players->get_text()},
                                                       {"sv_maxrate", rate->get_text()}});
  });

  if (*choice == MENU_HOST_START) {
    store_text(game_settings.server_name, sizeof game_settings.server_name, name->get_text());
    // Through the console, which keeps each to its range as it does for a
    // typed line or config.cfg: the check above asked it.
    set_setting("sv_maxrate", rate->get_text());
    set_setting("sv_maxplayers", players->get_text());
    set_setting("sv_port", port->get_text());
    // The field has room for nine characters and the terminator.
    store_text(game_settings.password, sizeof game_settings.password, password->get_text());
    game_settings.advertise = advertise->is_checked() ? 1 : 0;
    if (LIST_NODE<MAP_FILE>* n = menu_maplist.get_nth(maps->get_selected()))
      store_text(game_settings.level_file, sizeof game_settings.level_file, n->get_data()->file_name);
  }
  delete form;
}

void MENU_player_setup_screen(int32_t* choice)
{
  ZEPHGUI* form = menu_new_form();
  menu_add_label(form, "Player name:", 282, 186, 240);
  ZEPHGUI_INPUT* name = menu_add_input(form, game_settings.player_name, 280, 200, 240, setting_length("name"));
  menu_add_label(form, "Connection Speed:", 302, 236, 240);
  ZEPHGUI_LISTBOX* speeds = menu_add_list(form, 300, 250, 200, 200, menu_speed_item);
  // Row n is the netspeed n + 1 the server reads.
  speeds->set_selected(int32_t(game_settings.netspeed) - 1);
  // Back traces before Ok.
  ZEPHGUI_BUTTON* ok = menu_add_button(form, "Ok", 420, 500, KEY_ENTER, MENU_SETUP_OK, false);
  ZEPHGUI_BUTTON* back = menu_add_button(form, "Back", 220, 500, KEY_ESC, MENU_SETUP_BACK, false);
  MENU_add_fade_widget(back);
  MENU_add_fade_widget(ok);
  zgui_control->set_focus(name);

  // Only the name can be refused: the speed list offers only speeds the
  // setting takes.
  *choice = menu_run(form, nullptr, [&](int32_t result) {
    if (result != MENU_SETUP_OK)
      return MENU_NOTICE{};
    return first_refusal("Unable to store the player setup:", {{"name", name->get_text()}});
  });

  if (*choice == MENU_SETUP_OK) {
    set_setting("name", name->get_text());
    const int32_t row = speeds->get_selected();
    if (row >= 0) {
      char speed[12];
      std::snprintf(speed, sizeof speed, "%d", int(row + 1));
      set_setting("n_speed", speed);
    }
  }
  delete form;
}

int32_t menu_screen_chain()
{
  int32_t choice = MENU_NONE;
  for (;;) {
    MENU_main_screen(&choice);
    if (choice != MENU_MULTIPLAYER)
      return choice;
    if (std::strcmp(game_settings.player_name, "Default") == 0) {
      MENU_player_setup_screen(&choice);
      if (choice == MENU_SETUP_BACK)
        continue;
    }
    for (;;) {
      MENU_multiplayer_screen(&choice);
      if (choice == MENU_START_GAME) {
        MENU_start_server_screen(&choice);
        if (choice == MENU_HOST_BACK)
          continue;
        return choice;
      }
      if (choice == MENU_JOIN_GAME) {
        MENU_join_screen(&choice);
        if (choice == MENU_JOIN_BACK)
          continue;
        return choice;
      }
      if (choice == MENU_PLAYER_SETUP) {
        MENU_player_setup_screen(&choice);
        continue;
      }
      if (choice == MENU_CANCEL)
        break;
      return choice;
    }
  }
}
