/*
 * Owns the video mode and a list of every texture and font, so that a mode change can release
 * their GL names and upload them again into the new context. It also draws the registered drawers
 * and ends each frame in flip. Each drawing call goes either to GL or, while gfx_recorder() is
 * set, to gfx_record as one record with no GL call. init must run once before textures or fonts
 * are made. shutdown undoes it and does nothing a second time. change_mode releases the textures,
 * opens the mode with a windowed fallback, sets up GL and uploads again, resets the clip to the
 * full screen and broadcasts SYS_VIDEO_MODE.
 */
#include "base/gfx_control.h"

#include <allegro.h>
#include <alleggl.h>
#include <GL/glu.h>

#include <new>
#include <utility>

#include "base/console.h"
#include "base/drawer.h"
#include "base/event.h"
#include "base/input_control.h"
#include "base/input_source.h"
#include "base/screenshot.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "platform/timer.h"

uint8_t d_fullscreen = 0;
uint8_t current_fullscreen = 0;
uint8_t d_showfps = 1;
uint8_t gfx_filter = 1;
uint8_t gfx_trans = 1;
uint8_t screenshot_pending = 0;

namespace {

// Null means no hook is called.
GFX_PRIMITIVE_HOOK primitive_hook = nullptr;

// xy must hold 2 * count ints. The hook sees them before GL does.
void emit_primitive(GLenum mode, const int32_t* xy, int32_t count)
{
  if (primitive_hook)
    primitive_hook(mode, xy, count);
  glBegin(mode);
  for (int32_t i = 0; i < count; ++i)
    glVertex2i(xy[i * 2], xy[i * 2 + 1]);
  glEnd();
}

// Lets rect and rectfill take their corners in either order.
void order(int32_t& a, int32_t& b)
{
  if (a > b)
    std::swap(a, b);
}

// glGetString gives null without a current context, and the log's %s must not get null.
const char* gl_text(GLenum name)
{
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Whether the mode could be had: from the driver, or while recording from the
// recorder, which stands in for it.
bool open_mode(int32_t w, int32_t h, bool fullscreen)
{
  if (GFX_RECORDER* recorder = gfx_recorder())
    return recorder->accept_mode(w, h, fullscreen);
  return set_gfx_mode(fullscreen ? GFX_OPENGL_FULLSCREEN : GFX_OPENGL_WINDOWED, w, h, 0, 0) >= 0;
}

// Only the op and corners are set here. gfx_record adds the colour and clip.
GFX_RECORD corners(GFX_OP op, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  GFX_RECORD r;
  r.op = op;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  return r;
}

// The pointer where the input control sees it, so a test's injected pointer
// and the drawn cursor agree.
void pointer_position(int32_t& x, int32_t& y)
{
  // Without an input control, Allegro's own mouse globals are used.
  if (input_control) {
    x = input_control->get_source().mouse_x();
    y = input_control->get_source().mouse_y();
  } else {
    x = mouse_x;
    y = mouse_y;
  }
}

}  // namespace

void gfx_set_primitive_hook(GFX_PRIMITIVE_HOOK hook) { primitive_hook = hook; }

bool gfx_draws() { return gfx_control && (!quick_start || gfx_recorder()); }

bool gfx_uses_gl() { return gfx_draws() && !gfx_recorder(); }

// GL counts rows from the bottom. For a 480-high screen, the clip (10, 20)-(110, 70) becomes x 10,
// y 480 - 70 = 410, w 100, h 50.
GFX_BOX scissor_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t screen_h)
{
  return GFX_BOX{x1, screen_h - y2, x2 - x1, y2 - y1};
}

// The frame is counted first. When more than 60 ticks have passed, fps takes every frame since the
// last reset, this one included. For example, with ticks 61 and 44 earlier frames, fps becomes 45
// and frames becomes 0.
bool fps_window_step(int32_t ticks, int32_t& frames, int32_t& fps)
{
  ++frames;
  if (ticks > 60) {
    fps = frames;
    frames = 0;
    return true;
  }
  return false;
}

