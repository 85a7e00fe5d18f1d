#pragma once

// The mission editor's whole run; returns when the user leaves it or the
// program is quitting.
void run_editor();
