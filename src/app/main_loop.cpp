#include <cstring>

#include "app/main_module.h"
#include "base/gfx_control.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "editor/editor.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "menu/menu.h"

namespace {

void play_music(const char* name)
{
  if (sound_control)
    sound_control->play_music(name);
}

void set_video_mode(int32_t width, int32_t height)
{
  if (gfx_control)
    gfx_control->set_resolution(width, height);
}

void start_session(const MAIN_HOOKS& hooks, int32_t mode)
{
  hooks.session(mode, 1, &game_settings);
}

}  // namespace

bool is_quick_start(int argc, char** argv)
{
  return argc > 1 && argv[1] && std::strcmp(argv[1], "-q") == 0;
}

void main_loop(const MAIN_HOOKS& hooks)
{
  for (;;) {
    if (quit_flag)
      return;
    if (quick_start) {
      start_session(hooks, SESSION_DEDICATED);
      return;
    }
    hooks.music("menu.xm");
    int32_t choice = -1;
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
  main_loop(hooks);
  main_shutdown();
  return 0;
}
