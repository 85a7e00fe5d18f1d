#pragma once
#include <cstddef>
#include <functional>

// Level file names and the safe way of writing a level file.

// The longest level path the editor writes: the side file written first
// ("<path>.tmp") must fit 255 characters too.
constexpr size_t LEVEL_PATH_MAX = 251;

// The level file that a Save-as choice names: the chosen path with its
// extension made "vrm" (added when it has none). False, out empty, for a
// choice that can't name a level file the user could open again: no file
// name, a '*' or '?' in it, a name the file selector hides (leading '.'), an
// existing directory, or a result longer than LEVEL_PATH_MAX.
bool level_file_name(const char* chosen, char* out, size_t size);

// Writes a level file through write_aside, so a failure never costs the file
// already there: `write` fills the side file "<path>.tmp", which then takes the
// file's place. False with a log line on any failure, or when the side file's
// path would be longer than 255 characters.
bool write_level_file(const char* path, const std::function<bool(const char* side_path)>& write);
