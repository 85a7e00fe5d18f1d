/*
 * Loads the GUI's graphics set from a datafile into shared globals and frees it again. load_gfx
 * first unloads any earlier set, resolves the data path, then builds the five nine-piece sets from
 * objects named prefix_piece, then the checkbox, scroll button and cursor textures, then the
 * fonts; any missing bitmap stops loading with a fatal error naming it. unload_gfx clears the
 * mouse pointer first, never deletes default_font, nulls every slot and unloads the datafile last.
 * A small table maps each cursor state to its image name and hotspot rule.
 */
#include "gui/zgui_gfx.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "gui/zgui_control.h"

DATAFILE* zgui_gfx = nullptr;
ZEPHGUI_PIECES zgui_piece_sets[ZEPHGUI_SET_COUNT] = {};
TEXTURE* zgui_checkbox_images[4] = {};
TEXTURE* zgui_scrollbutton_images[3] = {};
TEXTURE* zgui_mouse_images[ZEPHGUI_CURSOR_COUNT] = {};
TFONT* zgui_normal_font = nullptr;
TFONT* zgui_list_font = nullptr;

namespace {

// A cursor state's datafile image, and whether its hotspot is the image centre rather than the
// top-left corner.
struct CURSOR {
  const char* image;
  bool centred;
};
const CURSOR cursors[ZEPHGUI_CURSOR_COUNT] = {
    {"MOUSE_NORMAL", false},  // ZEPHGUI_CURSOR_NORMAL
    {"MOUSE_BUSY", true},     // ZEPHGUI_CURSOR_BUSY
    {"MOUSE_ROTATE", true},   // ZEPHGUI_CURSOR_ROTATE
    {"MOUSE_MOVE", true},     // ZEPHGUI_CURSOR_MOVE
    {"MOUSE_SCALE", false},   // ZEPHGUI_CURSOR_SCALE
};

// Objects are named prefix_piece, e.g. BUTH_LEFTUP; both arrays are indexed in ZEPHGUI_SET and
// ZEPHGUI_PIECE order.
const char* const set_prefixes[ZEPHGUI_SET_COUNT] = {"BOX", "BOXH", "BUT", "BUTH", "BUTP"};
const char* const piece_names[ZEPHGUI_PIECE_COUNT] = {"FILL",  "LEFTUP", "LEFTDOWN", "RIGHTUP", "RIGHTDOWN",
                                                      "LEFT", "RIGHT",  "UP",       "DOWN"};

// Where a loaded texture is stored, so that load and unload walk the same table.
struct IMAGE {
  const char* name;
  TEXTURE** slot;
};
// After the piece sets, in the order they are looked for: the first missing
// one is the one reported.
const IMAGE images[] = {
    {"CHECKBOX_OFF", &zgui_checkbox_images[0]},
    {"CHECKBOX_OFF_HIGH", &zgui_checkbox_images[1]},
    {"CHECKBOX_ON", &zgui_checkbox_images[2]},
    {"CHECKBOX_ON_HIGH", &zgui_checkbox_images[3]},
    {"SCROLLBUTTON_NORMAL", &zgui_scrollbutton_images[0]},
    {"SCROLLBUTTON_HIGH", &zgui_scrollbutton_images[1]},
    {"SCROLLBUTTON_PRESSED", &zgui_scrollbutton_images[2]},
    {"MOUSE_NORMAL", &zgui_mouse_images[ZEPHGUI_CURSOR_NORMAL]},
    {"MOUSE_BUSY", &zgui_mouse_images[ZEPHGUI_CURSOR_BUSY]},
    {"MOUSE_MOVE", &zgui_mouse_images[ZEPHGUI_CURSOR_MOVE]},
    {"MOUSE_ROTATE", &zgui_mouse_images[ZEPHGUI_CURSOR_ROTATE]},
    {"MOUSE_SCALE", &zgui_mouse_images[ZEPHGUI_CURSOR_SCALE]},
};

// A hand-edited data directory may hold anything under a name: only a bitmap
// with at least one pixel is taken (an empty one would never end a tiled
// fill), else the object counts as missing.
DATAFILE* find_bitmap(const char* name)
{
  DATAFILE* object = find_datafile_object(zgui_gfx, name);
  if (!object || object->type != DAT_BITMAP || !object->dat)
    return nullptr;
  const BITMAP* bmp = static_cast<BITMAP*>(object->dat);
  return bmp->w >= 1 && bmp->h >= 1 ? object : nullptr;
}

// A missing or unusable bitmap stops loading with an error naming both the object and the
// datafile.
DATAFILE* required_bitmap(const char* name, const char* path)
{
  DATAFILE* object = find_bitmap(name);
  if (!object)
    fatal_error("ZEPHGUI_CONTROL: can't find '%s' in '%s'", name, path);
  return object;
}

TEXTURE* texture_of(DATAFILE* object)
{
  // The texture is named after the object's DAT_NAME property.
  return gfx_control->create_texture(static_cast<BITMAP*>(object->dat), get_datafile_property(object, DAT_NAME));
}

// default_font when the datafile has no font of that name.
TFONT* font_or_default(const char* name)
{
  DATAFILE* object = find_datafile_object(zgui_gfx, name);
  if (!object || object->type != DAT_FONT || !object->dat)
    return default_font;
  // A font the graphics control can't create also falls back to default_font.
  TFONT* made = gfx_control->create_font(static_cast<FONT*>(object->dat));
  return made ? made : default_font;
}

// The slot is cleared even without a graphics control, so unloading twice deletes nothing twice.
void delete_texture(TEXTURE*& t)
{
  if (t && gfx_control)
    gfx_control->delete_texture(t);
  t = nullptr;
}

// default_font is shared, not made here, so only the slot is cleared for it.
void delete_font(TFONT*& f)
{
  if (f && f != default_font && gfx_control)
    gfx_control->delete_font(f);
  f = nullptr;
}

}  // namespace

