#pragma once
#include <allegro.h>

// The tile engine's datafiles, made in memory so tests can build broken
// variants from them. Each caller owns the datafile it gets (unload_datafile).

// Value of a mask pixel: 255 inside, and along open edges, rounded corners
// and notches a ramp whose outermost pixel is 0 and whose others rise from
// 100 to 254, so no pixel is half masked out below the drawing threshold.
// The 47 masks of frames 0..46 ("M00".."M46"), 8-bit, side x side pixels;
// count below 47 leaves the last ones out.
BITMAP* make_tile_mask(int frame, int side);
DATAFILE* make_tilemask_datafile(int side, int count);

// The builder's two tile sets, "metal.vrn" and "rock.vrn".
DATAFILE* make_metal_tileset();
DATAFILE* make_rock_tileset();

// The background's planet types ("b_stars.vrn"), small stars ("s_stars.vrn")
// and space fog ("spacefog.vrn").
DATAFILE* make_planet_set();
DATAFILE* make_small_star_set();
DATAFILE* make_spacefog();
