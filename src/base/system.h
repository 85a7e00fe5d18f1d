#pragma once
#include <atomic>
#include <cstdint>

// The system base: six controls created and started in a fixed order, the
// 50 Hz tick counter, the per-tick system update and the fatal error routine.

class SYSTEM_CONTROL;
class EVENT_CONTROL;
class GFX_CONTROL;
class CONSOLE;
class INPUT_CONTROL;
class SOUND_CONTROL;
class TFONT;

// Null before creation and after deletion. Teardown code checks them: a fatal
// error may shut the system down from inside any control's init.
extern SYSTEM_CONTROL* system_control;
extern EVENT_CONTROL* event_control;
extern GFX_CONTROL* gfx_control;
extern CONSOLE* console;
extern INPUT_CONTROL* input_control;
extern SOUND_CONTROL* sound_control;

// Counted up 50 times a second by the clock thread; never reset.
extern std::atomic<int32_t> logic_ticks;
// Set by "quit", the menu's quit choice, SIGINT and SIGTERM, and the window's
// close button where nothing has claimed it (system_control.h); every loop
// ends on it.
extern std::atomic<uint8_t> quit_flag;
// "-q": dedicated server, no window.
extern uint8_t quick_start;
// Gates the log file and the error stream.
extern uint8_t logging_enabled;
// The data directory from the configuration, at most 255 characters.
extern char data_dir[256];
// The video mode's size: -1 while no mode is set, 0 before the first mode.
extern int32_t screen_width;
extern int32_t screen_height;
extern TFONT* default_font;

void system_init(const char* config_file, const char* log_file, const char* title);
void system_shutdown();
void system_update();
void tick_callback();

// Logs the text as an error, leaves the video mode, shows the text in a
// message box (on the error stream under -q or VRN2_NO_MSGBOX=1), shuts the
// system base down, logging the text again as its last line, and exits with
// 1. A fatal error raised while one is being handled writes its text to the
// error stream and exits at once.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
