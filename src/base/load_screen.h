#pragma once

struct DATAFILE;

// The main datafile ("gfx/main.vrn"), loaded and freed by the main module;
// null while it isn't loaded.
extern DATAFILE* main_datafile;

// The main datafile's "LOADING" image centred on a black frame, flipped;
// where nothing is drawn (the dedicated server) a "loading..." log line.
void show_load_screen();
