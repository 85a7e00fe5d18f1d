/*
 * Builds and owns the images of one tile. set_gfx reads one datafile object, either a single
 * bitmap or a nested file of bitmap frames, into textures plus the animation, pulse, opacity, mask
 * and block properties, and a mask name makes it call generate_tileset, which replaces the frames
 * with one set of AUTOTILE_FRAMES masked images per source frame. Images sit in one flat array at
 * variation * frames + frame. TILE_GENERATED tells free_images whether the bitmaps belong to the
 * tile and go with their textures. Textures are made only through gfx_control; without it every
 * image slot stays null.
 */
#include "tiles/brs_tile.h"

#include <allegro.h>

#include <algorithm>
#include <new>

#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/mask_tile.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "dfedit/dfedit.h"
#include "tiles/autotile_table.h"
#include "tiles/tile_codes.h"
#include "tiles/tile_props.h"

namespace {

// Textures only exist through the graphics control; without one (tools,
// tests of the logic alone) a tile has no images.
TEXTURE* make_texture(BITMAP* bitmap, const char* name)
{
  return gfx_control ? gfx_control->create_texture(bitmap, name) : nullptr;
}

void delete_texture(TEXTURE* texture)
{
  if (texture && gfx_control)
    gfx_control->delete_texture(texture);
}

}  // namespace

BRS_TILE::BRS_TILE()
    : frames(0),
      variations(0),
      weight_count(0),
      flags(0),
      speed(0),
      pulse_speed(0),
      opacity(1.0f),
      global_index(-1),
      usage(0)
{
}

BRS_TILE::~BRS_TILE() { clear(); }

// Each bitmap is read from its texture before the texture is deleted. Plain tiles pass false
// because their bitmaps live in the tile set's datafile.
void BRS_TILE::free_images(std::unique_ptr<TEXTURE*[]>& list, int32_t count, bool own_bitmaps)
{
  if (!list)
    return;
  for (int32_t i = 0; i < count; ++i) {
    TEXTURE* t = list[i];
    if (!t)
      continue;
    BITMAP* bitmap = own_bitmaps ? t->get_bitmap() : nullptr;
    delete_texture(t);
    if (bitmap)
      destroy_bitmap(bitmap);
  }
  list.reset();
}

void BRS_TILE::clear()
{
  // TILE_GENERATED is read here, before the flags are reset below, so a generated tile's own
  // bitmaps are destroyed with their textures.
  free_images(images, frames * variations, has_flag(TILE_GENERATED));
  weights.reset();
  weight_count = 0;
  mask_names.reset();
  frames = variations = 0;
  // Only TILE_IN_USE survives, so the usage kept by add_used stays matched to its flag across a
  // reload.
  flags &= TILE_IN_USE;
}