// clip_x1 -1 means clipping is off. A screen size of 0 means no mode has been set yet.
GFX_CONTROL::GFX_CONTROL()
    : started(0),
      clip_x1(-1),
      clip_y1(0),
      clip_x2(0),
      clip_y2(0),
      color{1.0f, 1.0f, 1.0f, 1.0f},
      pointer_visible(0),
      pointer_texture(nullptr),
      hotspot_x(0),
      hotspot_y(0),
      frames(0),
      fps(0),
      agl_begin_count(0),
      overlay_r(1.0f),
      overlay_g(1.0f),
      overlay_b(1.0f),
      drawer_list(nullptr),
      texture_list(nullptr)
{
  screen_width = 0;
  screen_height = 0;
}

GFX_CONTROL::~GFX_CONTROL() { shutdown(); }

void GFX_CONTROL::init()
{
  if (started)
    fatal_error("GFX_CONTROL: tried to initialize the system twice");
  // The texture list must exist before create_font, which returns null without it.
  drawer_list = new (std::nothrow) LIST<DRAWER>;
  if (!drawer_list)
    fatal_error("GFX_CONTROL: unable to create drawer list");
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: drawer_list created");
  texture_list = new (std::nothrow) LIST<TEXTURE>;
  if (!texture_list)
    fatal_error("GFX_CONTROL: unable to create texture list");
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: texture_list created");

  // The font is only listed here. It gets a GL name at the first mode change or upload_textures.
  default_font = create_font(font);

  // The first frame-rate window runs from here.
  frame_ticks.store(0);
  started = 1;
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: startup complete");
}

void GFX_CONTROL::shutdown()
{
  // Also makes the destructor a no-op after an explicit shutdown.
  if (!started)
    return;
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: shutting down...");
  if (agl_begin_count > 0)
    system_log_level(LOG_LEVEL_ERROR, "GFX_CONTROL: agl_begin_count > 0");
  // Deleted through delete_font, so it leaves the list before delete_all_textures walks it.
  if (default_font) {
    delete_font(default_font);
    default_font = nullptr;
  }
  pointer_texture = nullptr;
  delete_all_textures();
  // Text mode is restored only when a mode was actually opened and no recorder stands in for the
  // driver.
  if (screen_width > 0 && !gfx_recorder())
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  screen_width = screen_height = -1;
  delete drawer_list;
  drawer_list = nullptr;
  delete texture_list;
  texture_list = nullptr;
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: shutdown complete");
  started = 0;
}

void GFX_CONTROL::register_console_names()
{
  if (!console)
    return;
  console->add_var_bool("d_showfps", &d_showfps);
  console->add_var_bool("d_fullscreen", &d_fullscreen, d_fullscreen_changed);
  console->add_command("screenshot", cmd_screenshot, true);
}

bool GFX_CONTROL::set_resolution(int32_t w, int32_t h) { return set_resolution(w, h, d_fullscreen != 0); }

bool GFX_CONTROL::set_resolution(int32_t w, int32_t h, bool fullscreen) { return change_mode(w, h, fullscreen, true); }

bool GFX_CONTROL::try_resolution(int32_t w, int32_t h, bool fullscreen)
{
  return change_mode(w, h, fullscreen, false);
}

