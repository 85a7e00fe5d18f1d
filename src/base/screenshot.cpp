#include "base/screenshot.h"

#include <allegro.h>
#include <alleggl.h>
#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <new>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/byte_io.h"

void next_screenshot_name(char* out, size_t size)
{
  if (!out || size == 0)
    return;
  // The first gap is reused: numbers are taken by looking, not remembered.
  for (int n = 0;; ++n) {
    std::snprintf(out, size, "scrn%d.tga", n);
    if (!exists(out))
      return;
  }
}

void swap_rgb_bgr(uint8_t* pixels, int32_t count)
{
  if (!pixels)
    return;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t t = pixels[i * 3];
    pixels[i * 3] = pixels[i * 3 + 2];
    pixels[i * 3 + 2] = t;
  }
}

bool write_tga(const char* name, uint8_t* pixels, int32_t w, int32_t h)
{
  if (!name || !pixels || w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF)
    return false;
  FILE* f = std::fopen(name, "wb");
  if (!f)
    return false;
  // Uncompressed true-colour, no identifier or colour map, origin at the
  // bottom left: 24 bits per pixel, no alpha bits.
  uint8_t header[18];
  BYTE_WRITER out(header, sizeof header);
  out.u8(0);
  out.u8(0);
  out.u8(2);
  out.zeros(9);
  out.u16(uint16_t(w));
  out.u16(uint16_t(h));
  out.u8(24);
  out.u8(0);
  size_t bytes = size_t(w) * size_t(h) * 3;
  swap_rgb_bgr(pixels, w * h);
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  if (ok && bytes)
    ok = std::fwrite(pixels, 1, bytes, f) == bytes;
  if (std::fclose(f) != 0)
    ok = false;
  return ok;
}

bool write_tga_screenshot(const char* name, int32_t w, int32_t h)
{
  if (w <= 0 || h <= 0)
    return false;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 3]);
  if (!pixels)
    return false;
  // Rows are read tightly packed; the default alignment of 4 would pad rows
  // whose length isn't a multiple of 4 and write past the buffer.
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return write_tga(name, pixels.get(), w, h);
}

void save_screenshot()
{
  char name[64];
  next_screenshot_name(name, sizeof name);
  char text[256];
  if (write_tga_screenshot(name, screen_width, screen_height)) {
    std::snprintf(text, sizeof text, "screen saved to %s (%d * %d)", name, int(screen_width),
                  int(screen_height));
  } else {
    system_log_level(LOG_LEVEL_ERROR, "save_screenshot: unable to write '%s'", name);
    std::snprintf(text, sizeof text, "unable to save screenshot %s", name);
  }
  if (console) {
    console->set_message(text);
    console->set_message_time(200);
    console->print(text);
  }
}
