#pragma once

struct BITMAP;

// The tile with the alpha of an 8-bit mask (same size): below 100 transparent,
// 255 opaque, between them that alpha with the colour darkened by 255 - m.
// A new 32-bit bitmap the caller owns, or null with an error line.
BITMAP* mask_tile(BITMAP* tile, BITMAP* mask);
