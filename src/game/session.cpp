#include <allegro.h>

#include "base/console.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/input_source.h"
#include "base/load_screen.h"
#include "base/system.h"
#include "base/tick_step.h"
#include "game/game.h"
#include "netlink/link.h"
#include "netlink/link_reliable.h"
#include "platform/clock.h"

std::function<void(GAME*)> session_tick_hook;

namespace {
// After the session the connections it closed still carry their last words
// ("server down", the client's quit); they get this long to be delivered.
constexpr uint32_t LINGER_LIMIT_MS = 2000;
constexpr int LINGER_STEP_MS = 10;
// A dedicated server without players rests this long between passes.
constexpr int IDLE_SERVER_SLEEP_MS = 100;

bool session_goes_on() { return !quit_flag && !escape_held(); }
}  // namespace

bool escape_held() { return input_control && input_control->get_source().key_down(KEY_ESC); }

SESSION_RESULT run_session(int32_t mode, int32_t flag, GAME_SETTINGS* settings)
{
  GAME* game = new (std::nothrow) GAME(mode, flag, settings);
  if (!game)
    fatal_error("run_session: out of memory");
  show_load_screen();
  SESSION_RESULT result = SESSION_RAN;
  if (!game->init())
    result = SESSION_NO_LEVEL;
  else if (!game->start())
    result = SESSION_NOT_STARTED;
  if (result == SESSION_RAN) {
    TICK_STEP step;
    while (session_goes_on()) {
      while (session_goes_on() && step.due()) {
        system_update();
        game->update();
        if (session_tick_hook)
          session_tick_hook(game);
      }
      link_service();
      const bool ticked = step.end_pass();
      if (quick_start && game->get_server_player_count() == 0)
        platform_sleep_ms(IDLE_SERVER_SLEEP_MS);
      else if (!ticked)
        tick_idle();
      if (gfx_draws()) {
        game->draw();
        gfx_control->draw_drawers();
        gfx_control->flip();
      }
    }
  }
  delete game;
  // A chat line begun in the game has nowhere to go now; left open it would
  // take every key the menu should get.
  if (console)
    console->leave_message_mode();
  const uint32_t start = platform_ms();
  while (link_reliable_lingering_count() > 0 && platform_ms() - start < LINGER_LIMIT_MS) {
    link_service();
    platform_sleep_ms(LINGER_STEP_MS);
  }
  return result;
}
