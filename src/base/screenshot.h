#pragma once
#include <cstddef>
#include <cstdint>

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
