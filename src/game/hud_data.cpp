/*
 * Loads the HUD datafile and turns its named bitmaps into the textures kept in HUD_DATA's static
 * pointers, then hands the pointer and ship box textures to the HUD objects that draw them. Since
 * load unloads first, loading again replaces the old textures instead of stacking on them. Unload
 * works in reverse: it detaches the HUD objects, deletes the textures, then the datafile their
 * bitmaps live in.
 */
#include "game/hud_data.h"

#include <allegro.h>

#include <cstdio>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "object/hud_pointer.h"
#include "object/hud_shipbox.h"

TEXTURE* HUD_DATA::ship_box = nullptr;
TEXTURE* HUD_DATA::pointer = nullptr;
TEXTURE* HUD_DATA::bottom[HUD_DATA::BOTTOM_COUNT] = {};
TEXTURE* HUD_DATA::minimap = nullptr;
TEXTURE* HUD_DATA::no_net = nullptr;
DATAFILE* HUD_DATA::datafile = nullptr;

namespace {

// The texture of the named bitmap, named by the object's own NAME, which
// lives as long as the datafile.
TEXTURE* make_texture(DATAFILE* dat, const char* name, const char* path)
{
  // An object that is missing or not a bitmap stops the program, but a texture the graphics layer
  // can't make is only logged and left null.
  DATAFILE* object = find_datafile_object(dat, name);
  if (!object || object->type != DAT_BITMAP)
    fatal_error("HUD_DATA: can't find '%s' in <%s>", name, path);
  TEXTURE* texture = gfx_control->create_texture(static_cast<BITMAP*>(object->dat),
                                                 get_datafile_property(object, DAT_ID('N', 'A', 'M', 'E')));
  if (!texture)
    system_log_level(LOG_LEVEL_ERROR, "HUD_DATA: no texture for '%s'", name);
  return texture;
}

void drop(TEXTURE*& texture)
{
  // The pointer is cleared even without gfx_control, so no slot is left pointing at a texture.
  if (texture && gfx_control)
    gfx_control->delete_texture(texture);
  texture = nullptr;
}

}  // namespace

void HUD_DATA::load(const char* path)
{
  unload();
  datafile = load_datafile(path);
  if (!datafile)
    fatal_error("HUD_DATA: unable to open <%s>", path);
  ship_box = make_texture(datafile, "SHIP_BOX", path);
  pointer = make_texture(datafile, "POINTER", path);
  for (int32_t i = 0; i < BOTTOM_COUNT; ++i) {
    char name[16];
    // Index 0 makes "1_BOT", so the four names run from "1_BOT" to "4_BOT".
    std::snprintf(name, sizeof name, "%d_BOT", int(i + 1));
    bottom[i] = make_texture(datafile, name, path);
  }
  minimap = make_texture(datafile, "MINIMAP", path);
  no_net = make_texture(datafile, "NO_NET", path);
  HUD_POINTER::set_texture(pointer);
  HUD_SHIPBOX::set_texture(ship_box);
}

void HUD_DATA::unload()
{
  // These are detached before the deletes below, so neither HUD object is left holding a deleted
  // texture.
  HUD_POINTER::set_texture(nullptr);
  HUD_SHIPBOX::set_texture(nullptr);
  drop(ship_box);
  drop(pointer);
  for (TEXTURE*& t : bottom)
    drop(t);
  drop(minimap);
  drop(no_net);
  if (datafile)
    unload_datafile(datafile);
  datafile = nullptr;
}
