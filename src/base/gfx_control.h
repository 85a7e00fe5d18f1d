#pragma once
#include <cstdint>

#include "base/gfx_recorder.h"
#include "base/list.h"

struct BITMAP;
struct FONT;
class DRAWER;
class TEXTURE;
class TFONT;

// Console variables and switches of the graphics.
extern uint8_t d_fullscreen;        // the wanted full-screen setting
extern uint8_t current_fullscreen;  // the setting of the mode in force
extern uint8_t d_showfps;
extern uint8_t gfx_filter;  // linear texture filtering, else nearest
extern uint8_t gfx_trans;   // draw with the current colour's alpha
extern uint8_t screenshot_pending;

// A scissor box in GL's bottom-up rows.
struct GFX_BOX {
  int32_t x, y, w, h;
};
// The GL scissor box of a clip rectangle given in top-down screen pixels.
GFX_BOX scissor_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t screen_h);

// One flipped frame's step of the frame-rate window (61 ticks of the 60 Hz
// counter). Returns true when the window closed: fps took the count and the
// caller zeroes the tick counter.
bool fps_window_step(int32_t ticks, int32_t& frames, int32_t& fps);

// The untextured primitives hand their vertices here before GL, so tests that
// draw for real can see the vertices sent (a recorder, which draws nothing,
// sees the calls instead). mode is the GL primitive, xy holds count pairs.
using GFX_PRIMITIVE_HOOK = void (*)(uint32_t mode, const int32_t* xy, int32_t count);
void gfx_set_primitive_hook(GFX_PRIMITIVE_HOOK hook);

// The one question drawing asks: whether it reaches anything, that is
// whether there is a graphics control with a display to draw into or a
// recorder listening (with a display or without). The dedicated server has no
// display: it draws nothing, and its drawing code saves the work.
bool gfx_draws();
// Whether drawing goes to GL: it reaches a display and no recorder. Textures
// are made only then; anywhere else they stay listed without a GL name.
bool gfx_uses_gl();

// The one graphics control: the OpenGL video mode, every texture and font (so a
// mode change can upload them again), the drawers drawn each frame and the end
// of each frame.
class GFX_CONTROL {
 public:
  GFX_CONTROL();
  ~GFX_CONTROL();
  GFX_CONTROL(const GFX_CONTROL&) = delete;
  GFX_CONTROL& operator=(const GFX_CONTROL&) = delete;

  void init();
  // Also when default_font is already null (the main module frees its own).
  void shutdown();
  // Registers d_showfps, d_fullscreen and "screenshot" once the console exists.
  void register_console_names();

  // (0, 0) leaves graphics. A full screen that can't be had falls back to a
  // window of the same size; only a failed window is fatal. Always true.
  // While a recorder is set (gfx_recorder.h) only the size is taken, also for
  // the dedicated server, and the recorder may refuse it as a driver would.
  bool set_resolution(int32_t w, int32_t h, bool fullscreen);
  bool set_resolution(int32_t w, int32_t h);
  // As set_resolution, but a mode that can't be had (no window of that size,
  // or a size the recorder refuses) answers false with a log line instead of
  // ending the program. No mode is in force then (screen size -1, d_fullscreen
  // as before): the caller sets one again with set_resolution.
  bool try_resolution(int32_t w, int32_t h, bool fullscreen);

  // Listed and uploaded at once; null when memory fails.
  TEXTURE* create_texture(BITMAP* bitmap, const char* name);
  void delete_texture(TEXTURE* texture);
  // Listed; uploaded by the next upload_textures or mode change.
  TFONT* create_font(FONT* font);
  void delete_font(TFONT* font);
  void upload_textures();
  void release_textures();
  void delete_all_textures();
  void unbind_texture();
  LIST<TEXTURE>* get_texture_list() { return texture_list; }

  // Not owned; no test for duplicates.
  void add_drawer(DRAWER* drawer);
  void remove_drawer(DRAWER* drawer);
  // Every drawer in list order, then the console on top.
  void draw_drawers();

  // The pointer texture is not owned: whoever deletes it clears it here first.
  void set_mouse_pointer(TEXTURE* texture);
  void set_cursor_hotspot(int32_t x, int32_t y);
  void set_pointer_visible(bool on);

  // x1 = -1 switches clipping off.
  void set_clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  GFX_CLIP get_clip() const;
  // The colour that modulates textures and fills untextured shapes; 0..1 each.
  void set_color(float r, float g, float b, float a);
  // r, g, b, a as last set.
  const float* get_color() const { return color; }
  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void rectfill(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Ends the frame: frame rate, pointer, overlay, pending screenshot, page
  // flip, buffer clear.
  void flip();

  void set_color_conversion();
  void set_color_conversion_off();
  void update_palette_effect();

  bool is_started() const { return started != 0; }
  int32_t get_fps() const { return fps; }
  int32_t get_clip_x1() const { return clip_x1; }

 private:
  // set_resolution's work; a window that can't be had ends the program when
  // `fatal`, else answers false.
  bool change_mode(int32_t w, int32_t h, bool fullscreen, bool fatal);
  // The GL state every new context starts from.
  void start_gl_mode(int32_t w, int32_t h);

  uint8_t started;
  int32_t clip_x1, clip_y1, clip_x2, clip_y2;
  float color[4];
  uint8_t pointer_visible;
  TEXTURE* pointer_texture;
  int32_t hotspot_x, hotspot_y;
  int32_t frames;
  int32_t fps;
  int32_t agl_begin_count;
  float overlay_r, overlay_g, overlay_b;
  LIST<DRAWER>* drawer_list;
  LIST<TEXTURE>* texture_list;
};

// Console command "screenshot": the next flipped frame is saved.
void cmd_screenshot(const char* args);
// Change callback of d_fullscreen: the current size in the new setting.
void d_fullscreen_changed();
