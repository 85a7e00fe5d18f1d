#pragma once
#include <cstdint>

struct BITMAP_LISTBOX_ITEM;

// The placeable classes (flag 0x1) of the registry, in registration order.
void editor_fill_palette();

// The palette's getter: by the edit mode, the tiles of the tile array (with
// their usage as the tooltip), the placeable classes (their names), or the
// planet types of a created level; nothing in EDIT_HELPERS.
void editor_palette_item(int32_t index, int32_t* count, BITMAP_LISTBOX_ITEM* item);
