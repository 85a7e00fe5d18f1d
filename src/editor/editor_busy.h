#pragma once

// The busy pointer around work that blocks the loop (loading, saving,
// rebuilding): shown at once by drawing and flipping a frame, since no pass
// of the loop comes before the work is done.
void editor_show_busy();
// The normal pointer again; it shows with the next frame.
void editor_show_normal();
