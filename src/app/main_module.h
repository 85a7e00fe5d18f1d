#pragma once
#include <cstdint>

struct GAME_SETTINGS;
enum SESSION_RESULT : int32_t;

// The game's start-up, main loop and shutdown.

// What the main loop starts; vrn_main fills it with the real parts.
struct MAIN_HOOKS {
  void (*menu)(int32_t* choice);
  void (*editor)();
  SESSION_RESULT (*session)(int32_t mode, int32_t flag, GAME_SETTINGS* settings);
  void (*music)(const char* name);
  // A video mode in the current full-screen setting.
  void (*video_mode)(int32_t width, int32_t height);
};

// "-q" as the first argument, exactly: a dedicated server.
bool is_quick_start(int argc, char** argv);

void main_init();
// Shows the menu and starts what it hands back until the program quits; under
// quick start runs one dedicated-server session instead. The program's exit
// code: 1 when the dedicated server couldn't start (with the reason as the
// log's last line), 0 otherwise.
int main_loop(const MAIN_HOOKS& hooks);
void main_shutdown();
// The command files "default.cfg", "config.cfg" and "autoexec.cfg", in this
// order, from the working directory, each after the console line
// "executing '<file>' ..."; a missing one is logged and skipped.
void run_start_up_files();
// "config.cfg": every console variable, then the key bindings.
void write_configuration();
// The whole program; the process's exit code.
int vrn_main(int argc, char** argv);

// Console command "quit".
void cmd_quit(const char* args);
