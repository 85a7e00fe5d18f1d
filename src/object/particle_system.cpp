/*
 * Runs a fixed pool of particles: init allocates it, the owner revives slots with spawn, update
 * moves and ages the live ones, and draw renders them into the graphics recorder or through
 * immediate-mode GL.
 */
#include "object/particle_system.h"

#include <GL/gl.h>

#include <cstdlib>
#include <new>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/texture.h"

void PARTICLE_SYSTEM::init(int32_t n)
{
  // Freed and zeroed first, so a non-positive n leaves an empty system every loop skips.
  particles.reset();
  count = 0;
  if (n <= 0)
    return;
  // Value-initialised: every particle starts dead, so an update before the
  // owner spawns them reads nothing undefined.
  particles.reset(new (std::nothrow) PARTICLE[size_t(n)]());
  if (!particles)
    fatal_error("! ERROR: PARTICLE_SYSTEM::init(): out of memory");
  count = n;
}

void PARTICLE_SYSTEM::spawn(int32_t index, float vx, float vy, float extra_decay)
{
  if (index < 0 || index >= count)
    return;
  PARTICLE& p = particles[size_t(index)];
  p.alive = 1;
  p.life = 1.0f;
  p.decay = float(std::rand() % 100) / 1000.0f + 0.003f + extra_decay;
  p.x = float(emitter_x);
  p.y = float(emitter_y);
  p.vx = vx;
  p.vy = vy;
}

void PARTICLE_SYSTEM::update()
{
  active = 0;
  // With divisor 2, vx 500 moves 500 / 2000 = 0.25 per update.
  const float scale = divisor * 1000.0f;
  for (int32_t i = 0; i < count; ++i) {
    PARTICLE& p = particles[size_t(i)];
    if (!p.alive)
      continue;
    p.x += p.vx / scale;
    p.y += p.vy / scale;
    p.life -= p.decay;
    // Set before the death check, so a particle dying in this update still counts.
    active = 1;
    if (p.life < 0.0f)
      p.alive = 0;
  }
}

void PARTICLE_SYSTEM::draw(int32_t x, int32_t y, int32_t hw, int32_t hh) const
{
  if (!gfx_control)
    return;
  // Recorded quads carry the top-left corner and full size, with positions truncated to whole
  // units.
  if (gfx_recorder()) {
    // One quad per particle, named after the texture, in its colour.
    for (int32_t i = 0; i < count; ++i) {
      const PARTICLE& p = particles[size_t(i)];
      if (!p.alive)
        continue;
      gfx_control->set_color(r, g, b, p.life);
      GFX_RECORD rec;
      rec.op = GFX_OP_QUAD;
      rec.name = texture && texture->get_name() ? texture->get_name() : "";
      rec.x = x + int32_t(p.x) - hw;
      rec.y = y + int32_t(p.y) - hh;
      rec.w = 2 * hw;
      rec.h = 2 * hh;
      gfx_record(rec);
    }
    gfx_control->set_color(1, 1, 1, 1);
    return;
  }

  // Afterwards depth test is enabled and blending set to standard alpha blending.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  // A texture that never reached GL would leave the last bound one showing.
  if (texture && texture->get_gl_id() != 0)
    texture->bind();
  else
    gfx_control->unbind_texture();
  for (int32_t i = 0; i < count; ++i) {
    const PARTICLE& p = particles[size_t(i)];
    if (!p.alive)
      continue;
    const float cx = float(x) + p.x, cy = float(y) + p.y;
    glColor4f(r, g, b, p.life);
    // Right-top, left-top, right-bottom, left-bottom: two triangles covering the quad.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(1, 0);
    glVertex2f(cx + float(hw), cy - float(hh));
    glTexCoord2f(0, 0);
    glVertex2f(cx - float(hw), cy - float(hh));
    glTexCoord2f(1, 1);
    glVertex2f(cx + float(hw), cy + float(hh));
    glTexCoord2f(0, 1);
    glVertex2f(cx - float(hw), cy + float(hh));
    glEnd();
  }
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Both paths end in opaque white so later drawing is not tinted.
  gfx_control->set_color(1, 1, 1, 1);
}
