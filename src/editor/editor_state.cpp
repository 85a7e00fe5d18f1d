/*
 * Holds the editor's one state record and the helpers every editor part uses on it. The accessors
 * hand out the level's tile engine, object handler or a map layer only while the level is created
 * and the indices are in range, so callers test for null instead of the level's state.
 * editor_set_editmode keeps edit_mode, active_layer, the mode label and the tile preview in step.
 */
#include "editor/editor_state.h"

#include <algorithm>

#include "editor/bitmap_listbox.h"
#include "game/level.h"
#include "object/game_object.h"
#include "gui/zgui_text.h"
#include "tiles/briskel.h"

EDITOR_STATE editor;

BRISKEL* editor_tiles()
{
  return editor.level && editor.level->is_created() ? editor.level->get_tileengine() : nullptr;
}

OBJ_HANDLER* editor_objects()
{
  return editor.level && editor.level->is_created() ? editor.level->get_obj_handler() : nullptr;
}

BRS_MAP* editor_layer(int32_t layer)
{
  BRISKEL* tiles = editor_tiles();
  // The engine logs a lookup outside its maps; -1 is the editor's "none".
  if (!tiles || editor.current_map < 0 || editor.current_map >= tiles->get_map_count() || layer < 0 ||
      layer >= tiles->get_layer_count())
    return nullptr;
  return tiles->get_map(editor.current_map, layer);
}

int32_t editor_palette_selected() { return editor.palette_list ? editor.palette_list->get_selected() : 0; }

void editor_set_position(GAME_OBJECT* object, int32_t x, int32_t y, int32_t map)
{
  object->set_position(float(x), float(y), map);
  // Written after the setter so ix and iy hold the exact integers, whatever rounding the setter
  // applied; e.g. x = -3 stays -3 here.
  object->get_state().ix = x;
  object->get_state().iy = y;
}

bool editor_is_selected(const GAME_OBJECT* object)
{
  return editor.selection.find(const_cast<GAME_OBJECT*>(object)) != nullptr;
}

void editor_select_only(GAME_OBJECT* object)
{
  editor.selection.clear();
  editor.selection.append(object);
}

const char* editor_mode_label(int32_t mode)
{
  static const char* const labels[EDIT_MODE_COUNT] = {"Parallax", "Tilelayer 1", "Objects", "Tilelayer 2",
                                                        "Helpers"};
  // Out-of-range modes are clamped: 7 gives Helpers and -2 gives Parallax.
  return labels[std::clamp(mode, 0, EDIT_MODE_COUNT - 1)];
}

void editor_set_editmode(int32_t mode)
{
  editor.edit_mode = std::clamp(mode, 0, EDIT_MODE_COUNT - 1);
  editor.active_layer = editor.edit_mode == EDIT_TILELAYER1 ? 0 : editor.edit_mode == EDIT_TILELAYER2 ? 1 : -1;
  if (editor.mode_label)
    editor.mode_label->set_text("%s", editor_mode_label(editor.edit_mode));
  if (BRISKEL* tiles = editor_tiles())
    tiles->clear_preview();
}