void BRS_TILE::set_gfx(DATAFILE* object)
{
  if (!object) {
    system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::set_gfx(): got NULL pointer");
    return;
  }
  // A reload first frees the old images; each invalid-data return below leaves the tile with no
  // images at all.
  clear();
  if (uint32_t(object->type) == TILE_TYPE_BMP) {
    images.reset(new (std::nothrow) TEXTURE*[1]());
    if (!images)
      fatal_error("BRS_TILE::set_gfx(): out of memory");
    frames = variations = 1;
    images[0] = make_texture(static_cast<BITMAP*>(object->dat), prop_text(object, TILE_PROP_NAME));
  } else if (uint32_t(object->type) == TILE_TYPE_FILE) {
    DATAFILE* nested = static_cast<DATAFILE*>(object->dat);
    const int32_t count = dfedit_count_objects(nested);
    // Every frame must be a bitmap: anything else would be read as one. And
    // there must be one: a tile of no frames would make each field showing it
    // ask for a frame it lacks (a log line per field and frame).
    if (count == 0) {
      system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::set_gfx(): invalid data");
      return;
    }
    for (int32_t i = 0; i < count; ++i)
      if (uint32_t(datafile_object(nested, i)->type) != TILE_TYPE_BMP) {
        system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::set_gfx(): invalid data");
        return;
      }
    images.reset(new (std::nothrow) TEXTURE*[size_t(count) + 1]());
    weights.reset(new (std::nothrow) int32_t[size_t(count) + 1]());
    if (!images || !weights)
      fatal_error("BRS_TILE::set_gfx(): out of memory");
    frames = count;
    variations = 1;
    // One weight per frame of the nested file. After generate_tileset those frames become the
    // variations, so get_pri(i) reads source frame i's weight.
    weight_count = count;
    for (int32_t i = 0; i < count; ++i) {
      DATAFILE* frame = datafile_object(nested, i);
      images[i] = make_texture(static_cast<BITMAP*>(frame->dat), prop_text(frame, TILE_PROP_NAME));
      // Negative weights would let the total of an autotile's weights reach
      // zero or below, and the random pick divide by it.
      weights[i] = std::max(0, prop_int(frame, TILE_PROP_PRI));
    }
  } else {
    system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::set_gfx(): invalid data");
    return;
  }

  flags &= TILE_IN_USE;
  // ANIM 1, 2 and 3 choose forward, backward and ping-pong playback; any other value leaves the
  // tile still.
  switch (prop_int(object, TILE_PROP_ANIM)) {
    case 1:
      flags |= TILE_ANIM_FORWARD;
      break;
    case 2:
      flags |= TILE_ANIM_BACKWARD;
      break;
    case 3:
      flags |= TILE_ANIM_PINGPONG;
      break;
    default:
      break;
  }
  speed = prop_int(object, TILE_PROP_SPED);
  pulse_speed = prop_int(object, TILE_PROP_TSPD);
  if (pulse_speed > 0)
    flags |= TILE_PULSE;
  // OPAC is a percentage of transparency: 0 gives 1.0, 25 gives 0.75.
  opacity = float((100.0 - prop_double(object, TILE_PROP_OPAC)) / 100.0);

  const char* mask = prop_text(object, TILE_PROP_MASK);
  // An animated tile keeps its frames as animation, because generating would turn them into
  // variations.
  if (*mask) {
    if (flags & (TILE_ANIM_FORWARD | TILE_ANIM_BACKWARD | TILE_ANIM_PINGPONG))
      system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::set_gfx(): ANIM and MASK may not be used together");
    else
      generate_tileset(mask);
  }
  if (prop_int(object, TILE_PROP_BLOK) == 1)
    flags |= TILE_BLOCK;
}

void BRS_TILE::generate_tileset(const char* mask_name)
{
  char path[256];
  // The mask file's name comes from a tile set: it may only name a file of
  // the mask folder.
  if (!mask_name || !is_bare_name(mask_name) || !data_path(path, sizeof path, TILEMASK_FOLDER, mask_name)) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILE: generate_tileset(): couldn't find masks (%s)",
                     mask_name ? mask_name : "");
    return;
  }
  // Raw 8-bit values, not colours: the conversion to the screen's depth is
  // off while the masks load.
  const int conversion = get_color_conversion();
  set_color_conversion(COLORCONV_NONE);
  DATAFILE* masks = load_datafile(path);
  set_color_conversion(conversion);
  if (!masks) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILE: generate_tileset(): couldn't find masks (%s)", path);
    return;
  }
  const int32_t count = dfedit_count_objects(masks);
  // The count must match exactly; any other number rejects the whole file and leaves the tile
  // plain.
  if (count != AUTOTILE_FRAMES) {
    system_log_level(LOG_LEVEL_ERROR,
                     "BRS_TILE: generate_tileset(): invalid number of masks in '%s' ( %d - should be 47 )", path,
                     count);
    unload_datafile(masks);
    return;
  }
  BITMAP* mask_bitmaps[AUTOTILE_FRAMES];
  for (int32_t m = 0; m < AUTOTILE_FRAMES; ++m) {
    DATAFILE* mask = datafile_object(masks, m);
    mask_bitmaps[m] = uint32_t(mask->type) == TILE_TYPE_BMP ? static_cast<BITMAP*>(mask->dat) : nullptr;
    // One bad mask rejects the file before any image is made, so nothing has to be undone.
    if (!mask_bitmaps[m] || bitmap_color_depth(mask_bitmaps[m]) != 8) {
      system_log_level(LOG_LEVEL_ERROR, "BRS_TILE: generate_tileset(): mask %d of '%s' is not an 8-bit bitmap", m,
                       path);
      unload_datafile(masks);
      return;
    }
  }

  // The current frames become the variations. For example, with 3 source frames, made holds 3 * 47
  // slots, and frame 5 of variation 2 lands at 2 * 47 + 5 = 99, the same layout get_image reads.
  const int32_t sources = frames;
  std::unique_ptr<TEXTURE*[]> made(new (std::nothrow) TEXTURE*[size_t(sources) * AUTOTILE_FRAMES + 1]());
  std::unique_ptr<std::string[]> names(new (std::nothrow) std::string[AUTOTILE_FRAMES]);
  if (!made || !names)
    fatal_error("BRS_TILE::generate_tileset(): out of memory");
  for (int32_t m = 0; m < AUTOTILE_FRAMES; ++m)
    names[m] = prop_text(datafile_object(masks, m), TILE_PROP_NAME);

  bool failed = false;
  bool size_told = false;
  for (int32_t v = 0; v < sources; ++v) {
    BITMAP* source = images[v] ? images[v]->get_bitmap() : nullptr;
    for (int32_t m = 0; m < AUTOTILE_FRAMES; ++m) {
      // Masks of another size make empty images, said once, not per image.
      BITMAP* masked = nullptr;
      // Only a mask of the source's exact size is applied; otherwise the slot gets a texture made
      // from a null bitmap.
      if (source && source->w == mask_bitmaps[m]->w && source->h == mask_bitmaps[m]->h)
        masked = mask_tile(source, mask_bitmaps[m]);
      else if (source && !size_told) {
        system_log_level(LOG_LEVEL_ERROR, "BRS_TILE: generate_tileset(): the masks of '%s' don't fit a %dx%d tile",
                         path, source->w, source->h);
        size_told = true;
      }
      TEXTURE* t = make_texture(masked, names[m].c_str());
      // A missing texture, from no gfx_control or a failed creation, fails the whole generation;
      // an unused masked bitmap is destroyed at once.
      if (!t) {
        failed = true;
        if (masked)
          destroy_bitmap(masked);
        continue;
      }
      made[size_t(v) * AUTOTILE_FRAMES + size_t(m)] = t;
    }
  }
  unload_datafile(masks);

  // On failure every made image and its bitmap is freed and the tile keeps its plain frames.
  if (failed) {
    free_images(made, sources * AUTOTILE_FRAMES, true);
    return;
  }
  // The plain textures go without their bitmaps, which the set's datafile owns; from here
  // TILE_GENERATED makes the tile own the new ones.
  free_images(images, frames * variations, false);
  images = std::move(made);
  mask_names = std::move(names);
  frames = AUTOTILE_FRAMES;
  variations = sources;
  flags |= TILE_GENERATED;
}

