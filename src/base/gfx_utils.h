#pragma once
#include <cstddef>
#include <cstdint>

struct BITMAP;
struct DATAFILE;

// Small graphics helpers shared by the graphics control and the game.

// Sine and cosine by whole degree, 0 to 359; filled once by init_trig_tables
// at start-up, before anything reads them.
extern float sine_table[360];
extern float cosine_table[360];
void init_trig_tables();
// Any whole number of degrees, wrapped into 0..359 in constant time (angles
// come from files and peers).
float sin_deg(int32_t degrees);
float cos_deg(int32_t degrees);
float vec_length(float x, float y);

// The texture side for a bitmap side: 1 for 0, 2 for 1, then the next power of
// two, never above 256 (larger sides are shrunk).
int32_t pow2_texture_size(int32_t n);

// The tile with the alpha of an 8-bit mask (same size): below 100 transparent,
// 255 opaque, between them that alpha with the colour darkened by 255 - m.
// A new 32-bit bitmap the caller owns, or null with an error line.
BITMAP* mask_tile(BITMAP* tile, BITMAP* mask);

// Screenshots: "scrnN.tga" in the working directory, N the first free number.
void next_screenshot_name(char* out, size_t size);
// Writes the frame to the next free name and tells the console how it went.
void save_screenshot();
// Reads the frame buffer (w by h from the bottom left) and writes it as TGA.
bool write_tga_screenshot(const char* name, int32_t w, int32_t h);
// An uncompressed 24-bit TGA of w by h RGB pixels, rows bottom first. The
// pixels are turned to BGR in place. False when the file can't be written.
bool write_tga(const char* name, uint8_t* pixels, int32_t w, int32_t h);
void swap_rgb_bgr(uint8_t* pixels, int32_t count);

// The main datafile ("gfx/main.vrn"), loaded and freed by the main module.
extern DATAFILE* main_datafile;

// The main datafile's "LOADING" image centred on a black frame, flipped.
void show_load_screen();
