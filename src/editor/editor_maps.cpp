#include "editor/editor_commands.h"

// The map commands come with the Add Map dialog.
void editor_add_map() {}
void editor_remove_map() {}
void editor_random_planets() {}
void editor_clear_planets() {}
void editor_res_640() {}
void editor_res_800() {}
void editor_res_1024() {}
void editor_res_1280() {}
