#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/list.h"
#include "tiles/collider.h"

struct BITMAP;
struct DATAFILE;
class TEXTURE;

// One sprite file: its frames (every "BMP " object, in object order) and a
// collision outline taken from frame 0. Shared by every class that asks for
// the same file; owned by the sprite handler.
struct SPRITE_RESOURCE {
  // One texture per frame. An entry is null where the texture couldn't be
  // made; such a frame draws nothing but keeps its size.
  std::vector<TEXTURE*> frames;
  // The frame bitmaps inside the datafile: sizes are known even when no
  // texture is uploaded (the dedicated server).
  std::vector<BITMAP*> bitmaps;
  int32_t frame_count = 0;
  // Corner points x0, y0 .. x3, y3 of frame 0, clockwise from the top left.
  int32_t points[8] = {};
  int32_t point_count = 0;
  // Frame 0's bounding circle.
  BRS_CIRCLE circles[1] = {};
  int32_t circle_count = 0;
  std::string name;
  DATAFILE* datafile = nullptr;

  // Null outside 0 .. frame_count - 1 (and for a frame without a texture).
  TEXTURE* frame(int32_t index) const;
  // 0 outside the frames.
  int32_t frame_width(int32_t index) const;
  int32_t frame_height(int32_t index) const;
};

// Loads sprite files from "<data dir>/gfx/sprites" once each and shares them.
// Resources live until the handler goes; the classes keep pointers to them.
class SPRITE_HANDLER {
 public:
  SPRITE_HANDLER() = default;
  // Deletes every frame texture (through the graphics control while it
  // exists), unloads every datafile.
  ~SPRITE_HANDLER();
  SPRITE_HANDLER(const SPRITE_HANDLER&) = delete;
  SPRITE_HANDLER& operator=(const SPRITE_HANDLER&) = delete;

  // The resource of that file name, loaded on the first request. Null, with
  // a warning, when the name is not a bare file name, the file can't be
  // loaded or it holds no bitmap; nothing is cached then, so a later request
  // tries again.
  SPRITE_RESOURCE* get(const std::string& name);
  int32_t get_count() const { return resources.get_count(); }

 private:
  LIST<SPRITE_RESOURCE> resources;
};

// Made by SCRIPT::init before the class registry, deleted by SCRIPT::shutdown
// after it; null outside.
extern SPRITE_HANDLER* sprite_handler;
