#include "platform/signals.h"

#include <csignal>

namespace {
void (*quit_hook)() = nullptr;

extern "C" void on_signal(int)
{
  if (quit_hook)
    quit_hook();
}
}  // namespace

void platform_install_quit_signals(void (*on_quit)())
{
  quit_hook = on_quit;
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  // A windowed run's signal may land on one of the window system's or the
  // sound's threads, whose reads and writes carry on.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void platform_remove_quit_signals()
{
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  quit_hook = nullptr;
}
