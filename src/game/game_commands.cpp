#include <cstring>

#include "base/console.h"
#include "base/system.h"
#include "game/game.h"

// The player's commands, which the key bindings call: each "+" command holds
// its bit of the control word while its key is down; "weapon" asks for a
// weapon once; the chat commands open the chat line or send it.

namespace {
// A "+" command: pressed without an argument, released with one.
template <uint32_t BIT>
void hold(const char* args)
{
  if (args)
    player_controls &= ~BIT;
  else
    player_controls |= BIT;
}

void weapon(const char* args)
{
  if (!console || !args)
    return;
  int32_t n = console->get_word_int(args, 0);
  if (n >= 0 && n <= 9)
    player_controls |= CONTROL_WEAPON0 << n;
}

void open_chat(const char* start)
{
  if (!GAME::running() || !console)
    return;
  console->set_input(start);
  console->set_message_mode(true);
}

void message(const char*) { open_chat("say "); }

void teammessage(const char*) { open_chat("teamsay "); }

void say_line(const char* args)
{
  if (!GAME::running() || !args || args[std::strspn(args, " ")] == 0)
    return;
  GAME::running()->say(false, args);
}

void teamsay_word(const char* args)
{
  if (!GAME::running() || !console)
    return;
  char* word = console->get_word(args, 0);
  if (word && word[0])
    GAME::running()->say(true, word);
  delete[] word;
}
}  // namespace

void GAME::register_commands()
{
  if (!console)
    return;
  console->add_command("+accelerate", hold<CONTROL_ACCELERATE>, true);
  console->add_command("+decelerate", hold<CONTROL_DECELERATE>, true);
  console->add_command("+turnleft", hold<CONTROL_TURNLEFT>, true);
  console->add_command("+turnright", hold<CONTROL_TURNRIGHT>, true);
  console->add_command("+attack1", hold<CONTROL_ATTACK1>, true);
  console->add_command("+attack2", hold<CONTROL_ATTACK2>, true);
  console->add_command("+afterburner", hold<CONTROL_AFTERBURNER>, true);
  console->add_command("weapon", weapon, true);
  console->add_command("message", message, true);
  console->add_command("teammessage", teammessage, true);
  console->add_command("say", say_line, true);
  console->add_command("teamsay", teamsay_word, true);
}
