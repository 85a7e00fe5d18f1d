#include "game/hud_message.h"

#include <cstring>

#include "base/gfx_control.h"
#include "base/gfx_recorder.h"
#include "base/system.h"
#include "base/tfont.h"

HUD_MESSAGE::HUD_MESSAGE() : x(0), y(0), w(screen_width), h(screen_height) {}

void HUD_MESSAGE::set_rect(int32_t rx, int32_t ry, int32_t rw, int32_t rh)
{
  x = rx;
  y = ry;
  w = rw;
  h = rh;
}

void HUD_MESSAGE::add(const char* text)
{
  if (!text)
    return;
  HUD_MESSAGE_LINE line;
  line.timer = LINE_TICKS;
  const size_t n = std::strlen(text);
  line.glyphs.reserve(n);
  for (size_t i = 0; i < n; ++i)
    line.glyphs.push_back(HUD_GLYPH{FADE_R, FADE_G, FADE_B, FADE_A, text[i]});
  lines.push_back(std::move(line));
  if (int32_t(lines.size()) > MAX_LINES)
    lines.pop_front();
}

void HUD_MESSAGE::update()
{
  for (auto it = lines.begin(); it != lines.end();) {
    const bool showing = it->timer > FADE_TICKS;
    const float gr = showing ? TEXT_R : FADE_R, gg = showing ? TEXT_G : FADE_G;
    const float gb = showing ? TEXT_B : FADE_B, ga = showing ? TEXT_A : FADE_A;
    for (HUD_GLYPH& g : it->glyphs) {
      g.r = (8 * g.r + gr) / 9;
      g.g = (8 * g.g + gg) / 9;
      g.b = (8 * g.b + gb) / 9;
      g.a = (8 * g.a + ga) / 9;
    }
    if (--it->timer < 1)
      it = lines.erase(it);
    else
      ++it;
  }
}

const HUD_MESSAGE_LINE* HUD_MESSAGE::get_line(int32_t index) const
{
  if (index < 0 || index >= int32_t(lines.size()))
    return nullptr;
  return &lines[size_t(index)];
}

std::string HUD_MESSAGE::get_text(int32_t index) const
{
  std::string text;
  if (const HUD_MESSAGE_LINE* line = get_line(index))
    for (const HUD_GLYPH& g : line->glyphs)
      text += g.c;
  return text;
}

void HUD_MESSAGE::draw()
{
  // The dedicated server has no GL context; a recorder stands in for one.
  if ((quick_start && !gfx_recorder()) || !gfx_control || !default_font)
    return;
  const int32_t fh = default_font->get_height();
  int32_t ly = y;
  for (const HUD_MESSAGE_LINE& line : lines) {
    int32_t gx = x;
    for (const HUD_GLYPH& g : line.glyphs) {
      const char one[2] = {g.c, 0};
      const int32_t gw = default_font->get_length(one);
      float back = g.a - 0.2f;
      if (back > 0.5f)
        back = 0.5f;
      // A backing of no alpha shows nothing: not worth a draw call.
      if (back > 0) {
        gfx_control->set_color(0, 0, 0.4f, back);
        gfx_control->rectfill(gx, ly, gx + gw, ly + fh);
      }
      gfx_control->set_color(g.r, g.g, g.b, g.a);
      default_font->textout(one, gx, ly);
      gx += gw;
    }
    ly += fh;
  }
  gfx_control->set_color(1, 1, 1, 1);
}
