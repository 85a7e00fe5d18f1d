#pragma once
#include <cstdint>
#include <string>

// A seam for drawing without a display. While a recorder is set, the graphics
// control, textures and fonts hand it one record per drawing call and send
// nothing to GL or AllegroGL; a video mode only stores its size. Tests see
// what a frame would show, in drawing order, and drive loops that wait for
// frames through on_frame.

enum GFX_OP : int32_t {
  GFX_OP_QUAD,      // TEXTURE::draw_quad: name = the texture's; x, y, w, h; angle
  GFX_OP_TEXT,      // TFONT::textout: name = the text; x, y; w = its width, h = the font's height
  GFX_OP_CLIP,      // GFX_CONTROL::set_clip: x1, y1, x2, y2 as given (x1 -1: clipping off)
  GFX_OP_LINE,      // x1, y1, x2, y2 as given
  GFX_OP_RECT,      // x1, y1, x2, y2 with the corners ordered
  GFX_OP_RECTFILL,  // likewise
  GFX_OP_UNBIND,    // GFX_CONTROL::unbind_texture
  GFX_OP_COLOR,     // GFX_CONTROL::set_color: the colour in r, g, b, a
  GFX_OP_FRAME,     // GFX_CONTROL::flip: the frame ended
  GFX_OP_SCENE,     // a 3D scene its owner draws straight to GL: name = the scene's
};

// A clip rectangle in top-down screen pixels, corners included; x1 -1 means
// clipping is off.
struct GFX_CLIP {
  int32_t x1 = -1, y1 = 0, x2 = 0, y2 = 0;
};

struct GFX_RECORD {
  GFX_OP op = GFX_OP_FRAME;
  std::string name;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float angle = 0;
  // The colour last set with GFX_CONTROL::set_color (0..1 each).
  float r = 1, g = 1, b = 1, a = 1;
  // The clip in force when the call was made.
  GFX_CLIP clip;
};

class GFX_RECORDER {
 public:
  virtual ~GFX_RECORDER() = default;
  virtual void record(const GFX_RECORD& record) = 0;
  // Called by flip after its frame record: a loop that blocks in its own
  // frames can be driven from here (move the manual clock, queue input).
  virtual void on_frame() {}
  // A mode refused here fails as a mode the driver refuses.
  virtual bool accept_mode(int32_t w, int32_t h, bool fullscreen)
  {
    (void)w;
    (void)h;
    (void)fullscreen;
    return true;
  }
};

// Not owned; null switches recording off.
void gfx_set_recorder(GFX_RECORDER* recorder);
GFX_RECORDER* gfx_recorder();
// Hands the record to the recorder with the colour and clip of the graphics
// control filled in; does nothing without a recorder.
void gfx_record(GFX_RECORD record);
