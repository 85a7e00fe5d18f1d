#include "object/hud_pointer.h"

HUD_POINTER::HUD_POINTER(GAME_OBJECT* ship_, int32_t tint_) : ship(ship_), tint(tint_) {}

void HUD_POINTER::update() { (void)ship; }

void HUD_POINTER::draw(int32_t x, int32_t y)
{
  (void)x;
  (void)y;
  (void)tint;
}
