#include "base/texture.h"

#include <allegro.h>
#include <alleggl.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/trig.h"

uint32_t bind_cache = 0;

int32_t pow2_texture_size(int32_t n)
{
  int64_t a = std::llabs(int64_t(n));
  if (a == 0)
    return 1;
  if (a == 1)
    return 2;
  int32_t size = 4;
  while (size < 256 && size < a)
    size *= 2;
  return size;
}

namespace {

// The source stretched to the texture's power-of-two size, at the source's
// own depth. Bitmaps that are not 32-bit have no alpha: their mask pixels
// must come through as mask pixels, so the padding is the mask colour of that
// depth and the stretch leaves mask pixels out.
BITMAP* stretch_to(BITMAP* src, int tw, int th, const char* name)
{
  const int depth = bitmap_color_depth(src);
  if (depth == 32) {
    BITMAP* stretched = create_bitmap_ex(32, tw, th);
    if (stretched)
      stretch_blit(src, stretched, 0, 0, src->w, src->h, 0, 0, tw, th);
    return stretched;
  }
  BITMAP* copy = create_bitmap_ex(depth, src->w, src->h);
  if (!copy)
    return nullptr;
  blit(src, copy, 0, 0, 0, 0, src->w, src->h);
  BITMAP* stretched = create_bitmap_ex(depth, tw, th);
  if (stretched) {
    clear_to_color(stretched, bitmap_mask_color(stretched));
    system_log("preparing tex: %s [ %p %p %d %d ]", name ? name : "",
               static_cast<void*>(copy), static_cast<void*>(stretched), tw, th);
    stretch_sprite(stretched, copy, 0, 0, tw, th);
  }
  destroy_bitmap(copy);
  return stretched;
}

}  // namespace

TEXELS texture_texels(BITMAP* bitmap, const char* name)
{
  TEXELS texels;
  if (!bitmap)
    return texels;
  const int tw = pow2_texture_size(bitmap->w);
  const int th = pow2_texture_size(bitmap->h);
  BITMAP* stretched = stretch_to(bitmap, tw, th, name);
  if (!stretched) {
    system_log("TEXTURE::create: unable to alloc temp memory");
    return texels;
  }
  texels.rgba.reset(new (std::nothrow) uint8_t[size_t(tw) * size_t(th) * 4]);
  if (!texels.rgba) {
    system_log("TEXTURE::create: unable to alloc temp memory");
    destroy_bitmap(stretched);
    return texels;
  }
  texels.w = tw;
  texels.h = th;
  // Colours are read at the bitmap's own depth: the global depth is the
  // screen's and would misread 8, 15 and 16-bit pixels.
  const int depth = bitmap_color_depth(stretched);
  const int mask = bitmap_mask_color(stretched);
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      int c = getpixel(stretched, x, y);
      uint8_t* t = &texels.rgba[(size_t(x) + size_t(y) * tw) * 4];
      if (depth == 32) {
        t[0] = uint8_t(getr_depth(32, c));
        t[1] = uint8_t(getg_depth(32, c));
        t[2] = uint8_t(getb_depth(32, c));
        t[3] = uint8_t(geta_depth(32, c));
      } else if (c == mask) {
        t[0] = t[1] = t[2] = t[3] = 0;
      } else {
        t[0] = uint8_t(getr_depth(depth, c));
        t[1] = uint8_t(getg_depth(depth, c));
        t[2] = uint8_t(getb_depth(depth, c));
        t[3] = 255;
      }
    }
  }
  destroy_bitmap(stretched);
  return texels;
}

