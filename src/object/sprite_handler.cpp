/*
 * Loads sprite datafiles on demand and caches them by name for the handler's life. get returns a
 * cached resource or loads gfx/sprites/<name>, collects its bitmaps, makes one texture per bitmap
 * when graphics are up and sets a default collision shape from frame 0; free_resource releases
 * textures, then the datafile owning the bitmaps.
 */
#include "object/sprite_handler.h"

#include <allegro.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"

SPRITE_HANDLER* sprite_handler = nullptr;

TEXTURE* SPRITE_RESOURCE::frame(int32_t index) const
{
  return index >= 0 && index < int32_t(frames.size()) ? frames[size_t(index)] : nullptr;
}

int32_t SPRITE_RESOURCE::frame_width(int32_t index) const
{
  // Sizes come from the bitmaps, so they work without a graphics controller.
  return index >= 0 && index < int32_t(bitmaps.size()) ? bitmaps[size_t(index)]->w : 0;
}

int32_t SPRITE_RESOURCE::frame_height(int32_t index) const
{
  return index >= 0 && index < int32_t(bitmaps.size()) ? bitmaps[size_t(index)]->h : 0;
}

namespace {

bool is_file(const char* path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void free_resource(SPRITE_RESOURCE* res)
{
  if (gfx_control)
    for (TEXTURE* t : res->frames)
      gfx_control->delete_texture(t);
  if (res->datafile)
    unload_datafile(res->datafile);
  delete res;
}

}  // namespace

SPRITE_HANDLER::~SPRITE_HANDLER()
{
  // Every pointer get handed out dies here.
  for (LIST_NODE<SPRITE_RESOURCE>* n = resources.first(); n; n = n->next)
    free_resource(n->get_data());
  resources.clear();
}

SPRITE_RESOURCE* SPRITE_HANDLER::get(const std::string& name)
{
  for (LIST_NODE<SPRITE_RESOURCE>* n = resources.first(); n; n = n->next)
    if (n->get_data()->name == name)
      return n->get_data();

  char path[256];
  // Loaded only for a name passing is_bare_name, a resolvable path and an existing regular file; a
  // failure is not cached, so each request tries the disk and logs again.
  DATAFILE* dat = is_bare_name(name.c_str()) && data_path(path, sizeof path, "gfx/sprites", name.c_str()) &&
                          is_file(path)
                      ? load_datafile(path)
                      : nullptr;
  if (!dat) {
    system_log_level(LOG_LEVEL_WARNING, "SPRITE_HANDLER: requested resource '%s' not found", name.c_str());
    return nullptr;
  }

  std::unique_ptr<SPRITE_RESOURCE> res(new (std::nothrow) SPRITE_RESOURCE);
  if (!res) {
    unload_datafile(dat);
    system_log_level(LOG_LEVEL_ERROR, "SPRITE_HANDLER: unable to allocate memory for resource");
    return nullptr;
  }
  res->datafile = dat;
  res->name = name;
  for (DATAFILE* obj = dat; obj->type != DAT_END; ++obj)
    if (obj->type == DAT_BITMAP && obj->dat)
      res->bitmaps.push_back(static_cast<BITMAP*>(obj->dat));
  if (res->bitmaps.empty()) {
    // Every class indexes frame 0 for its size and outline.
    system_log_level(LOG_LEVEL_WARNING, "SPRITE_HANDLER: resource '%s' holds no bitmaps", name.c_str());
    free_resource(res.release());
    return nullptr;
  }

  res->frame_count = int32_t(res->bitmaps.size());
  // Same filter as the bitmap loop, so frames[i] belongs to bitmaps[i]; without a graphics
  // controller each frame is null.
  for (DATAFILE* obj = dat; obj->type != DAT_END; ++obj)
    if (obj->type == DAT_BITMAP && obj->dat)
      res->frames.push_back(gfx_control ? gfx_control->create_texture(static_cast<BITMAP*>(obj->dat),
                                                                      get_datafile_property(obj, DAT_NAME))
                                        : nullptr);

  // Four corners around frame 0 from the origin and one circle at its centre with half the larger
  // side as radius: 32x20 gives (16, 10, 16).
  const int32_t w = res->bitmaps[0]->w, h = res->bitmaps[0]->h;
  const int32_t corners[8] = {0, 0, w, 0, w, h, 0, h};
  std::copy(corners, corners + 8, res->points);
  res->point_count = 4;
  res->circles[0] = BRS_CIRCLE{w / 2, h / 2, std::max(w, h) / 2};
  res->circle_count = 1;

  SPRITE_RESOURCE* kept = res.get();
  // The unique_ptr owns the resource until the append succeeds; only then is it released to the
  // list.
  if (!resources.append(kept)) {
    system_log_level(LOG_LEVEL_ERROR, "SPRITE_HANDLER: unable to allocate memory for resource");
    free_resource(res.release());
    return nullptr;
  }
  res.release();
  system_log_level(LOG_LEVEL_INFO, "SPRITE_HANDLER: '%s' loaded - %d frames / %d points / %d circles", name.c_str(),
                   kept->frame_count, kept->point_count, kept->circle_count);
  return kept;
}
