#pragma once
#include <cstdint>

#include "base/list.h"
#include "base/tick_step.h"

class BITMAP_LISTBOX;
class BRISKEL;
class BRS_MAP;
class EDITOR_VIEW;
class GAME_OBJECT;
class LEVEL;
class OBJ_HANDLER;
class OBJECT_CLASS;
class ZEPHGUI_BUTTON;
class ZEPHGUI_TEXT;

// What the map view edits and the palette lists.
enum EDIT_MODE : int32_t {
  EDIT_PARALLAX = 0,    // the planets of the current map's background
  EDIT_TILELAYER1 = 1,  // the fields of tile layer 0
  EDIT_OBJECTS = 2,     // the game objects
  EDIT_TILELAYER2 = 3,  // the fields of tile layer 1
  EDIT_HELPERS = 4,     // nothing
  EDIT_MODE_COUNT = 5,
};

// What a drag does to the selected objects.
enum TRANSFORM_MODE : int32_t {
  TRANSFORM_MOVE = 0,
  TRANSFORM_ROTATE = 1,
  TRANSFORM_SCALE = 2,
};

// The editor's state, one record for the whole program run. Every editor
// part reads and writes it; editor_init resets what a run starts without
// (everything but the transform mode), editor_shutdown lets go of what the
// run owned.
struct EDITOR_STATE {
  // Owned from editor_init to editor_shutdown; made but not created (no
  // object handler, no maps) until File/New or File/Open. File/Open puts the
  // level it loaded in the place of this one: keep no pointer to it.
  LEVEL* level = nullptr;
  int32_t edit_mode = EDIT_TILELAYER1;
  // 0 in EDIT_TILELAYER1, 1 in EDIT_TILELAYER2, -1 otherwise (and right
  // after start-up, whatever the mode says).
  int32_t active_layer = -1;
  // -1 or the index of a map of the level.
  int32_t current_map = -1;
  // The placeable classes in registration order; the registry owns them.
  LIST<OBJECT_CLASS> palette;
  // Objects of the level, possibly of several maps; the handler owns them.
  LIST<GAME_OBJECT> selection;
  // Owned copies outside any handler (no ID, map -1), each positioned at its
  // offset from the first copied object.
  LIST<GAME_OBJECT> clipboard;
  // The object under the pointer in EDIT_OBJECTS, or null.
  GAME_OBJECT* hovered = nullptr;
  // Kept from one run to the next.
  int32_t transform_mode = TRANSFORM_MOVE;
  // The level file File/Save writes; empty for none.
  char file_name[256] = {};
  // Unsaved work: set by every edit of fields, planets and objects.
  uint8_t dirty = 0;
  // The user confirmed leaving: the loop ends after its present pass.
  uint8_t exit = 0;
  // Logic ticks done, counted from editor_init.
  TICK_STEP ticks;

  // The screen's widgets, owned; null while they don't exist.
  ZEPHGUI_BUTTON* exit_button = nullptr;
  EDITOR_VIEW* view = nullptr;
  BITMAP_LISTBOX* palette_list = nullptr;
  ZEPHGUI_BUTTON* prev_map_button = nullptr;
  ZEPHGUI_BUTTON* next_map_button = nullptr;
  ZEPHGUI_TEXT* map_label = nullptr;
  ZEPHGUI_BUTTON* prev_mode_button = nullptr;
  ZEPHGUI_BUTTON* next_mode_button = nullptr;
  ZEPHGUI_TEXT* mode_label = nullptr;
  ZEPHGUI_TEXT* coords_label = nullptr;
};

extern EDITOR_STATE editor;

// The level's tile engine and object handler while the level is created,
// else null.
BRISKEL* editor_tiles();
OBJ_HANDLER* editor_objects();
// A layer of the current map while the level is created and the map exists,
// else null.
BRS_MAP* editor_layer(int32_t layer);
// The palette's selected row; 0 without a palette.
int32_t editor_palette_selected();

// Puts the object's box at an integer position on a map. The editor works
// in whole pixels; the object's own setter rounds half up by truncation,
// which is one off below zero (the clipboard's offsets, objects dragged past
// the map's edge).
void editor_set_position(GAME_OBJECT* object, int32_t x, int32_t y, int32_t map);

bool editor_is_selected(const GAME_OBJECT* object);
// The selection becomes that object alone.
void editor_select_only(GAME_OBJECT* object);

// The label text of a mode (clamped into the modes).
const char* editor_mode_label(int32_t mode);
// Clamps the mode into 0..4, sets the active tile layer to match, shows the
// label and clears the tile cursor. The selection and the current map stay.
void editor_set_editmode(int32_t mode);
