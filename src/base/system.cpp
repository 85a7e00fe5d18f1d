#include "base/system.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/sound_control.h"
#include "base/system_control.h"
#include "platform/fatal_sink.h"
#include "platform/timer.h"

SYSTEM_CONTROL* system_control = nullptr;
EVENT_CONTROL* event_control = nullptr;
GFX_CONTROL* gfx_control = nullptr;
CONSOLE* console = nullptr;
INPUT_CONTROL* input_control = nullptr;
SOUND_CONTROL* sound_control = nullptr;

std::atomic<int32_t> logic_ticks{0};
std::atomic<uint8_t> quit_flag{0};
uint8_t quick_start = 0;
uint8_t logging_enabled = 0;
char data_dir[256] = "./";
int32_t screen_width = -1;
int32_t screen_height = -1;
TFONT* default_font = nullptr;

namespace {
// Deletes a control after its global is cleared, so that nothing reached from
// its destructor (a log line, a fatal error) finds it half gone.
template <class T>
void delete_control(T*& global)
{
  T* control = global;
  global = nullptr;
  delete control;
}
}  // namespace

void tick_callback() { logic_ticks.fetch_add(1, std::memory_order_relaxed); }

void system_init(const char* config_file, const char* log_file, const char* title)
{
  system_control = new (std::nothrow) SYSTEM_CONTROL;
  if (!system_control)
    fatal_error("BASE: unable to create SYSTEM_CONTROL");
  system_control->init(config_file, log_file, title);

  event_control = new (std::nothrow) EVENT_CONTROL;
  if (!event_control)
    fatal_error("BASE: unable to create EVENT_CONTROL");

  gfx_control = new (std::nothrow) GFX_CONTROL;
  if (!gfx_control)
    fatal_error("BASE: unable to create GFX_CONTROL");
  gfx_control->init();

  console = new (std::nothrow) CONSOLE;
  if (!console)
    fatal_error("BASE: unable to create CONSOLE");
  if (!console->init(800, 200))
    fatal_error("BASE: unable to setup console properly");

  gfx_control->register_console_names();

  input_control = new (std::nothrow) INPUT_CONTROL;
  if (!input_control)
    fatal_error("BASE: unable to create INPUT_CONTROL");
  input_control->init();

  sound_control = new (std::nothrow) SOUND_CONTROL;
  if (!sound_control)
    fatal_error("BASE: unable to create SOUND_CONTROL");
  sound_control->init(false);
  sound_control->load_samples();

  if (platform_timer_install(tick_callback, 50) != 0)
    fatal_error("BASE: unable to install timer callback");

  if (quick_start)
    set_display_switch_mode(SWITCH_BACKGROUND);

  system_control->log_level(LOG_LEVEL_INFO, "--- system init complete ---");
}

void system_shutdown()
{
  if (system_control) {
    system_control->log_level(LOG_LEVEL_INFO, "%s", "");
    system_control->log_level(LOG_LEVEL_INFO, "--- system shutdown started ---");
  }
  platform_timer_remove(tick_callback);

  delete_control(console);
  delete_control(gfx_control);
  delete_control(sound_control);
  delete_control(input_control);
  delete_control(event_control);
  delete_control(system_control);
}

void system_update()
{
  if (sound_control)
    sound_control->update();
  if (gfx_control)
    gfx_control->update_palette_effect();
  if (console)
    console->update();
  if (input_control)
    input_control->update();
}

void fatal_error(const char* format, ...)
{
  static std::atomic<int> depth{0};
  char text[1024] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }

  if (depth.fetch_add(1) > 0) {
    // A fatal error inside the handling of another: nothing is safe to touch.
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::_Exit(1);
  }

  if (format) {
    // Logged at once, as a shutdown from a broken state may not finish.
    system_log_level(LOG_LEVEL_ERROR, "%s", text);
    if (screen_width > 0 && gfx_control)
      gfx_control->set_resolution(0, 0, false);
    // A run nobody watches gets the text on the error stream, where the log
    // line went already when there was one.
    if (!quick_start && !platform_no_message_box())
      platform_show_fatal(text, false);
    else if (!system_control || !logging_enabled)
      platform_show_fatal(text, true);
    // The shutdown's own lines follow; the reason is said again after them,
    // where a terminal or a service manager shows the end of the output.
    if (system_control)
      system_control->set_exit_reason("%s", text);
  }
  system_shutdown();
  std::exit(1);
}
