/*
 * Draws a particle system and a server ship into a real GL context, reads the pixels back and
 * checks that light falls where each one was drawn and nowhere else.
 */
#include <allegro.h>

#include <memory>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "object/particle_system.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object_fixture.h"
#include "support/gfx_fixture.h"

namespace {

// The behaviours' drawing on a real GL context: each must leave pixels.
using BehGl = GFX_GL_TEST;

// Returns a 32-bit bitmap filled with one colour. The caller destroys it, here only after deleting
// the texture made from it.
BITMAP* solid(int w, int h, int colour)
{
  BITMAP* b = create_bitmap_ex(32, w, h);
  clear_to_color(b, colour);
  return b;
}

TEST_F(BehGl, AParticleSystemDrawsAdditiveQuads)
{
  BITMAP* dot = solid(16, 16, makeacol32(255, 255, 255, 255));
  TEXTURE* t = gfx_control->create_texture(dot, "DOT");
  PARTICLE_SYSTEM ps;
  ps.init(4);
  ps.set_texture(t);
  ps.set_color(1.0f, 0.6f, 0.0f);
  ps.set_position(0, 0);
  ps.spawn(0, 0, 0, 0);
  ps.draw(200, 150, 5, 5);
  // One particle at position 0,0, drawn with origin 200,150 and half-sizes 5,5, covers the 10 x 10
  // square from 195,145. So a 20 x 20 read around it finds exactly 100 lit pixels.
  EXPECT_EQ(lit_pixels(read_rgb(190, 140, 20, 20)), 100);
  const uint32_t centre = pixel(200, 150);
  EXPECT_GT(centre >> 16, 0xF0u);          // red
  EXPECT_EQ(centre & 0xFF, 0u);            // no blue
  EXPECT_EQ(lit_pixels(read_rgb(0, 0, 100, 100)), 0);
  gfx_control->delete_texture(t);
  destroy_bitmap(dot);
}

using BehGlObjects = OBJECT_SYSTEM_GL_TEST;

TEST_F(BehGlObjects, AShipDrawsItsBankFrameOnScreen)
{
  GAME_OBJECT* ship = server_ship(200, 150, 30);
  server->draw(0, 0, 800, 600, 0, 0, 0, false);
  const int w = ship->get_scaled_width(), h = ship->get_scaled_height();
  // The fighter covers a good part of its box; nothing shows outside it.
  EXPECT_GT(lit_pixels(read_rgb(200, 150, w, h)), w * h / 5);
  EXPECT_EQ(lit_pixels(read_rgb(400, 300, 100, 100)), 0);
}

}  // namespace
