#pragma once
#include <allegro.h>

// The writer's serializers for objects the library keeps as structures in
// memory. Each writes the chunk body that load_datafile reads for its type and
// returns the number of bytes written, or -1 (with a log line) for an object
// the format can't hold.

long dfedit_write_bitmap(const BITMAP* bitmap, PACKFILE* f);
long dfedit_write_font(const FONT* font, PACKFILE* f);
long dfedit_write_sample(const SAMPLE* sample, PACKFILE* f);

// True for the types that the library loads into structures that this writer
// can't serialize; their memory is not the bytes of their chunk.
bool dfedit_unwritable_type(int type);

// The objects before the end marker; 0 for a null datafile.
int dfedit_count_entries(const DATAFILE* datafile);
