#pragma once
#include <cstdint>

struct EVENT;

// The editor's run, as its other parts reach it.

void editor_init();
void editor_shutdown();
// One logic tick: system update, GUI update, level update, status update.
void editor_step();
// The fixed-step catch-up: one step per tick the global counter is ahead,
// then the pause of a pass that ran none. Dialogs that run their own loop
// while the editor is open call it too.
void editor_tick();
// The exit button's prompt and the map and coordinate labels.
void editor_update_status();
// The ten widgets of the screen, made from the present screen size; a new
// view starts at scroll (0, 0) and a new palette at its first row.
void editor_build_widgets();
void editor_destroy_widgets();

// The buttons beside the mode and map labels: they act on the left press.
void editor_prev_editmode(EVENT* event);
void editor_next_editmode(EVENT* event);
void editor_prev_map(EVENT* event);
void editor_next_map(EVENT* event);
