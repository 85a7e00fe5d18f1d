/*
 * Holds the menu fixtures' setup and teardown plus helpers for menu tests. Driver tests snapshot
 * game_settings and register console settings before each test, then finish the driver and restore
 * the snapshot afterwards. run_menu queues the driver's loop action before MENU_Init runs, so the
 * scripted input plays inside the menu loop. Other helpers tell the shown form by its first button
 * caption, type into a field, and write a gfx/menugfx.vrn datafile of placeholder objects.
 */
#include "menu_fixture.h"

#include <allegro.h>
#include <sys/stat.h>

#include "dfedit/dfedit.h"
#include "game/game_settings.h"
#include "gui/zgui_button.h"
#include "menu/menu.h"
#include "menu/menu_lists.h"
#include "menu/menu_servers.h"
#include "menu/menu_state.h"
#include "support/gfx_fixture.h"

void MENU_HEADLESS_TEST::TearDown()
{
  // Menu graphics and the map and server lists are released before the base GUI teardown.
  menu_release_gfx();
  menu_clear_maplist();
  menu_clear_serverlist();
  GUI_HEADLESS_TEST::TearDown();
}

void MENU_DRIVER_TEST::SetUp()
{
  MENU_HEADLESS_TEST::SetUp();
  // The snapshot keeps values stored by forms from leaking into later tests.
  saved_settings = game_settings;
  // The forms store the settings through the console, as the program has it.
  register_session_settings();
  register_netspeed_setting();
}

void MENU_DRIVER_TEST::TearDown()
{
  driver.finish();
  game_settings = saved_settings;
  MENU_HEADLESS_TEST::TearDown();
}

int32_t MENU_DRIVER_TEST::run_menu(GUI_DRIVER::ACTION action)
{
  driver.expect_loop(std::move(action));
  // -2 comes back unchanged if MENU_Init writes no choice.
  int32_t choice = -2;
  MENU_Init(&choice);
  return choice;
}

std::string shown_form(GUI_DRIVER& d)
{
  const std::vector<GUI_DRIVER::BUTTON_INFO> buttons = d.buttons();
  if (buttons.empty())
    return "";
  const std::string first = buttons.front().caption;
  // No buttons gives an empty string, and an unknown caption gives "?" followed by it.
  return first == "Singleplayer" ? "main"
         : first == "Start Game" ? "multiplayer"
         : first == "Refresh"    ? "join"
         : first == "Back"       ? "host"
         : first == "Ok"         ? "setup"
                                 : "?" + first;
}

void fill(GUI_DRIVER& d, ZEPHGUI* field, const std::string& text)
{
  // Clicks 4 pixels inside the field's left edge at half its height, then sends KEY_PGDN before
  // typing.
  d.click(field->get_x() + 4, field->get_y() + field->get_h() / 2);
  d.key(KEY_PGDN);
  d.type(text);
}

void write_menu_file(const MENU_FILE& file)
{
  mkdir("gfx", 0700);
  using PROPERTIES = std::vector<std::pair<int, std::string>>;
  const PROPERTIES none;
  // Properties are held by reference into file, so the table lives only for this call.
  const struct {
    const char* name;
    int type;
    const PROPERTIES& properties;
  } objects[] = {
      {"MENUBUT", DAT_BITMAP, none},
      {"SPHERE_IN", DAT_BITMAP, file.sphere_in},
      {"SPHERE_OUT", DAT_BITMAP, file.sphere_out},
      {"LINE_START_COLOR", DAT_DATA, file.line_start},
      {"LINE_END_COLOR", DAT_DATA, file.line_end},
      {"TITLE", DAT_BITMAP, none},
      {"GBACK", DAT_BITMAP, none},
      {"SPACE", DAT_BITMAP, none},
      {"CPBIGFONT", DAT_FONT, none},
  };
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  for (const auto& o : objects) {
    // file.missing names an object to leave out, so a test can write a file lacking it.
    if (file.missing == o.name)
      continue;
    void* data = nullptr;
    long size = 0;
    if (o.type == DAT_BITMAP) {
      // Each bitmap is an 8x8 32-bit image of one opaque colour, and data objects are one byte.
      BITMAP* bmp = create_bitmap_ex(32, 8, 8);
      clear_to_color(bmp, makeacol32(40, 60, 200, 255));
      data = bmp;
    } else if (o.type == DAT_FONT) {
      data = make_mono_font(32, {6}, 16);
    } else {
      data = dfedit_alloc(1);
      size = 1;
    }
    DATAFILE* object = nullptr;
    dat = dfedit_insert_object(dat, &object, o.name, o.type, data, size);
    for (const auto& p : o.properties)
      dfedit_set_property(object, p.first, p.second.c_str());
  }
  // A failing ASSERT here returns from this helper only, so the caller carries on.
  ASSERT_NE(dfedit_save_datafile(dat, "gfx/menugfx.vrn", 1, 0, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);
}

SHAPE::SHAPE(int32_t type_, int32_t x_, int32_t y_, int32_t w_, int32_t h_)
{
  type = type_;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
}
