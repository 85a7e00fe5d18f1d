/*
 * Builds the editor's object palette and fills the palette list box one row at a time.
 * editor_fill_palette copies the registry's classes that carry OBJF_PALETTE into editor.palette,
 * in the registry's index order. editor_palette_item is the list's getter and picks its source by
 * mode: the tile manager's tiles while a tile layer is active, that palette in EDIT_OBJECTS, and
 * the planet types in EDIT_PARALLAX.
 */
#include <cstdio>

#include "editor/bitmap_listbox.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "game/level.h"
#include "object/class_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"

void editor_fill_palette()
{
  editor.palette.clear();
  if (!class_handler)
    return;
  for (int32_t i = 0; i < class_handler->get_class_count(); ++i) {
    OBJECT_CLASS* c = class_handler->get_class(i);
    if (c && (c->get_flags() & OBJF_PALETTE))
      editor.palette.append(c);
  }
}

void editor_palette_item(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item)
{
  *count = 0;
  // Every field is blanked first, so a row past the end, or a mode with no source, shows count 0
  // and an empty item.
  item->image = nullptr;
  item->usage = 0;
  item->text[0] = '\0';
  BRISKEL* engine = editor.level ? editor.level->get_tileengine() : nullptr;

  if (editor.active_layer >= 0) {
    BRS_TILEMAN* tileman = engine ? engine->get_tileman() : nullptr;
    BRS_TILE* tile = tileman ? tileman->get_tile(index) : nullptr;
    if (!tile)
      return;
    *count = tileman->get_tile_count();
    item->image = tile->get_image(0);
    item->usage = tile->get_used();
    std::snprintf(item->text, sizeof item->text, "%dx in level", item->usage);
  } else if (editor.edit_mode == EDIT_OBJECTS) {
    LIST_NODE<OBJECT_CLASS>* node = editor.palette.get_nth(index);
    if (!node)
      return;
    *count = editor.palette.get_count();
    item->image = node->get_data()->get_pic();
    std::snprintf(item->text, sizeof item->text, "%s", node->get_data()->get_name().c_str());
  } else if (editor.edit_mode == EDIT_PARALLAX && editor_tiles()) {
    *count = engine->get_planet_type_count();
    if (*count > 0)
      if (BRS_TILE* planet = engine->get_planet_type(index))
        item->image = planet->get_image(0);
  }
}
