#pragma once
#include <allegro.h>

#include <string>

// Fonts come from Debian's DejaVu package; these are its files.
extern const char* const FONT_SANS;
extern const char* const FONT_SANS_BOLD;
extern const char* const FONT_MONO;

// A monochrome Allegro font of the characters first..last rendered from a
// TrueType file at the given pixel size; every glyph is as high as the font
// and as wide as its advance. Allocated the way the library frees it, so a
// datafile that holds it can be unloaded. Null (after a message) on failure.
FONT* render_mono_font(const char* ttf_file, int pixel_size, int first = 32, int last = 126);

// Whether the program can lay the font's glyphs out on its 256-wide font
// texture.
bool font_fits_texture(FONT* font);

// The program's fonts: render_mono_font over 32..126 that also fits the font
// texture. Null (after a message) when either fails.
FONT* render_texture_font(const char* ttf_file, int pixel_size);

// A render_texture_font whose text is exactly `height` pixels high (the
// largest size that is), or null (after a message).
FONT* render_font_of_height(const char* ttf_file, int height);
