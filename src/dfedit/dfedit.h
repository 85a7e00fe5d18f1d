#pragma once
#include <cstddef>

#include <allegro.h>

// Building and editing Allegro datafiles in memory and writing them back in
// the library's own format. Everything here works on the library's DATAFILE
// and DATAFILE_PROPERTY arrays, allocated with the library's allocator, so a
// datafile built here is freed by unload_datafile like one that was loaded.

// The object that gathers the info properties of the datafile opened last;
// the writer appends it as the last object of a file at strip level 0.
extern DATAFILE dfedit_info_object;

// Object data handed to dfedit_insert_object must come from here (or from the
// library's own constructors, such as create_bitmap), because unload_datafile
// frees raw objects with the library's allocator. Never returns null.
void* dfedit_alloc(size_t size);

// The datafile to edit: the file (".dat" added when the name has no
// extension) when it exists, an empty datafile when it does not or when name
// is null; null when an existing file can't be read.
DATAFILE* dfedit_load_datafile(const char* name, int compile_sprites, const char* password);

// The library's own load_datafile trusts every size in a file: it reads a
// chunk by its unpacked size whatever size is stored, reads past the end of a
// file that is cut short into an object type it has no loader for and calls a
// null loader, and its loaders allocate what a bitmap's, font's or sample's
// header says. These read datafiles that come from outside (levels) only once
// every count and size in them, nested files and packed chunks included,
// lies within the bytes that follow it.
// Whole: true for a datafile (packed or not, with the packfile password in
// force) whose structure the library can walk to its last object, holding
// only raw objects, nested files, bitmaps, monochrome fonts and samples (the
// library's other loaders read layouts the writer can't write back).
bool dfedit_datafile_is_whole(const char* path);
// load_datafile of a whole file; null with a log line otherwise.
DATAFILE* dfedit_read_datafile(const char* path);

// Appends an object that takes ownership of data and returns the grown array;
// the array passed in is no longer valid. out, when given, receives the new
// object inside the returned array. A null or empty name sets no "NAME".
DATAFILE* dfedit_insert_object(DATAFILE* datafile, DATAFILE** out, const char* name, int type,
                               void* data, long size);

// Sets the property of that type to a copy of text; a null or empty text
// removes it. With several of one type, the last one is the one changed.
void dfedit_set_property(DATAFILE* object, int type, const char* text);

// The objects before the end marker, not counting one named "GrabberInfo".
int dfedit_count_objects(const DATAFILE* datafile);

// The name with the extension added (or with force, replaced), in a shared
// buffer that the next call overwrites. Null when the result would not fit
// its 255 characters: a cut name could point at another file.
char* dfedit_pretty_name(const char* name, const char* extension, int force);

// Writes the datafile; -1 when written, 0 when not. Sorts its objects by name
// and their properties by type in place. strip: <= 0 keeps all properties and
// appends the info object, 1 drops the grabber's position and origin
// properties, 2 and more drops all. pack: 0 none, 1 each object's chunk, 2
// and more the whole file, negative the level stored in the info object.
// With backup 0 the previous file is removed after a successful write.
int dfedit_save_datafile(DATAFILE* datafile, const char* name, int strip, int pack, int verbose,
                         int write_msg, int backup, const char* password);

// The writer's message callbacks: each formats and logs one line.
void dfedit_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dfedit_start_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dfedit_end_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dfedit_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
