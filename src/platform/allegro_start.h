#pragma once

// Starts Allegro the way this program needs it on Linux: plain byte texts, the
// X11 system driver for windowed runs, no system driver at all for the
// dedicated server (which has no display), and C-locale numbers afterwards.
// Returns 0 or a negative value as install_allegro does; a windowed start
// without a DISPLAY fails here instead of crashing inside the X11 driver. A
// windowed start also keeps freed memory at the top of the heap (up to
// 64 MiB) instead of handing it back to the kernel at once, and takes blocks
// of up to 32 MiB from the heap rather than from pages mapped for each.
int platform_start_allegro(bool headless);

// After the first video mode a windowed run draws in 32-bit colour with the
// game's colour conversion; the dedicated server, which sets no mode, takes the
// same settings once at start-up so that loaded bitmaps look the same.
void platform_headless_colour_setup(int conversion);
