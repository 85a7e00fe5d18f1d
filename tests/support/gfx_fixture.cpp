/*
 * Fixtures and helpers for graphics tests. GFX_HEADLESS_TEST starts Allegro, sets colour
 * conversion and trig tables, and creates the global SYSTEM_CONTROL and CONSOLE.
 * GFX_QUICK_START_TEST builds on it with quick_start set and adds event and graphics controls.
 * GFX_GL_TEST opens a window under software GL and sizes it, so pixels can be read back and
 * compared. Each TearDown drops the globals it set up and ends with allegro_exit. The free helpers
 * build a solid monospace font, read GL pixels top-down, turn draw records into text, and count
 * lit pixels.
 */
#include "support/gfx_fixture.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <alleggl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/trig.h"
#include "platform/allegro_start.h"
#include "support/system_controls_fixture.h"

void GFX_HEADLESS_TEST::SetUp()
{
  ASSERT_EQ(platform_start_allegro(true), 0);
  // Allegro's conversion flags expand 256-colour and hi-colour images to true colour and reduce
  // true colour to hi-colour.
  platform_headless_colour_setup(COLORCONV_EXPAND_256 | COLORCONV_EXPAND_HI_TO_TRUE |
                                 COLORCONV_REDUCE_TRUE_TO_HI);
  init_trig_tables();
  system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
  console = new CONSOLE;
  ASSERT_TRUE(console->init(800, 200));
}

void GFX_HEADLESS_TEST::TearDown()
{
  delete console;
  console = nullptr;
  delete system_control;
  system_control = nullptr;
  // logging_enabled is cleared so the next test does not inherit it.
  logging_enabled = 0;
  allegro_exit();
}

std::vector<std::string> GFX_HEADLESS_TEST::console_lines() const
{
  std::vector<std::string> lines;
  // With no console the list is empty.
  if (console)
    for (int i = 0; i < console->get_line_count(); ++i)
      lines.push_back(console->get_line(i));
  return lines;
}

bool GFX_HEADLESS_TEST::console_has(const std::string& line) const
{
  for (const std::string& l : console_lines())
    if (l == line)
      return true;
  return false;
}

void GFX_QUICK_START_TEST::SetUp()
{
  // The base SetUp runs first, so its globals exist before the graphics control is initialised.
  GFX_HEADLESS_TEST::SetUp();
  quick_start = 1;
  event_control = new EVENT_CONTROL;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
}

void GFX_QUICK_START_TEST::TearDown()
{
  delete_test_controls();
  quick_start = 0;
  GFX_HEADLESS_TEST::TearDown();
}

FONT* make_mono_font(int first, const std::vector<int>& widths, int height)
{
  const int count = int(widths.size());
  FONT_GLYPH** glyphs = static_cast<FONT_GLYPH**>(std::calloc(size_t(count), sizeof(FONT_GLYPH*)));
  for (int i = 0; i < count; ++i) {
    // Each row takes one bit per pixel rounded up to whole bytes, so a width of 10 gives 2 bytes.
    const int stride = (widths[i] + 7) / 8;
    // The glyph's bitmap is allocated directly after its header, where dat points.
    FONT_GLYPH* g = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + size_t(stride) * height));
    g->w = short(widths[i]);
    g->h = short(height);
    // 0xFF sets every bit, so each glyph is a solid box of its width and the font's height.
    std::memset(g->dat, 0xFF, size_t(stride) * height);
    glyphs[i] = g;
  }
  FONT_MONO_DATA* data = static_cast<FONT_MONO_DATA*>(std::calloc(1, sizeof(FONT_MONO_DATA)));
  data->begin = first;
  data->end = first + count;  // exclusive inside the font
  data->glyphs = glyphs;
  FONT* f = static_cast<FONT*>(std::calloc(1, sizeof(FONT)));
  f->data = data;
  f->height = height;
  // Allegro's mono vtable lets the usual text calls draw and measure this font.
  f->vtable = font_vtable_mono;
  return f;
}

