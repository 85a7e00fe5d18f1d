#include "app/main_module.h"

#include <allegro.h>

#include <new>

#include "base/console.h"
#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/load_screen.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/tfont.h"
#include "base/trig.h"
#include "base/write_aside.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "gui/zgui_control.h"
#include "object/script.h"

namespace {

const char* const VERSION = "alpha 3";
const char* const CONFIG_FILE = "config.cfg";

// The default font made from "MAINFONT": it points into main_datafile, so it
// goes before the datafile does.
TFONT* main_font = nullptr;

void load_main_datafile()
{
  char path[256];
  main_datafile = data_path(path, sizeof path, "gfx", "main.vrn") ? load_datafile(path) : nullptr;
  if (!main_datafile)
    fatal_error("main_init: unable to load '%s'", path);

  DATAFILE* font = find_datafile_object(main_datafile, "MAINFONT");
  if (!font)
    return;
  if (font->type != DAT_FONT) {
    system_control->log_level(LOG_LEVEL_ERROR, "main_init: 'MAINFONT' in '%s' is not a font", path);
    return;
  }
  TFONT* made = gfx_control->create_font(static_cast<FONT*>(font->dat));
  if (!made)
    return;
  if (default_font)
    gfx_control->delete_font(default_font);
  default_font = main_font = made;
}

void register_session_variables()
{
  console->add_var_i16("e_scrollspeed", &e_scrollspeed);
  register_session_settings();
}

void register_debug_variables()
{
  console->add_var_bool("g_debug", &g_debug);
  console->add_var_bool("g_showcoll", &g_showcoll);
  console->add_var_bool("n_debug", &n_debug);
  console->add_var_bool("n_traffic", &n_traffic);
  register_netspeed_setting();
  console->add_var_bool("o_debug", &o_debug);
}

}  // namespace

void run_start_up_files()
{
  // The console announces every start-up file, also one that is missing
  // (which is no error); exec's own log line then says whether it ran.
  for (const char* file : {"default.cfg", CONFIG_FILE, "autoexec.cfg"}) {
    console->printf("executing '%s' ...", file);
    console->exec(file);
  }
}

// The configuration is written aside and replaces the old one only once it is
// complete, so a full disk never leaves half a configuration.
void write_configuration()
{
  const WRITE_ASIDE_RESULT result = write_aside(CONFIG_FILE, [](const char* temp) {
    if (!console->save(temp, false))
      return false;  // the console said why
    if (!input_control || !input_control->write_bindings(temp)) {
      console->printf("unable to write to <%s>", temp);
      return false;
    }
    return true;
  });
  if (result == WRITE_ASIDE_REPLACE_FAILED)
    console->printf("unable to write to <%s>", CONFIG_FILE);
}

void cmd_quit(const char*)
{
  quit_flag = 1;
  console->print("shutting down...");
}

void main_init()
{
  system_init("vrn2.cfg", "vrn2.log", "VRN 2");
  console->print("system base launched.");
  system_control->log_level(LOG_LEVEL_INFO, "Varnstar 2 %s (%s %s)", VERSION, __DATE__, __TIME__);
  system_control->log_level(LOG_LEVEL_INFO, "--- game init started ---");

  init_trig_tables();
  if (!quick_start)
    gfx_control->set_resolution(800, 600, false);
  console->load_graphics();

  console->print("creating GUI system ...");
  zgui_control = new (std::nothrow) ZEPHGUI_CONTROL;
  if (!zgui_control)
    fatal_error("main_init: unable to create GUI control");
  zgui_control->init(screen_width, screen_height);

  console->add_command("quit", cmd_quit, true);
  load_main_datafile();

  // The console takes the new mode's size and is shown whole while the
  // command files run.
  console->update();
  console->open_instantly();

  register_session_variables();
  GAME::register_commands();
  SCRIPT::init();
  register_debug_variables();

  run_start_up_files();

  system_control->log_level(LOG_LEVEL_INFO, "--- game init complete ---");
  console->print("");
  console->printf("-= %s %s (%s %s) =-", "Varnstar 2", VERSION, __DATE__, __TIME__);
  console->print("-= type <list> to see a list of all known symbols =-");
  console->print("");
  console->toggle();
}

void main_shutdown()
{
  system_control->log_level(LOG_LEVEL_INFO, "--- game shutdown started ---");
  write_configuration();
  SCRIPT::shutdown();

  ZEPHGUI_CONTROL* gui = zgui_control;
  zgui_control = nullptr;
  delete gui;

  if (main_font) {
    if (default_font == main_font)
      default_font = nullptr;
    gfx_control->delete_font(main_font);
    main_font = nullptr;
  }
  if (main_datafile) {
    unload_datafile(main_datafile);
    main_datafile = nullptr;
  }
  system_control->log_level(LOG_LEVEL_INFO, "--- game shutdown complete ---");
  system_shutdown();
}
