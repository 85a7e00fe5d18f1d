#pragma once
#include <cstdint>
#include <memory>

#include "base/list.h"

struct BITMAP;

// The GL texture name bound last (0 = none). Every bind goes through
// TEXTURE::bind or resets this, so repeated draws of one texture bind once.
extern uint32_t bind_cache;

// The texture side for a bitmap side: 1 for 0, 2 for 1, then the next power of
// two, never above 256 (larger sides are shrunk).
int32_t pow2_texture_size(int32_t n);

// The RGBA bytes a bitmap uploads as: tw by th texels (power-of-two sides, at
// most 256), rows top to bottom. Kept apart from the upload so it can be
// checked without a GL context. rgba is null when there is no bitmap or the
// memory could not be had. The name is only for the log.
struct TEXELS {
  int32_t w = 0;
  int32_t h = 0;
  std::unique_ptr<uint8_t[]> rgba;
};
TEXELS texture_texels(BITMAP* bitmap, const char* name = nullptr);

// The four corners of a textured quad in the order they are sent: top-right,
// top-left, bottom-right, bottom-left (one triangle strip). The angle is rounded
// to whole degrees; a positive angle turns clockwise on screen.
struct QUAD_CORNERS {
  float x[4];
  float y[4];
};
QUAD_CORNERS quad_corners(int32_t x, int32_t y, int32_t w, int32_t h, float angle);

// One bitmap as one GL texture. Created and deleted only through GFX_CONTROL,
// which lists it so a mode change can upload it again from the bitmap; the
// bitmap is not owned and must outlive the texture.
class TEXTURE {
 public:
  TEXTURE();
  TEXTURE(BITMAP* bitmap, const char* name);
  virtual ~TEXTURE();
  TEXTURE(const TEXTURE&) = delete;
  TEXTURE& operator=(const TEXTURE&) = delete;

  // Uploads (again) from the source; does nothing for the dedicated server.
  virtual void create();
  // Frees the GL texture, keeps the object.
  virtual void destroy();

  void bind();
  void draw_quad(int32_t x, int32_t y, int32_t w, int32_t h, float angle);
  void draw(int32_t x, int32_t y);
  void draw_scaled(int32_t x, int32_t y, int32_t w, int32_t h);
  void draw_rotated(int32_t x, int32_t y, float angle);
  void draw_rotated_scaled(int32_t x, int32_t y, float angle, float factor);

  BITMAP* get_bitmap() const { return bitmap; }
  uint32_t get_gl_id() const { return gl_id; }
  int32_t get_width() const;
  int32_t get_height() const;
  const char* get_name() const { return name; }

  // The texture's node in GFX_CONTROL's texture list, so deletion needs no search.
  LIST_NODE<TEXTURE>* get_list_node() const { return list_node; }
  void set_list_node(LIST_NODE<TEXTURE>* node) { list_node = node; }

 protected:
  BITMAP* bitmap;
  uint32_t gl_id;
  LIST_NODE<TEXTURE>* list_node;
  const char* name;
};
