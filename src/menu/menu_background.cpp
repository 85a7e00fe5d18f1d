/*
 * Draws the menu's backdrop each frame. It draws the star-field slice first, then either a
 * recorded scene or the GL perspective scene: a disk and two spheres turned by menu_state.phase.
 * After that come the title and the outlines of widgets still fading in. The scene pushes and pops
 * both matrices, so the 2D drawing after it keeps its own projection. The tracing lines are drawn
 * while the outer sphere's model-view matrix is still in force, which is why draw_scene calls them
 * right after that sphere.
 */
#include "menu/menu_background.h"

#include <allegro.h>
#include <alleggl.h>
#include <GL/glu.h>

#include <cmath>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/texture_sliced.h"
#include "gui/zgui.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

void vertex_colour(const MENU_COLOR& c) { glColor3f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// From both poles of the outer sphere to the screen point being traced, in
// the sphere's own turning frame (the model-view matrix in force).
void draw_tracing_lines(const FADE_WIDGET& record)
{
  const ZEPHGUI* w = record.widget;
  const MENU_POINT p = menu_traced_point(w->get_x(), w->get_y(), w->get_w(), w->get_h(), record.traced);
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble qx, qy, qz;
  // GL counts window y upward, so the menu's y is flipped; depth 0 puts the end point on the near
  // plane. When unprojecting fails, no line is drawn.
  if (gluUnProject(p.x, screen_height - p.y, 0, model, projection, viewport, &qx, &qy, &qz) != GL_TRUE)
    return;
  gfx_control->unbind_texture();
  glBegin(GL_LINES);
  vertex_colour(menu_state.line_start);
  // (0, 0, 8) and (0, 0, -8) are the poles of the radius-8 outer sphere, in that sphere's frame.
  glVertex3d(0, 0, 8);
  vertex_colour(menu_state.line_end);
  glVertex3d(qx, qy, qz);
  vertex_colour(menu_state.line_start);
  glVertex3d(0, 0, -8);
  vertex_colour(menu_state.line_end);
  glVertex3d(qx, qy, qz);
  glEnd();
  // The lines were drawn untextured, so the outer sphere's texture is bound again.
  menu_state.sphere_out->bind();
}

void draw_scene()
{
  // Only depth is cleared, so the star field already drawn stays behind the scene.
  glClear(GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45, double(screen_width) / double(screen_height), 0.1, 100);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  menu_state.gback->bind();
  glLoadIdentity();
  glTranslatef(0, -13, -55);
  glRotatef(menu_state.phase, 0, 3, 1);
  glRotatef(75, -1, 0, 0);
  gluDisk(menu_state.quadric, 0, 10, 20, 20);

  // The phase is in degrees: at phase 90, c is 0 and s is 1, so the inner sphere turns 100 degrees
  // about x only.
  const double p = menu_state.phase * PI / 180;
  const float c = float(std::cos(p)), s = float(std::sin(p));
  menu_state.sphere_in->bind();
  glLoadIdentity();
  glTranslatef(0, -4, -55);
  gfx_control->set_color(1, 1, 1, menu_state.opacity_in);
  glRotatef(100 * c, 0, 1, 0);
  glRotatef(100 * s, 1, 0, 0);
  glRotatef(100 * c, 0, 0, 1);
  gluSphere(menu_state.quadric, 6, 10, 10);

  menu_state.sphere_out->bind();
  glLoadIdentity();
  glTranslatef(0, -4, -55);
  glRotatef(-180 * s, 0, 1, 0);
  glRotatef(-180 * c, 1, 0, 0);
  glRotatef(-180 * s, 0, 0, 1);
  gfx_control->set_color(1, 1, 1, menu_state.opacity_out);
  gluSphere(menu_state.quadric, 8, 30, 30);

  if (menu_state.current)
    draw_tracing_lines(*menu_state.current);

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void record_scene()
{
  GFX_RECORD r;
  r.op = GFX_OP_SCENE;
  r.name = "menu";
  gfx_record(r);
}

}  // namespace

void MENU_draw_background()
{
  // Nothing is drawn before menu_load_gfx has filled menu_state or without a gfx control.
  if (!gfx_control || !menu_state.space)
    return;
  menu_state.space->draw(0, 0);
  if (gfx_recorder())
    record_scene();
  else
    draw_scene();

  gfx_control->set_color(1, 1, 1, 1);
  menu_state.title->draw(screen_width / 2 - menu_state.title->get_width() / 2, 15);

  const MENU_COLOR& end = menu_state.line_end;
  // The outlines take the tracing lines' end colour at half opacity.
  gfx_control->set_color(end.r / 255.0f, end.g / 255.0f, end.b / 255.0f, 0.5f);
  for (LIST_NODE<FADE_WIDGET>* n = menu_state.fade_list->first(); n; n = n->next) {
    const FADE_WIDGET* record = n->get_data();
    const ZEPHGUI* w = record->widget;
    // Labels never get an outline, and neither does a widget at full alpha.
    if (w->get_alpha() >= 1.0f || w->get_type() == ZEPHGUI_TYPE_TEXT)
      continue;
    MENU_LINE lines[4];
    const int32_t count = menu_partial_outline(w->get_x(), w->get_y(), w->get_w(), w->get_h(), record->traced, lines);
    for (int32_t i = 0; i < count; ++i)
      gfx_control->line(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
  }
}