bool GFX_CONTROL::change_mode(int32_t w, int32_t h, bool fullscreen, bool fatal)
{
  // An unchanged request touches nothing, so the textures keep their GL names.
  if (w == screen_width && h == screen_height && uint8_t(fullscreen) == current_fullscreen)
    return true;
  system_log("GFX_CONTROL: switching to %d*%d...", int(w), int(h));
  // GL names belong to the old context, so they are given up before the mode goes.
  release_textures();

  const bool recording = gfx_recorder() != nullptr;
  // Leaving graphics still answers true. The released textures stay listed until the next mode
  // uploads them.
  if ((w == 0 && h == 0) || !gfx_draws()) {
    if (!recording)
      set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    screen_width = screen_height = -1;
    return true;
  }

  // Restored on failure, so a failed try leaves the saved setting as it was.
  const uint8_t wanted_before = d_fullscreen;
  // Set directly, so d_fullscreen_changed does not run and switch again.
  d_fullscreen = current_fullscreen = fullscreen;
  bool opened = open_mode(w, h, fullscreen);
  if (!opened && fullscreen) {
    // A saved full-screen setting must not stop every later start on a
    // machine that can't do it: a window of the same size will do, and the
    // setting goes back to windowed (without its callback, which would
    // switch again).
    system_log_level(LOG_LEVEL_ERROR, "GFX_CONTROL: unable to set %dx%d full screen, using a window",
                     int(w), int(h));
    d_fullscreen = current_fullscreen = 0;
    opened = open_mode(w, h, false);
  }
  if (!opened) {
    if (fatal)
      fatal_error("Unable to set %dx%d resolution", int(w), int(h));
    // The driver has let go of the old mode by now; whoever asked sets one.
    system_log_level(LOG_LEVEL_ERROR, "GFX_CONTROL: unable to set %dx%d resolution", int(w), int(h));
    d_fullscreen = wanted_before;
    current_fullscreen = 0;
    screen_width = screen_height = -1;
    return false;
  }
  // While recording, no GL context exists, so the textures stay without GL names.
  if (!recording)
    start_gl_mode(w, h);
  screen_width = w;
  screen_height = h;

  // A new mode starts with its clip covering the whole screen.
  clip_x1 = 0;
  clip_y1 = 0;
  clip_x2 = w;
  clip_y2 = h;

  // Receivers learn the new size from data 0 and 1.
  if (event_control) {
    EVENT e(SYS_VIDEO_MODE);
    e.data[0] = w;
    e.data[1] = h;
    event_control->broadcast(e);
  }
  return true;
}

