#include "editor/editor_commands.h"

// The Tileset Manager comes with its dialog.
void editor_tileset_manager() {}
