#include "object/hud_shipbox.h"

HUD_SHIPBOX::HUD_SHIPBOX(GAME_OBJECT* object_, int32_t value_, int32_t maximum_)
    : object(object_), value(value_), maximum(maximum_)
{
}

void HUD_SHIPBOX::set_value(int32_t v) { value = v; }

void HUD_SHIPBOX::update() {}

void HUD_SHIPBOX::draw(int32_t x, int32_t y)
{
  (void)x;
  (void)y;
  (void)object;
  (void)maximum;
}
