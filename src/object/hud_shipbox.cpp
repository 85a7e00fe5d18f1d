/*
 * Draws a fading box and health bar around a ship after its value changes. set_value restarts the
 * timer and the zoom. Each update counts the timer down, eases the shown value toward the real one
 * and, near the end, grows the zoom. draw sizes the box from the ship's scaled size and the zoom,
 * and fades it as the zoom grows.
 */
#include "object/hud_shipbox.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "object/game_object.h"

TEXTURE* HUD_SHIPBOX::texture = nullptr;

HUD_SHIPBOX::HUD_SHIPBOX(GAME_OBJECT* owner_object, int32_t start_value, int32_t max_value)
    : value(start_value), displayed(float(start_value)), maximum(max_value), object(owner_object)
{
}

void HUD_SHIPBOX::set_value(int32_t v)
{
  value = v;
  timer = SHOW_TICKS;
  zoom = 1.0f;
}

void HUD_SHIPBOX::update()
{
  const bool showing = timer > 0;
  --timer;
  if (!showing)
    return;
  if (displayed != float(value))
    displayed = (6 * displayed + float(value)) / 7;
  // The last dozen ticks: the box grows as it fades.
  if (int32_t(float(timer) / 50 * 4) == 0)
    zoom += 0.05f;
}

namespace {

// The next even number above n.
int32_t next_even(int32_t n) { return n % 2 == 0 ? n + 2 : n + 1; }

}  // namespace

void HUD_SHIPBOX::draw(int32_t x, int32_t y)
{
  if (!gfx_draws() || !object || timer <= 0)
    return;
  const int32_t w = next_even(int32_t(float(object->get_scaled_width()) * 1.3f * zoom));
  const int32_t h = next_even(int32_t(float(object->get_scaled_height()) * 1.3f * zoom));
  const int32_t left = x - w / 2, top = y - h / 2;
  const int32_t right = left + w, bottom = top + h;
  const float alpha = 2 - zoom;
  const float f = maximum > 0 ? displayed / float(maximum) : 0;
  if (texture) {
    gfx_control->set_color(1, 1, 1, alpha);
    texture->draw_scaled(left, top, w, h);
  }
  gfx_control->set_color(0, 0.7f, 0, alpha);
  gfx_control->rect(left, bottom + 5, right, bottom + 10);
  // A full bar asks for green 1.2: GL clamps it.
  gfx_control->set_color(1.5f - f, f + 0.2f, 0, alpha);
  gfx_control->rectfill(left + 1, bottom + 6, left + int32_t(float(w) * f), bottom + 10);
  gfx_control->set_color(1, 1, 1, 1);
}
