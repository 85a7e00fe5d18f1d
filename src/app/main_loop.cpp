/*
 * Runs the program from start-up to shutdown: vrn_main sets logging and quick start, then calls
 * main_init, main_loop and main_shutdown in turn. main_loop reaches the menu, the editor,
 * sessions, music and the video mode only through the MAIN_HOOKS table, so a caller can pass its
 * own functions. It shows the menu again after each choice until quit_flag is set. Under quick
 * start it instead runs one dedicated-server session, and that session's outcome becomes the exit
 * code.
 */
#include <cstring>

#include "app/main_module.h"
#include "base/gfx_control.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "editor/editor.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "menu/menu.h"

namespace {

void play_music(const char* name)
{
  // Both wrappers do nothing while their control is null.
  if (sound_control)
    sound_control->play_music(name);
}

void set_video_mode(int32_t width, int32_t height)
{
  if (gfx_control)
    gfx_control->set_resolution(width, height);
}

SESSION_RESULT start_session(const MAIN_HOOKS& hooks, int32_t mode)
{
  // Every session starts with flag 1 and the shared game_settings.
  return hooks.session(mode, 1, &game_settings);
}

// A dedicated server that can't start ends in failure, so that whoever started
// it (a service manager, a script) sees it did.
int serve(const MAIN_HOOKS& hooks)
{
  const SESSION_RESULT result = start_session(hooks, SESSION_DEDICATED);
  if (result == SESSION_RAN)
    return 0;
  // Without system_control the reason is lost, but the exit code still reports failure.
  if (system_control) {
    // The game port and the one above it for game info.
    const unsigned port = game_settings.game_port;
    // %.*s with the buffer's size stops at the end of level_file even without a terminator. Any
    // other failed result is reported as a listen failure: with port 7000, the message names 7000
    // and 7001.
    if (result == SESSION_NO_LEVEL)
      system_control->set_exit_reason("dedicated server not started: level <%.*s> not loaded",
                                      int(sizeof game_settings.level_file), game_settings.level_file);
    else
      system_control->set_exit_reason("dedicated server not started: unable to listen on UDP ports %u and %u", port,
                                      port + 1);
  }
  return 1;
}

}  // namespace

bool is_quick_start(int argc, char** argv)
{
  return argc > 1 && argv[1] && std::strcmp(argv[1], "-q") == 0;
}

int main_loop(const MAIN_HOOKS& hooks)
{
  for (;;) {
    // quit_flag is checked before each menu, so cmd_quit or MENU_QUIT ends the loop with exit code
    // 0.
    if (quit_flag)
      return 0;
    if (quick_start)
      return serve(hooks);
    hooks.music("menu.xm");
    int32_t choice = -1;
    // choice starts at -1, so a menu that sets nothing falls to default and the menu shows again.
    hooks.menu(&choice);
    switch (choice) {
      case MENU_SINGLEPLAYER:
        hooks.video_mode(800, 600);
        hooks.music("drift2.xm");
        start_session(hooks, SESSION_SINGLE);
        break;
      case MENU_EDITOR:
        hooks.editor();
        break;
      case MENU_QUIT:
        quit_flag = 1;
        break;
      case MENU_CONNECT:
        hooks.music("drift2.xm");
        hooks.video_mode(800, 600);
        start_session(hooks, SESSION_JOIN);
        break;
      case MENU_HOST_START:
        hooks.music("drift2.xm");
        hooks.video_mode(800, 600);
        start_session(hooks, SESSION_HOST);
        break;
      default:
        break;
    }
  }
}

int vrn_main(int argc, char** argv)
{
  logging_enabled = 1;
  if (is_quick_start(argc, argv))
    quick_start = 1;
  main_init();
  const MAIN_HOOKS hooks = {MENU_Init, run_editor, run_session, play_music, set_video_mode};
  const int code = main_loop(hooks);
  // Shutdown runs on every way out of main_loop, a failed dedicated server included.
  main_shutdown();
  return code;
}
