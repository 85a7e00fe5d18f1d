#pragma once
#include <cstdarg>
#include <cstdint>

// The levels of log lines. Information is dropped while logging is off; an
// error is also the console's notice. Level 0 is information as well, and any
// number beyond these is written without prefix and never dropped, as
// LOG_LEVEL_PLAIN is (lines that have always read that way).
enum LOG_LEVEL : int {
  LOG_LEVEL_INFO = 1,
  LOG_LEVEL_ERROR = 2,
  LOG_LEVEL_WARNING = 3,
  LOG_LEVEL_PLAIN = 4,
};

// Allegro and AllegroGL start-up, the log file, the configuration file, the
// input drivers, the network link layer, the data directory and the random
// seed; and the log routines every part of the program writes through.
class SYSTEM_CONTROL {
 public:
  SYSTEM_CONTROL();
  ~SYSTEM_CONTROL();
  SYSTEM_CONTROL(const SYSTEM_CONTROL&) = delete;
  SYSTEM_CONTROL& operator=(const SYSTEM_CONTROL&) = delete;

  void init(const char* config_file, const char* log_file, const char* title);
  void shutdown();
  bool is_started() const { return started != 0; }

  // Milliseconds on the monotonic clock (32 bits; compare differences).
  uint32_t get_time() const;

  // A line at a LOG_LEVEL (or any other number: see there). Lines are cut to
  // 1023 characters.
  void log_level(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // An information line; a text that begins with a blank stays off the console.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vlog_level(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  void vlog(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  const char* get_log_file_name() const { return log_file_name; }

  // Why the program ends in failure: written as an error after the rest of
  // the shutdown's lines, so the log ends with it where a service manager
  // shows the end of a process's output. At most 1023 characters are kept.
  void set_exit_reason(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void write_line(const char* line);

  uint8_t started;
  char log_file_name[256];
  // Cleared when the log file can't be written, before the fatal error that
  // follows logs again; so that error can't recurse into the file.
  bool file_logging;
  bool allegro_started;
  bool netlink_started;
  // A lost X display ends the process from here on (platform/x_display.h).
  bool display_loss_handled;
  char exit_reason[1024];
};

// The log routines through `system_control` when it exists, nothing otherwise:
// the controls also run in tests and tools that start no system, and teardown
// runs after the system control has gone.
void system_log_level(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void system_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The window's close button. A click ends the program as "quit" does, unless
// a part of the program holding work the user may want to keep has claimed
// the button (the editor, while it runs): the click then only leaves a
// request, which that part takes where it can ask the user, and answers
// through its own way out. Claiming and letting go drop a request left over.
// SIGINT and SIGTERM are not the button: they always end the program.
void system_claim_close_button(bool claimed);
// True once for the clicks since the last call, however many they were.
bool system_take_close_request();
// What a click does; Allegro calls it on the window system's thread.
void system_close_button_clicked();

// AllegroGL installed with the settings of every video mode the program sets.
void install_gl_settings();
