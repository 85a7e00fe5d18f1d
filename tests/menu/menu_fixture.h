#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/game_settings.h"
#include "gui/zgui.h"
#include "gui_driver.h"
#include "gui_fixture.h"

// The menu without a display: the headless GUI (GUI_HEADLESS_TEST) in a
// folder of its own with the generated data. Tests load the menu's graphics
// themselves (menu_load_gfx), after writing a datafile of their own when
// they need one; TearDown releases whatever is loaded and empties the menu's
// lists.
class MENU_HEADLESS_TEST : public GUI_HEADLESS_TEST {
 protected:
  void TearDown() override;
};

// The menu played by GUI_DRIVER: the forms' loops are blocking loops, which
// an action set up with driver.expect_loop plays through. The session
// settings start as the program's defaults in every test, registered with
// the console.
class MENU_DRIVER_TEST : public MENU_HEADLESS_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;

  // MENU_Init, played by the action; the choice it hands back.
  int32_t run_menu(GUI_DRIVER::ACTION action);

  GUI_DRIVER driver{input, recorder};

 private:
  GAME_SETTINGS saved_settings{};
};

// Which form is on screen, by its buttons: "main", "multiplayer", "join",
// "host", "setup", or "" when there is none.
std::string shown_form(GUI_DRIVER& d);
// Gives the field the focus with a click, empties it (Page Down) and types.
void fill(GUI_DRIVER& d, ZEPHGUI* field, const std::string& text);

// A menu datafile as a hand-edited data directory might hold it, written
// over "gfx/menugfx.vrn": every bitmap 8 by 8, a one-glyph font, and only the
// properties given (as type, text) on the spheres and line colours.
struct MENU_FILE {
  std::string missing;  // an object left out
  std::vector<std::pair<int, std::string>> sphere_in, sphere_out;
  std::vector<std::pair<int, std::string>> line_start, line_end;
};
void write_menu_file(const MENU_FILE& file);

// A widget of a given type and rectangle, for tests of what the menu does
// with the widgets of its forms whatever they are.
class SHAPE : public ZEPHGUI {
 public:
  SHAPE(int32_t type, int32_t x, int32_t y, int32_t w, int32_t h);
};
