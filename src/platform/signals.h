#pragma once

// SIGINT and SIGTERM call on_quit (from the signal handler: it may only set a
// flag) so that the program shuts down in order and saves its settings.
// Installed after Allegro's start, they take the place of its own handlers.
void platform_install_quit_signals(void (*on_quit)());
void platform_remove_quit_signals();
