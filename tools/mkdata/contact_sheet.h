#pragma once
#include <string>

// A review picture of every sprite the builder made: one row per file of
// "<datadir>/gfx/sprites", its frames side by side at twice their size over a
// dark background. Written as a BMP to file; false (after a message) when a
// sprite file can't be read or the picture can't be saved.
bool write_contact_sheet(const std::string& datadir, const std::string& file);
