#include "base/system_control.h"

#include <allegro.h>
#include <alleggl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/system.h"
#include "base/system_netlink.h"
#include "platform/allegro_start.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/timer.h"
#include "platform/x_display.h"

namespace {
const char* const CRITICAL = "CRITICAL ERROR: ";

void copy_text(char* dst, size_t size, const char* src)
{
  std::snprintf(dst, size, "%s", src ? src : "");
}

bool is_folder(const char* path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// From a signal handler: a flag is all it sets.
void on_quit_signal() { quit_flag.store(1); }

// The close button's owner and its click not yet answered; the window
// system's thread reads the one and sets the other.
std::atomic<bool> close_claimed{false};
std::atomic<bool> close_requested{false};
}  // namespace

void system_claim_close_button(bool claimed)
{
  close_claimed.store(claimed);
  close_requested.store(false);
}

bool system_take_close_request() { return close_requested.exchange(false); }

void system_close_button_clicked()
{
  if (close_claimed.load())
    close_requested.store(true);
  else
    quit_flag.store(1);
}

void install_gl_settings()
{
  install_allegro_gl();
  allegro_gl_clear_settings();
  allegro_gl_set(AGL_Z_DEPTH, 8);
  allegro_gl_set(AGL_DOUBLEBUFFER, 1);
  allegro_gl_set(AGL_RENDERMETHOD, 1);
  allegro_gl_set(AGL_COLOR_DEPTH, 32);
  // Software GL may offer none of these: they are wishes, never demands.
  allegro_gl_set(AGL_SUGGEST, AGL_Z_DEPTH | AGL_DOUBLEBUFFER | AGL_RENDERMETHOD);
  allegro_gl_set(AGL_DONTCARE, AGL_COLOR_DEPTH);
}

SYSTEM_CONTROL::SYSTEM_CONTROL()
    : started(0), file_logging(true), allegro_started(false), netlink_started(false), display_loss_handled(false)
{
  copy_text(log_file_name, sizeof log_file_name, "system.log");
  exit_reason[0] = 0;
  screen_width = -1;
  screen_height = -1;
}

SYSTEM_CONTROL::~SYSTEM_CONTROL() { shutdown(); }

uint32_t SYSTEM_CONTROL::get_time() const { return platform_ms(); }

void SYSTEM_CONTROL::init(const char* config_file, const char* log_file, const char* title)
{
  if (started)
    fatal_error("%stried to initialize the system twice", CRITICAL);

  // Taken first, so that a failure further down is logged where the user looks.
  if (log_file)
    copy_text(log_file_name, sizeof log_file_name, log_file);

  if (platform_start_allegro(quick_start != 0) < 0)
    fatal_error("%sunable to initialize allegro", CRITICAL);
  allegro_started = true;

  delete_file(log_file_name);

  if (logging_enabled) {
    FILE* f = std::fopen(log_file_name, "w");
    if (!f) {
      file_logging = false;
      fatal_error("%sunable to open logfile", CRITICAL);
    }
    std::fclose(f);
  } else {
    file_logging = false;
  }
  if (!quick_start) {
    // Said as an error line of the log reads.
    platform_end_on_lost_display(file_logging ? log_file_name : nullptr, "! ERROR: SYSTEM_CONTROL: ");
    display_loss_handled = true;
  }

  log_level(LOG_LEVEL_INFO, "--- system init started ---");
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: Allegro initialized (%s)", ALLEGRO_VERSION_STR);

  install_gl_settings();
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: AllegGL installed (%s)", AGL_VERSION_STR);

  set_window_title(title ? title : "");
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: window title set to '%s'", title ? title : "");

  const char* config = config_file ? config_file : "system.cfg";
  set_config_file(config);
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: config file is '%s'", config);

  if (platform_timer_start() < 0)
    fatal_error("%sunable to initialize timers", CRITICAL);
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: timer system initialized");

  if (quick_start) {
    // The dedicated server runs where there may be no display and no terminal.
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: dedicated server: keyboard, mouse and joystick not installed");
    platform_headless_colour_setup(COLORCONV_EXPAND_256 | COLORCONV_EXPAND_HI_TO_TRUE |
                                   COLORCONV_REDUCE_TRUE_TO_HI);
  } else {
    if (install_keyboard() < 0)
      fatal_error("%sunable to initialize keyboard handler", CRITICAL);
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: keyboard handler initialized");
    if (install_mouse() < 0)
      fatal_error("%sunable to install mouse handler", CRITICAL);
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: mouse handler initialized");
    if (install_joystick(JOY_TYPE_AUTODETECT) < 0)
      fatal_error("%sunable to install joystick handler", CRITICAL);
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: joystick handler initialized");
    if (set_close_button_callback(system_close_button_clicked) != 0)
      log_level(LOG_LEVEL_WARNING, "SYSTEM_CONTROL: the window's close button can't be watched");
  }
  // After Allegro's start, whose own handlers would abort the program without
  // the settings being saved.
  platform_install_quit_signals(on_quit_signal);

  if (!system_start_netlink(this))
    fatal_error("%sunable to initialize netlink", CRITICAL);
  netlink_started = true;

  copy_text(data_dir, sizeof data_dir, get_config_string("DATA", "PATH", "./"));
  set_config_string("DATA", "PATH", data_dir);
  flush_config_file();
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: data directory set to '%s'", data_dir);
  // Without it nothing starts: said once here, rather than as one failure
  // per file the controls go on to load.
  if (!is_folder(data_dir))
    fatal_error("%sdata directory '%s' is not a folder (section DATA, key PATH of '%s')", CRITICAL, data_dir, config);

  std::srand(unsigned(std::time(nullptr)));

  started = 1;
  log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: startup complete");
}

void SYSTEM_CONTROL::set_exit_reason(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vsnprintf(exit_reason, sizeof exit_reason, format, args);
  va_end(args);
}

void SYSTEM_CONTROL::shutdown()
{
  if (started) {
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: shutting down...");
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: shutdown netlink");
    if (netlink_started) {
      system_stop_netlink();
      netlink_started = false;
    }
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: exiting allegro");
    log_level(LOG_LEVEL_INFO, "SYSTEM_CONTROL: shutdown complete");
    log_level(LOG_LEVEL_INFO, "--- system shutdown complete ---");
  }
  // An init cut short by a fatal error leaves the clock thread and Allegro
  // running without `started`; they are released all the same.
  if (netlink_started) {
    system_stop_netlink();
    netlink_started = false;
  }
  platform_timer_stop();
  platform_remove_quit_signals();
  if (allegro_started) {
    if (keyboard_driver)
      clear_keybuf();
    allegro_exit();
    allegro_started = false;
  }
  if (display_loss_handled) {
    platform_forget_lost_display();
    display_loss_handled = false;
  }
  started = 0;
  // Also after an init cut short, whose fatal error is the reason.
  if (exit_reason[0]) {
    log_level(LOG_LEVEL_ERROR, "%s", exit_reason);
    exit_reason[0] = 0;
  }
}