void GFX_CONTROL::start_gl_mode(int32_t w, int32_t h)
{
  system_log_level(LOG_LEVEL_INFO, "GFX_CONTROL: using driver: %s",
                   gfx_driver && gfx_driver->ascii_name ? gfx_driver->ascii_name : "");
  system_log("GFX_CONTROL: GL_VENDOR: %s", gl_text(GL_VENDOR));
  system_log("GFX_CONTROL: GL_RENDERER: %s", gl_text(GL_RENDERER));

  // A new context starts with nothing bound.
  bind_cache = 0;
  glEnable(GL_TEXTURE_2D);
  // With GL_LEQUAL, a shape drawn later at the same depth passes the test and covers the earlier
  // one.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glShadeModel(GL_SMOOTH);
  // Texels whose alpha is below 0.0625 are discarded instead of blended.
  glAlphaFunc(GL_GEQUAL, 0.0625f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit per pixel, with the origin at the top left and y growing downward, matching the clip
  // and drawing coordinates.
  gluOrtho2D(0, w, h, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  set_color_conversion();
  // Puts every listed texture, the default font included, into the fresh context.
  upload_textures();
}

TEXTURE* GFX_CONTROL::create_texture(BITMAP* bitmap, const char* name)
{
  if (!texture_list)
    return nullptr;
  TEXTURE* texture = new (std::nothrow) TEXTURE(bitmap, name);
  if (!texture)
    return nullptr;
  // The node is kept in the texture so that delete_texture can unlink it without a search.
  LIST_NODE<TEXTURE>* node = texture_list->append(texture);
  if (!node) {
    delete texture;
    return nullptr;
  }
  texture->set_list_node(node);
  texture->create();
  return texture;
}

TFONT* GFX_CONTROL::create_font(FONT* source)
{
  if (!texture_list)
    return nullptr;
  TFONT* tfont = new (std::nothrow) TFONT(source);
  if (!tfont)
    return nullptr;
  LIST_NODE<TEXTURE>* node = texture_list->append(tfont);
  if (!node) {
    delete tfont;
    return nullptr;
  }
  tfont->set_list_node(node);
  return tfont;
}

// A null texture is ignored. Clearing pointer_texture keeps flip from drawing a freed texture.
void GFX_CONTROL::delete_texture(TEXTURE* texture)
{
  if (!texture)
    return;
  if (texture->get_list_node() && texture_list)
    texture_list->remove(texture->get_list_node());
  texture->set_list_node(nullptr);
  if (pointer_texture == texture)
    pointer_texture = nullptr;
  delete texture;
}

void GFX_CONTROL::delete_font(TFONT* tfont) { delete_texture(tfont); }

void GFX_CONTROL::upload_textures()
{
  if (!texture_list)
    return;
  for (LIST_NODE<TEXTURE>* n = texture_list->first(); n; n = n->next) {
    TEXTURE* t = n->get_data();
    // Only textures without a GL name are created, so a second call uploads nothing again.
    if (t->get_gl_id() == 0)
      t->create();
  }
}

void GFX_CONTROL::release_textures()
{
  if (!texture_list)
    return;
  // The textures stay listed, and the next mode's upload_textures creates them again.
  for (LIST_NODE<TEXTURE>* n = texture_list->first(); n; n = n->next)
    n->get_data()->destroy();
  // The old names are gone, so the cache must not skip the next bind.
  bind_cache = 0;
}

void GFX_CONTROL::delete_all_textures()
{
  if (!texture_list)
    return;
  for (LIST_NODE<TEXTURE>* n = texture_list->first(); n; n = n->next) {
    TEXTURE* t = n->get_data();
    t->set_list_node(nullptr);
    // Nulled so that shutdown does not free the font a second time.
    if (t == default_font)
      default_font = nullptr;
    delete t;
  }
  // Nodes are freed only after the walk, so n->next is still readable after each delete.
  texture_list->clear();
  pointer_texture = nullptr;
}

void GFX_CONTROL::unbind_texture()
{
  // The unbind is recorded as GFX_OP_UNBIND, and the cache is reset just as for GL.
  if (gfx_recorder()) {
    GFX_RECORD r;
    r.op = GFX_OP_UNBIND;
    gfx_record(r);
    bind_cache = 0;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  bind_cache = 0;
}

void GFX_CONTROL::add_drawer(DRAWER* drawer)
{
  if (drawer_list && drawer)
    drawer_list->append(drawer);
}

void GFX_CONTROL::remove_drawer(DRAWER* drawer)
{
  if (drawer_list)
    drawer_list->remove_data(drawer);
}

void GFX_CONTROL::draw_drawers()
{
  if (drawer_list)
    for (LIST_NODE<DRAWER>* n = drawer_list->first(); n; n = n->next)
      n->get_data()->draw();
  // The console lies on top of everything, registered or not.
  if (console)
    console->draw();
}

void GFX_CONTROL::set_mouse_pointer(TEXTURE* texture) { pointer_texture = texture; }

void GFX_CONTROL::set_cursor_hotspot(int32_t x, int32_t y)
{
  hotspot_x = x;
  hotspot_y = y;
}

void GFX_CONTROL::set_pointer_visible(bool on) { pointer_visible = on; }

void GFX_CONTROL::set_clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // As in the GL branch, x1 -1 changes only clip_x1, so get_clip keeps the last corners.
  if (gfx_recorder()) {
    clip_x1 = x1;
    if (x1 != -1) {
      clip_y1 = y1;
      clip_x2 = x2;
      clip_y2 = y2;
    }
    gfx_record(corners(GFX_OP_CLIP, x1, y1, x2, y2));
    return;
  }
  if (x1 == -1) {
    glDisable(GL_SCISSOR_TEST);
    clip_x1 = -1;
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  clip_x1 = x1;
  clip_y1 = y1;
  clip_x2 = x2;
  clip_y2 = y2;
  GFX_BOX box = scissor_box(x1, y1, x2, y2, screen_height);
  glScissor(box.x, box.y, box.w, box.h);
}

GFX_CLIP GFX_CONTROL::get_clip() const
{
  GFX_CLIP c;
  c.x1 = clip_x1;
  c.y1 = clip_y1;
  c.x2 = clip_x2;
  c.y2 = clip_y2;
  return c;
}

void GFX_CONTROL::set_color(float r, float g, float b, float a)
{
  // Stored on both paths: gfx_record reads the colour back through get_color for every record.
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
  if (gfx_recorder()) {
    GFX_RECORD rec;
    rec.op = GFX_OP_COLOR;
    gfx_record(rec);
    return;
  }
  glColor4f(r, g, b, a);
}

void GFX_CONTROL::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // GL_TEXTURE_2D stays enabled, so a texture still bound would tint the untextured shape.
  unbind_texture();
  if (gfx_recorder()) {
    gfx_record(corners(GFX_OP_LINE, x1, y1, x2, y2));
    return;
  }
  const int32_t xy[4] = {x1, y1, x2, y2};
  emit_primitive(GL_LINES, xy, 2);
}

void GFX_CONTROL::rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  unbind_texture();
  order(x1, x2);
  order(y1, y2);
  if (gfx_recorder()) {
    gfx_record(corners(GFX_OP_RECT, x1, y1, x2, y2));
    return;
  }
  // The last corner one pixel left closes the bottom-left pixel of the loop.
  const int32_t xy[8] = {x1, y1, x2, y1, x2, y2, x1 - 1, y2};
  emit_primitive(GL_LINE_LOOP, xy, 4);
}

void GFX_CONTROL::rectfill(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  unbind_texture();
  order(x1, x2);
  order(y1, y2);
  if (gfx_recorder()) {
    gfx_record(corners(GFX_OP_RECTFILL, x1, y1, x2, y2));
    return;
  }
  const int32_t xy[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  emit_primitive(GL_QUADS, xy, 4);
}

void GFX_CONTROL::flip()
{
  // Clipping goes off first, so the frame rate, pointer and overlay can reach the whole screen.
  set_clip(-1, 0, 0, 0);

  if (d_showfps) {
    // frame_ticks is zeroed only when the window closes, which starts the next 61-tick count.
    if (fps_window_step(frame_ticks.load(), frames, fps))
      frame_ticks.store(0);
    set_color(0.7f, 0.7f, 0.7f, 1.0f);
    if (default_font)
      default_font->textprintf(screen_width - 80, 0, "FPS: %d", int(fps));
  }

  if (pointer_visible && pointer_texture) {
    set_color(1, 1, 1, 1);
    int32_t x, y;
    pointer_position(x, y);
    // Subtracting the hotspot puts that pixel of the texture on the pointer position.
    pointer_texture->draw(x - hotspot_x, y - hotspot_y);
  }

  // While recording, the frame ends here: there is no overlay, screenshot or buffer swap, and
  // screenshot_pending stays set.
  if (GFX_RECORDER* recorder = gfx_recorder()) {
    GFX_RECORD r;
    r.op = GFX_OP_FRAME;
    gfx_record(r);
    recorder->on_frame();
    return;
  }

  if (overlay_r != 1.0f || overlay_g != 1.0f || overlay_b != 1.0f) {
    // Multiplies what is already drawn by the overlay colour. For example, an overlay of 0.5
    // halves each channel. The normal blend is restored afterwards.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glColor3f(overlay_r, overlay_g, overlay_b);
    rectfill(0, 0, screen_width, screen_height);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  // Taken before the flip, while the finished frame is still in the back buffer.
  if (screenshot_pending) {
    save_screenshot();
    screenshot_pending = 0;
  }

  allegro_gl_flip();
  // Each frame starts from cleared colour and depth buffers.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GFX_CONTROL::set_color_conversion()
{
  ::set_color_conversion(COLORCONV_EXPAND_256 | COLORCONV_EXPAND_HI_TO_TRUE | COLORCONV_REDUCE_TRUE_TO_HI);
}

void GFX_CONTROL::set_color_conversion_off() { ::set_color_conversion(COLORCONV_NONE); }

// Nothing in the program starts a palette effect; the overlay stays white.
void GFX_CONTROL::update_palette_effect() {}

// The arguments are ignored. The flag is read and cleared by flip.
void cmd_screenshot(const char*) { screenshot_pending = 1; }

void d_fullscreen_changed()
{
  // Applies the current size with the new setting. change_mode returns at once if that mode is
  // already in force.
  if (gfx_control)
    gfx_control->set_resolution(screen_width, screen_height, d_fullscreen != 0);
}