const char* zgui_cursor_image_name(int32_t state)
{
  // Indexes the cursors table, whose rows follow ZEPHGUI_CURSOR order.
  return state >= 0 && state < ZEPHGUI_CURSOR_COUNT ? cursors[state].image : nullptr;
}

bool zgui_cursor_hotspot(int32_t state, int32_t w, int32_t h, int32_t& x, int32_t& y)
{
  if (state < 0 || state >= ZEPHGUI_CURSOR_COUNT)
    return false;
  // For a 17 by 17 image a centred state gets 8,8; the others keep 0,0.
  x = cursors[state].centred ? w / 2 : 0;
  y = cursors[state].centred ? h / 2 : 0;
  return true;
}

void ZEPHGUI_CONTROL::load_gfx(const char* file)
{
  // Unloading first lets load_gfx be called again to switch sets without keeping the previous
  // textures.
  unload_gfx();
  char path[256];
  // A null file name is taken as empty, for the path and for the error message alike.
  if (!data_path(path, sizeof path, "gfx", file ? file : ""))
    fatal_error("ZEPHGUI_CONTROL: unable to open '%s/gfx/%s'", data_dir, file ? file : "");
  zgui_gfx = load_datafile(path);
  if (!zgui_gfx)
    fatal_error("ZEPHGUI_CONTROL: unable to open '%s'", path);
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: gfx data loaded from '%s'", path);

  tooltip_font = font_or_default("TOOLTIP_FONT");

  for (int s = 0; s < ZEPHGUI_SET_COUNT; ++s) {
    ZEPHGUI_PIECES& set = zgui_piece_sets[s];
    for (int p = 0; p < ZEPHGUI_PIECE_COUNT; ++p) {
      char name[32];
      // E.g. set 2 and piece 1 give BUT_LEFTUP; the longest name, 14 characters, fits in 32 bytes.
      std::snprintf(name, sizeof name, "%s_%s", set_prefixes[s], piece_names[p]);
      DATAFILE* object = required_bitmap(name, path);
      set.piece[p] = texture_of(object);
      // Only the fill piece reads the TILE property; a value that parses to 0 means stretched.
      if (p == ZEPHGUI_PIECE_FILL)
        set.tiled = std::strtol(get_datafile_property(object, DAT_ID('T', 'I', 'L', 'E')), nullptr, 10) != 0;
    }
  }
  for (const IMAGE& image : images)
    *image.slot = texture_of(required_bitmap(image.name, path));

  zgui_normal_font = font_or_default("NORMAL_FONT");
  zgui_list_font = font_or_default("LIST_FONT_NORMAL");
}

void ZEPHGUI_CONTROL::unload_gfx()
{
  // The graphics control draws the pointer every frame: it must not hold a
  // cursor that is about to go.
  if (gfx_control)
    gfx_control->set_mouse_pointer(nullptr);
  delete_font(tooltip_font);
  for (ZEPHGUI_PIECES& set : zgui_piece_sets) {
    for (TEXTURE*& t : set.piece)
      delete_texture(t);
    // tiled is reset with its pieces so a later load starts from zero.
    set.tiled = 0;
  }
  // The same table load_gfx filled, so every image slot it set is freed here.
  for (const IMAGE& image : images)
    delete_texture(*image.slot);
  delete_font(zgui_normal_font);
  delete_font(zgui_list_font);
  // The datafile goes after every texture and font built from its objects.
  if (zgui_gfx) {
    unload_datafile(zgui_gfx);
    zgui_gfx = nullptr;
  }
}
