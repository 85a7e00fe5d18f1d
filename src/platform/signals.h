#pragma once

// SIGINT and SIGTERM call on_quit (from the signal handler: it may only set a
// flag) so that a dedicated server shuts down in order and saves its settings.
void platform_install_quit_signals(void (*on_quit)());
void platform_remove_quit_signals();
