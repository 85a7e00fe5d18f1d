// The commands every console has: alias, list, save, exec.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/system.h"

namespace {

// One text per at most 4095 characters: the title, then a blank and a name
// per entry; a name that would reach the limit starts the next text alone.
class NAME_LISTING {
 public:
  explicit NAME_LISTING(const char* title) { std::snprintf(text, sizeof text, "%s", title); }
  ~NAME_LISTING() { console->print(text); }

  void add(const char* name)
  {
    size_t used = std::strlen(text);
    size_t length = std::strlen(name);
    if (used + 1 + length >= sizeof text) {
      console->print(text);
      std::snprintf(text, sizeof text, "%s", name);
    } else {
      text[used] = ' ';
      std::memcpy(text + used + 1, name, length + 1);
    }
  }

 private:
  char text[4096];
};

void list_vars()
{
  NAME_LISTING listing("VARS:  ");
  for (LIST_NODE<CONSOLE_VAR>* n = console->get_vars().first(); n; n = n->next)
    listing.add(n->get_data()->name);
}

void list_commands()
{
  NAME_LISTING listing("CMDS:  ");
  for (LIST_NODE<CONSOLE_COMMAND>* n = console->get_commands().first(); n; n = n->next)
    if (n->get_data()->listed)
      listing.add(n->get_data()->name);
}

void list_aliases()
{
  NAME_LISTING listing("ALIASES:  ");
  for (LIST_NODE<CONSOLE_ALIAS>* n = console->get_aliases().first(); n; n = n->next)
    listing.add(n->get_data()->name);
}

void cmd_alias(const char* args)
{
  char* name = console->get_word(args, 0);
  if (!name) {
    console->print("syntax<create>: alias <name> <command>");
    console->print("syntax<delete>: alias <name>");
    return;
  }
  char* command = console->get_word(args, -1);
  if (command) {
    // add_alias reports a taken name itself.
    console->add_alias(name, command);
  } else if (console->remove_alias(name)) {
    console->print("alias removed");
  } else {
    console->print("could not remove: alias not found");
  }
  delete[] command;
  delete[] name;
}

void cmd_list(const char* args)
{
  static const char* const use = "use: <list> alias <name> to show contents of an alias";
  char* what = console->get_word(args, 0);
  if (!what) {
    console->print(use);
    list_vars();
    list_commands();
    list_aliases();
    return;
  }
  if (std::strcmp(what, "var") == 0) {
    list_vars();
  } else if (std::strcmp(what, "cmd") == 0) {
    list_commands();
  } else if (std::strcmp(what, "alias") == 0) {
    char* name = console->get_word(args, 1);
    if (!name) {
      console->print(use);
      list_aliases();
    } else if (CONSOLE_ALIAS* alias = console->find_alias(name)) {
      console->printf("alias<%s>: %s", alias->name, alias->command);
    } else {
      console->printf("alias<%s>: not found", name);
    }
    delete[] name;
  }
  delete[] what;
}

void cmd_save(const char* args)
{
  char* file = console->get_word(args, 0);
  if (!file) {
    console->print("save <filename>: writes all variables/aliases to <filename>");
    return;
  }
  if (console->save(file, true))
    console->printf("data saved to <%s>", file);
  delete[] file;
}

void cmd_exec(const char* args)
{
  char* file = console->get_word(args, 0);
  if (!file) {
    console->print("exec <filename>: executes a file written by <save>");
    return;
  }
  // The answer to the command; exec's log line beside it gives the reason.
  // A runaway line has had its one warning and says no more.
  if (!console->exec(file) && !console->line_cut_short())
    console->printf("unable to execute '%s'", file);
  delete[] file;
}

}  // namespace

void console_register_builtins(CONSOLE* c)
{
  c->add_command("alias", cmd_alias, true);
  c->add_command("list", cmd_list, true);
  c->add_command("save", cmd_save, true);
  c->add_command("exec", cmd_exec, true);
}
