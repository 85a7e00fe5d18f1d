#pragma once
#include <allegro.h>

#include <cstdint>

// Drawing helpers for the generated art. Everything is drawn into 32-bit
// bitmaps with real alpha; transparent pixels are magenta with alpha 0.

struct COLOUR {
  int r, g, b, a;
};

// The shared palette: a dark space look with cool highlights.
namespace palette {
constexpr COLOUR void_black{4, 6, 14, 255};
constexpr COLOUR deep_blue{10, 18, 42, 255};
constexpr COLOUR night_blue{20, 34, 72, 255};
constexpr COLOUR steel{70, 92, 130, 255};
constexpr COLOUR ice{170, 210, 255, 255};
constexpr COLOUR glow_cyan{80, 200, 255, 255};
constexpr COLOUR amber{255, 180, 70, 255};
constexpr COLOUR white{240, 244, 255, 255};
}  // namespace palette

// The game's name as the load screen and the menu show it.
constexpr const char* game_title = "VARNSTAR 2";

int to_pixel(COLOUR c);
COLOUR from_pixel(int pixel);
COLOUR with_alpha(COLOUR c, int a);
COLOUR mix(COLOUR a, COLOUR b, double t);

// A 32-bit bitmap cleared to transparent magenta; fatal when out of memory.
BITMAP* make_rgba_bitmap(int w, int h);
void fill(BITMAP* bmp, COLOUR c);

// Draws c over the pixel with the given coverage (0..1), keeping the result
// opaque where the pixel was.
void blend_pixel(BITMAP* bmp, int x, int y, COLOUR c, double coverage);
void vertical_gradient(BITMAP* bmp, COLOUR top, COLOUR bottom);
// Soft disc: full colour inside radius, fading out over `soft` pixels.
void soft_disc(BITMAP* bmp, double cx, double cy, double radius, double soft, COLOUR c);
// A ring of the given thickness, anti-aliased.
void ring(BITMAP* bmp, double cx, double cy, double radius, double thickness, COLOUR c);
// Stars from a fixed seed, so every build draws the same sky. With wrap set,
// stars near an edge also show at the opposite edge (for tiles).
void starfield(BITMAP* bmp, uint32_t seed, int count, bool wrap);
// A one-pixel frame with an inner highlight line.
void bevel_frame(BITMAP* bmp, int x, int y, int w, int h, COLOUR outer, COLOUR inner);
// Anti-aliased text rendered by FreeType straight onto the bitmap; x is the
// centre of the text when centred is set. Returns false when the font can't
// be opened.
bool draw_smooth_text(BITMAP* bmp, const char* ttf_file, int pixel_size, const char* text, int x,
                      int y, COLOUR c, bool centred);
// The game's title in white DejaVu Sans Bold of the given size, centred on
// cx from the top y, glowing cyan, over a line at line_y that fades out
// half_width pixels either side of cx. False when the font can't be opened.
bool draw_game_title(BITMAP* bmp, int size, int cx, int y, int line_y, int half_width);
// A lit sphere: lit colour toward the light (lx, ly from the centre, any
// length), dark on the far side, with a thin atmosphere rim.
void shaded_planet(BITMAP* bmp, double cx, double cy, double radius, COLOUR lit, COLOUR dark,
                   COLOUR rim, double lx, double ly);

// Smooth value noise in 0..1 that repeats every `period` pixels on both axes
// (so tiles drawn with it meet without seams): octaves of a hashed lattice,
// the first with cells of period / cells pixels.
double periodic_noise(double x, double y, int period, int cells, int octaves, uint32_t seed);
