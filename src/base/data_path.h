#pragma once
#include <cstddef>

// "<data_dir>/<folder>/<name>" into out (size bytes), or the folder itself,
// "<data_dir>/<folder>", when name is null. False when the whole path doesn't
// fit, and out is then empty: a cut path could name another file.
bool data_path(char* out, size_t size, const char* folder, const char* name);

// A name that stays where it is put: not empty, not "." or "..", and no "/",
// "\" or control character. Names from peers and files that become file names
// pass this before they are joined to a folder.
bool is_bare_name(const char* name);
