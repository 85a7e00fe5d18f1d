#pragma once

// The mission editor's whole run; returns when the user leaves it or the
// program is quitting. While it runs, the window's close button asks what
// the exit button asks (once any dialog open has closed), and leaving that
// way quits the program.
void run_editor();