TEXTURE* BRS_TILE::get_image(int32_t frame) const { return get_image(frame, 0); }

TEXTURE* BRS_TILE::get_image(int32_t frame, int32_t variation) const
{
  if (frame < 0 || variation < 0 || !images)
    return nullptr;
  // Variation is checked before frame, and each overflow logs its own line.
  if (variation >= variations) {
    system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::get_image(): tried to access invalid variation: %d", variation);
    return nullptr;
  }
  if (frame >= frames) {
    system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::get_image(): tried to access invalid frame: %d", frame);
    return nullptr;
  }
  return images[size_t(variation) * size_t(frames) + size_t(frame)];
}

void BRS_TILE::draw(int32_t x, int32_t y, float alpha, int32_t frame, int32_t variation) const
{
  TEXTURE* image = get_image(frame, variation);
  if (!image)
    return;
  if (gfx_control)
    gfx_control->set_color(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f));
  image->draw(x, y);
}

void BRS_TILE::add_used(int32_t delta)
{
  usage += delta;
  // A negative total is only logged: the count stays negative and TILE_IN_USE keeps its previous
  // state.
  if (usage < 0) {
    system_log_level(LOG_LEVEL_WARNING, "BRS_TILE::add_used(): negative tileusage amount");
    return;
  }
  if (usage == 0)
    flags &= ~TILE_IN_USE;
  else
    flags |= TILE_IN_USE;
}

bool BRS_TILE::recreate_textures()
{
  bool ok = true;
  // Each texture is destroyed and created again. The result turns false only under GL, for a
  // texture that has a bitmap but got no GL id.
  for (int32_t i = 0; images && i < frames * variations; ++i) {
    TEXTURE* t = images[i];
    if (!t)
      continue;
    t->destroy();
    t->create();
    ok = ok && (!gfx_uses_gl() || !t->get_bitmap() || t->get_gl_id() != 0);
  }
  return ok;
}

int32_t BRS_TILE::get_pri(int32_t i) const
{
  // A plain "FILE" tile has one variation, so only weight 0 can be read until generate_tileset
  // raises the variation count.
  return weights && i >= 0 && i < variations && i < weight_count ? weights[i] : 0;
}
