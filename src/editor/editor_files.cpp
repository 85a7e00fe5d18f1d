#include "editor/editor_commands.h"

// The file commands come with the level files' dialogs.
void editor_new() {}
void editor_open() {}
void editor_close() {}
void editor_save() {}
void editor_save_as() {}
