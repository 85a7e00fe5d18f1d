/*
 * Checks what editor_palette_item reports in each edit mode and level state. The function is asked
 * for row zero, which yields the row count and the first entry, and for the row just past the end,
 * which must give no image. It also checks that the objects palette holds exactly the classes
 * flagged OBJF_PALETTE, in registration order. Painting tiles then shows up in the first tile
 * row's text and usage. row_zero wraps the call for row 0, and code turns a class id back into its
 * four characters for readable comparisons and messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/bitmap_listbox.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "game/level.h"
#include "object/class_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"

namespace {

class EditorPaletteTest : public EDITOR_TEST {
 protected:
  struct SEEN {
    int count;
    TEXTURE* first_image;
    std::string first_text;
  };
  // Asks for row 0 and returns the count the call writes, together with that row's image and text.
  static SEEN row_zero()
  {
    int32_t count = 0;
    // Zero-initialised, so a mode that fills nothing leaves the image null, as the default case
    // expects.
    BITMAP_LISTBOX_ITEM item{};
    editor_palette_item(0, &count, &item);
    return {count, item.image, item.text};
  }
};

std::string code(uint32_t id)
{
  // Highest byte first: four_cc('S', 'F', '0', '1') comes back as "SF01"; char() keeps only the
  // low byte of each shift.
  return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

}  // namespace

// Each mode lists its own things, and only once there are some: the tiles of
// the tile array with their use, the placeable classes by name, the planet
// types of a created level; the helpers mode lists nothing.
TEST_F(EditorPaletteTest, EachModeListsItsOwnItems)
{
  run([&] {
    enum LEVEL_STATE { NO_LEVEL, CREATED, TILES };
    struct ROW {
      const char* what;
      LEVEL_STATE level;
      int mode;
    };
    const ROW rows[] = {
        {"tiles, no level", NO_LEVEL, EDIT_TILELAYER1},  {"tiles, created", CREATED, EDIT_TILELAYER2},
        {"tiles, loaded", TILES, EDIT_TILELAYER1},       {"tiles on layer 2", TILES, EDIT_TILELAYER2},
        {"objects, no level", NO_LEVEL, EDIT_OBJECTS},   {"objects, tiles", TILES, EDIT_OBJECTS},
        {"planets, no level", NO_LEVEL, EDIT_PARALLAX},  {"planets, created", CREATED, EDIT_PARALLAX},
        {"helpers", TILES, EDIT_HELPERS},
    };
    for (const ROW& r : rows) {
      SCOPED_TRACE(r.what);
      // Each row starts with no level, so NO_LEVEL rows stay without one and the others build
      // theirs from scratch.
      close_level();
      if (r.level != NO_LEVEL)
        new_level(r.mode);
      if (r.level == TILES) {
        add_map(10, 10);
        add_tiles();
      }
      // For NO_LEVEL rows this is the only place the mode gets set, since new_level was skipped.
      editor_set_editmode(r.mode);
      BRISKEL* engine = editor.level->get_tileengine();
      const SEEN seen = row_zero();
      switch (r.mode) {
        case EDIT_TILELAYER1:
        case EDIT_TILELAYER2: {
          const int tiles = engine->get_tileman()->get_tile_count();
          EXPECT_EQ(seen.count, tiles);
          // Only TILES rows add tiles, so any other row must report an empty tile list.
          EXPECT_EQ(tiles > 0, r.level == TILES);
          if (tiles > 0) {
            EXPECT_EQ(seen.first_image, engine->get_tileman()->get_tile(0)->get_image(0));
            // No field is painted yet, so the first tile's use count is zero.
            EXPECT_EQ(seen.first_text, "0x in level");
          }
          break;
        }
        case EDIT_OBJECTS:
          EXPECT_EQ(seen.count, editor.palette.get_count());
          EXPECT_EQ(seen.first_image, editor.palette.first()->get_data()->get_pic());
          EXPECT_EQ(seen.first_text, editor.palette.first()->get_data()->get_name());
          break;
        case EDIT_PARALLAX:
          // Planet types are listed only for a level that exists; without one the count is 0.
          EXPECT_EQ(seen.count, r.level == NO_LEVEL ? 0 : engine->get_planet_type_count());
          if (r.level != NO_LEVEL) {
            EXPECT_GT(seen.count, 0);
            EXPECT_EQ(seen.first_image, engine->get_planet_type(0)->get_image(0));
            EXPECT_EQ(seen.first_text, "");
          }
          break;
        default:
          EXPECT_EQ(seen.count, 0);
          EXPECT_EQ(seen.first_image, nullptr);
      }
      // One row past the count must give no image, whatever the mode.
      int32_t count = 0;
      BITMAP_LISTBOX_ITEM past{};
      editor_palette_item(seen.count, &count, &past);
      EXPECT_EQ(past.image, nullptr);
    }
  });
}

// The placeable classes in the order they were registered; nothing else.
TEST_F(EditorPaletteTest, TheObjectsAreThePlaceableClassesInOrder)
{
  run([&] {
    std::vector<std::string> listed;
    for (LIST_NODE<OBJECT_CLASS>* n = editor.palette.first(); n; n = n->next)
      listed.push_back(code(n->get_data()->get_id()));
    // The expected order is registration order; a class added, dropped or moved breaks this line.
    EXPECT_EQ(listed, (std::vector<std::string>{"SF01", "SF02", "PTPE", "PDMS", "ILSA", "IBLA", "IMNA"}));
    for (int i = 0; i < class_handler->get_class_count(); ++i) {
      OBJECT_CLASS* c = class_handler->get_class(i);
      // Each registered class is in the palette exactly when its flags carry OBJF_PALETTE, checked
      // both ways.
      EXPECT_EQ(editor.palette.find(c) != nullptr, (c->get_flags() & OBJF_PALETTE) != 0) << code(c->get_id());
    }

    // A painted tile counts in its row's text.
    new_level(EDIT_TILELAYER1);
    add_map(10, 10);
    add_tiles();
    // Two fields painted with the first tile, so its row reads "2x in level" and its usage is 2.
    click(at_field(1, 1));
    click(at_field(2, 1));
    int32_t count = 0;
    BITMAP_LISTBOX_ITEM item{};
    editor_palette_item(0, &count, &item);
    EXPECT_STREQ(item.text, "2x in level");
    EXPECT_EQ(item.usage, 2);
  });
}