void GFX_GL_TEST::SetUp()
{
  // Software GL draws the same on any machine, so pixels can be compared.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ASSERT_EQ(platform_start_allegro(false), 0);
  init_trig_tables();
  install_gl_settings();
  system_control = new SYSTEM_CONTROL;
  event_control = new EVENT_CONTROL;
  gfx_control = new GFX_CONTROL;
  gfx_control->init();
  console = new CONSOLE;
  ASSERT_TRUE(console->init(800, 200));
  gfx_control->set_resolution(window_width(), window_height(), false);
  // This checks that set_resolution really took the window's width.
  ASSERT_EQ(screen_width, window_width());
}

void GFX_GL_TEST::TearDown()
{
  delete_test_controls();
  // These globals go back to fixed values so one test's settings do not carry into the next.
  d_fullscreen = current_fullscreen = 0;
  d_showfps = 1;
  screenshot_pending = 0;
  allegro_exit();
}

uint32_t GFX_GL_TEST::pixel(int x, int y) const
{
  std::vector<uint8_t> p = read_rgb(x, y, 1, 1);
  // The colour is packed as 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000.
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

std::vector<uint8_t> GFX_GL_TEST::read_rgb(int x, int y, int w, int h) const { return gl_read_rgb(x, y, w, h); }

std::vector<uint8_t> gl_read_rgb(int x, int y, int w, int h)
{
  std::vector<uint8_t> bottom_up(size_t(w) * h * 3);
  // An alignment of 1 keeps rows unpadded: a 1-pixel-wide row is 3 bytes, which the default
  // alignment of 4 would pad. The default is restored right after the read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom, so a top-based y maps to screen_height - y - h. With a
  // 600-pixel screen, y = 0 and h = 10, the read starts at row 590.
  glReadPixels(x, screen_height - y - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<uint8_t> top_down(bottom_up.size());
  // The rows are reversed so the result reads from the top down, like screen coordinates.
  for (int row = 0; row < h; ++row)
    std::memcpy(&top_down[size_t(row) * w * 3], &bottom_up[size_t(h - 1 - row) * w * 3], size_t(w) * 3);
  return top_down;
}

std::string describe_record(const GFX_RECORD& r)
{
  auto pair = [](int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); };
  // Any op not listed falls out of the switch and is described as "?".
  switch (r.op) {
    case GFX_OP_QUAD:
    case GFX_OP_TEXT:
      return std::string(r.op == GFX_OP_QUAD ? "quad '" : "text '") + r.name + "' " + pair(r.x, r.y) + " " +
             std::to_string(r.w) + "x" + std::to_string(r.h);
    case GFX_OP_CLIP:
      return "clip " + pair(r.x1, r.y1) + " " + pair(r.x2, r.y2);
    case GFX_OP_LINE:
      return "line " + pair(r.x1, r.y1) + " " + pair(r.x2, r.y2);
    case GFX_OP_RECT:
      return "rect " + pair(r.x1, r.y1) + " " + pair(r.x2, r.y2);
    case GFX_OP_RECTFILL:
      return "rectfill " + pair(r.x1, r.y1) + " " + pair(r.x2, r.y2);
    case GFX_OP_UNBIND:
      return "unbind";
    case GFX_OP_COLOR: {
      char text[64];
      std::snprintf(text, sizeof text, "color %.2f %.2f %.2f %.2f", r.r, r.g, r.b, r.a);
      return text;
    }
    case GFX_OP_FRAME:
      return "frame";
    case GFX_OP_SCENE:
      return "scene '" + r.name + "'";
  }
  return "?";
}

std::vector<std::string> describe_records(const std::vector<GFX_RECORD>& records)
{
  std::vector<std::string> out;
  for (const GFX_RECORD& r : records)
    out.push_back(describe_record(r));
  return out;
}

std::vector<GFX_RECORD> DRAW_LOG::quads() const
{
  std::vector<GFX_RECORD> out;
  for (const GFX_RECORD& r : records)
    if (r.op == GFX_OP_QUAD)
      out.push_back(r);
  return out;
}

int lit_pixels(const std::vector<uint8_t>& rgb)
{
  int n = 0;
  // A pixel counts as lit when any channel is above 16, so near-black noise is ignored. A trailing
  // partial pixel is never read.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    n += rgb[i] > 16 || rgb[i + 1] > 16 || rgb[i + 2] > 16;
  return n;
}
