#include "game/hud_message.h"

#include <allegro.h>

#include <cstring>

#include "base/gfx_control.h"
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

namespace {

// The backing under a glyph: it shows as the glyph does, at most half
// opaque.
float backing_alpha(const HUD_GLYPH& g)
{
  const float back = g.a - 0.2f;
  return back > 0.5f ? 0.5f : back;
}

bool same_colour(const HUD_GLYPH& a, const HUD_GLYPH& b)
{
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void HUD_MESSAGE::draw()
{
  if (!gfx_draws() || !default_font)
    return;
  // On software GL each call and each change of colour or texture costs as
  // much as many glyphs: drawn glyph by glyph, a full message area took
  // several times the rest of the frame. A line goes out as one backing per
  // run of equal alpha and one text per run of one colour instead.
  FONT* font = default_font->get_font();
  // The font's texture holds its first range only.
  const int32_t first = font ? get_font_range_begin(font, 0) : 0;
  const int32_t last = font ? get_font_range_end(font, 0) : -1;
  const auto in_font = [first, last](char c) { return uint8_t(c) >= first && uint8_t(c) <= last; };
  const int32_t fh = default_font->get_height();
  int32_t ly = y;
  for (const HUD_MESSAGE_LINE& line : lines) {
    const std::vector<HUD_GLYPH>& glyphs = line.glyphs;
    const size_t n = glyphs.size();
    advance.resize(n + 1);
    advance[0] = x;
    for (size_t i = 0; i < n; ++i) {
      const char one[2] = {glyphs[i].c, 0};
      advance[i + 1] = advance[i] + default_font->get_length(one);
    }
    for (size_t i = 0, end; i < n; i = end) {
      const float back = backing_alpha(glyphs[i]);
      for (end = i + 1; end < n && backing_alpha(glyphs[end]) == back;)
        ++end;
      // A backing of no alpha shows nothing: not worth a draw call.
      if (back > 0) {
        gfx_control->set_color(0, 0, 0.4f, back);
        gfx_control->rectfill(advance[i], ly, advance[end], ly + fh);
      }
    }
    // A character the font lacks is measured as its stand-in glyph but
    // drawn as nothing, without moving on: it ends a run, so that the glyphs
    // after it keep their places over the backing.
    for (size_t i = 0, end; i < n; i = end) {
      run.clear();
      for (end = i; end < n && in_font(glyphs[end].c) && same_colour(glyphs[end], glyphs[i]); ++end)
        run += glyphs[end].c;
      if (run.empty()) {
        end = i + 1;
        continue;
      }
      gfx_control->set_color(glyphs[i].r, glyphs[i].g, glyphs[i].b, glyphs[i].a);
      default_font->textout(run.c_str(), advance[i], ly);
    }
    ly += fh;
  }
  gfx_control->set_color(1, 1, 1, 1);
}