QUAD_CORNERS quad_corners(int32_t x, int32_t y, int32_t w, int32_t h, float angle)
{
  // Beyond the range of int the conversion below is undefined; there the
  // angle is brought into one turn first (such angles only come from broken
  // state, and whole turns don't change the picture).
  if (!std::isfinite(angle))
    angle = 0;
  else if (std::fabs(angle) >= 1e9f)
    angle = std::fmod(angle, 360.0f);
  const int a = int(angle + 0.5f);
  float tlx = float(x), tly = float(y);
  float blx = float(x), bly = float(y + h);
  float brx = float(x + w), bry = float(y + h);
  float trx = float(x + w), try_ = float(y);
  if (a != 0) {
    const float s = sin_deg(a);
    const float c = cos_deg(a);
    const float cx = float(x + w / 2);
    const float cy = float(y + h / 2);
    const float px = tlx - cx, py = tly - cy;
    const float qx = blx - cx, qy = bly - cy;
    const float px2 = px * c - py * s, py2 = px * s + py * c;
    const float qx2 = qx * c - qy * s, qy2 = qx * s + qy * c;
    tlx = cx + px2;
    tly = cy + py2;
    blx = cx + qx2;
    bly = cy + qy2;
    brx = cx - px2;
    bry = cy - py2;
    trx = cx - qx2;
    try_ = cy - qy2;
  }
  return QUAD_CORNERS{{trx, tlx, brx, blx}, {try_, tly, bry, bly}};
}

TEXTURE::TEXTURE() : bitmap(nullptr), gl_id(0), list_node(nullptr), name(nullptr) {}

TEXTURE::TEXTURE(BITMAP* bitmap_, const char* name_)
    : bitmap(bitmap_), gl_id(0), list_node(nullptr), name(name_)
{
}

TEXTURE::~TEXTURE() { TEXTURE::destroy(); }

void TEXTURE::create()
{
  if (!gfx_uses_gl())
    return;
  destroy();
  if (!bitmap)
    return;
  TEXELS texels = texture_texels(bitmap, name);
  if (!texels.rgba)
    return;
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) {
    system_log("TEXTURE::create(): unable to create OpenGL texture");
    return;
  }
  gl_id = id;
  glBindTexture(GL_TEXTURE_2D, id);
  bind_cache = id;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, texels.w, texels.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.rgba.get());
  const GLint filter = gfx_filter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void TEXTURE::destroy()
{
  if (gl_id != 0) {
    GLuint id = gl_id;
    glDeleteTextures(1, &id);
    // GL unbinds a deleted texture; a cache still naming it would skip the
    // bind of a new texture that reuses the name.
    if (bind_cache == gl_id)
      bind_cache = 0;
    gl_id = 0;
  }
}

void TEXTURE::bind()
{
  if (gl_id != 0 && gl_id != bind_cache) {
    glBindTexture(GL_TEXTURE_2D, gl_id);
    bind_cache = gl_id;
  }
}

void TEXTURE::draw_quad(int32_t x, int32_t y, int32_t w, int32_t h, float angle)
{
  if (bitmap && gfx_recorder()) {
    GFX_RECORD r;
    r.op = GFX_OP_QUAD;
    r.name = name ? name : "";
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.angle = angle;
    gfx_record(r);
    return;
  }
  // Without a GL name of its own the quad would show whatever texture was
  // bound last (or a plain rectangle): a texture that failed draws nothing.
  if (!bitmap || gl_id == 0)
    return;
  if (!gfx_trans) {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor4f(colour[0], colour[1], colour[2], 1.0f);
  }
  QUAD_CORNERS q = quad_corners(x, y, w, h, angle);
  bind();
  static const float u[4] = {1, 0, 1, 0};
  static const float v[4] = {0, 0, 1, 1};
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(u[i], v[i]);
    glVertex2f(q.x[i], q.y[i]);
  }
  glEnd();
}

void TEXTURE::draw(int32_t x, int32_t y) { draw_quad(x, y, get_width(), get_height(), 0); }

void TEXTURE::draw_scaled(int32_t x, int32_t y, int32_t w, int32_t h) { draw_quad(x, y, w, h, 0); }

void TEXTURE::draw_rotated(int32_t x, int32_t y, float angle)
{
  draw_quad(x, y, get_width(), get_height(), angle);
}

void TEXTURE::draw_rotated_scaled(int32_t x, int32_t y, float angle, float factor)
{
  draw_quad(x, y, int32_t(get_width() * factor), int32_t(get_height() * factor), angle);
}

int32_t TEXTURE::get_width() const { return bitmap ? bitmap->w : 0; }

int32_t TEXTURE::get_height() const { return bitmap ? bitmap->h : 0; }
