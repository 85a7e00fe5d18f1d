#pragma once

// The scene behind every menu form, drawn once a frame before the GUI: the
// star field, a tilted grid disk and two turning spheres in perspective, the
// two lines from the outer sphere's poles to the point being traced, the
// title, and the partial outlines of the widgets still fading in.
//
// While a recorder is set (base/gfx_recorder.h) the perspective part makes no
// GL call: it is one GFX_OP_SCENE record named "menu", between the star
// field's and the title's quads.
void MENU_draw_background();
