#pragma once
#include <allegro.h>

#include <vector>

#include "mkdata/draw.h"

// Drawing helpers of the sprite generators: anti-aliased shapes on 32-bit
// bitmaps with real alpha, and the frames file they all write.

constexpr double SPRITE_PI = 3.14159265358979323846;

struct P2 {
  double x, y;
};

// c with its colour channels times k, kept to 0..255.
COLOUR scaled(COLOUR c, double k);
// A filled polygon, anti-aliased by 4 x 4 samples per pixel.
void fill_poly(BITMAP* bmp, const std::vector<P2>& poly, COLOUR c);
// A line of the given width with round ends, anti-aliased.
void thick_line(BITMAP* bmp, P2 a, P2 b, double width, COLOUR c);
// A glow that adds light: brightens what is there and raises the alpha.
void glow(BITMAP* bmp, double cx, double cy, double radius, COLOUR c, double strength);
// A dark rim one pixel wide around everything opaque, so a sprite reads
// against bright backgrounds too.
void outline(BITMAP* bmp, COLOUR c);
// The frames as a datafile of bitmaps F00, F01, ... (the writer's sort by
// name keeps their order); takes the bitmaps.
DATAFILE* frames_file(const std::vector<BITMAP*>& frames);
