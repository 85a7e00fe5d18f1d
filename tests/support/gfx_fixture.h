#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gfx_recorder.h"
#include "support/temp_dir.h"

struct BITMAP;
struct FONT;

// Allegro without a display, at colour depth 32 with the game's colour
// conversion, as the running program has it after its first mode.
class GFX_HEADLESS_TEST : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The console's lines, oldest first.
  std::vector<std::string> console_lines() const;
  bool console_has(const std::string& line) const;

  TEMP_DIR dir;
};

// The dedicated server's graphics: the headless start with quick_start set,
// the event registry and a started graphics control, whose textures and fonts
// are listed but never uploaded.
class GFX_QUICK_START_TEST : public GFX_HEADLESS_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A monochrome font of one range starting at `first`, one glyph per width, all
// `height` rows high, every glyph pixel set. Freed with destroy_font.
FONT* make_mono_font(int first, const std::vector<int>& widths, int height);

// The system base's graphics on the test display: logging into the console,
// events, and an OpenGL window of the given size. Software GL, so pixels are
// the same on any machine.
class GFX_GL_TEST : public GFX_HEADLESS_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual int window_width() const { return 800; }
  virtual int window_height() const { return 600; }

  // The back buffer's pixel at top-down screen coordinates, as 0xRRGGBB.
  uint32_t pixel(int x, int y) const;
  // A w by h rectangle of the back buffer, top-down, RGB bytes.
  std::vector<uint8_t> read_rgb(int x, int y, int w, int h) const;
};

// A w by h rectangle of the GL back buffer at top-down screen coordinates,
// RGB bytes, top row first; for any test with the program's window.
std::vector<uint8_t> gl_read_rgb(int x, int y, int w, int h);
// The pixels of RGB bytes that aren't black (a channel above 16).
int lit_pixels(const std::vector<uint8_t>& rgb);

// Writes down every drawing call while it lives.
class DRAW_LOG : public GFX_RECORDER {
 public:
  DRAW_LOG() { gfx_set_recorder(this); }
  ~DRAW_LOG() override { gfx_set_recorder(nullptr); }
  DRAW_LOG(const DRAW_LOG&) = delete;
  DRAW_LOG& operator=(const DRAW_LOG&) = delete;

  void record(const GFX_RECORD& r) override { records.push_back(r); }
  // Only the textured quads, in drawing order.
  std::vector<GFX_RECORD> quads() const;

  std::vector<GFX_RECORD> records;
};

// A recorded drawing call as one line: "quad 'NAME' x,y wxh", "text 'TEXT'
// x,y wxh", "clip x1,y1 x2,y2" (likewise line, rect, rectfill), "unbind",
// "color r g b a" (two decimals), "frame", "scene 'NAME'".
std::string describe_record(const GFX_RECORD& r);
std::vector<std::string> describe_records(const std::vector<GFX_RECORD>& records);
