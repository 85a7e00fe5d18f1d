/*
 * Points an arrow beside a ship at the nearest other ship on its map. update first lets go of a
 * ship or target marked removed, rescans the map when there is no target or the countdown has run
 * out, then turns the angle a quarter of the way toward the heading to the target. draw places the
 * shared texture RADIUS pixels out along that angle.
 */
#include "object/hud_pointer.h"

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/trig.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/static/behaviour_tools.h"

TEXTURE* HUD_POINTER::texture = nullptr;

HUD_POINTER::HUD_POINTER(GAME_OBJECT* own_ship, int32_t tint_flag) : ship(own_ship), tint(tint_flag) {}

void HUD_POINTER::choose_target()
{
  OBJ_HANDLER* handler = ship->get_handler();
  if (!handler)
    return;
  const int64_t x = ship->get_center_x(), y = ship->get_center_y();
  // -1 means no candidate yet; squared distances are compared, so no square root is taken.
  int64_t best = -1;
  for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(ship->get_map()); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    // A ship on its way out may be deleted before the next tick looks at it.
    if (o == ship || o->is_removed() || !o->get_class() || o->get_class()->get_group() != ids::SHIP)
      continue;
    // Map corners are far apart: the squares need 64 bits.
    const int64_t dx = o->get_center_x() - x, dy = o->get_center_y() - y;
    const int64_t d = dx * dx + dy * dy;
    if (best < 0 || d < best) {
      best = d;
      target = o;
    }
  }
}

void HUD_POINTER::update()
{
  if (ship && ship->is_removed())
    ship = nullptr;
  if (target && target->is_removed())
    target = nullptr;
  if (!ship)
    return;
  --countdown;
  if (!target || countdown <= 0) {
    choose_target();
    countdown = RETARGET_TICKS;
  }
  if (!target)
    return;
  target_angle = ship->heading_to(target);
  int32_t d = target_angle - angle;
  // Picks the short way round: target 350 and angle 10 give d 340, made -20, and the angle moves
  // by -5 to 5.
  if (d >= 181)
    d -= 360;
  else if (d < -180)
    d += 360;
  angle += d / 4;
  while (angle < 0)
    angle += 360;
  while (angle > 360)
    angle -= 360;
}

void HUD_POINTER::draw(int32_t x, int32_t y)
{
  if (!gfx_draws() || !texture || !ship || !target)
    return;
  const int32_t ox = int32_t(RADIUS * cos_deg(angle)) - texture->get_width() / 2;
  const int32_t oy = int32_t(RADIUS * sin_deg(angle)) - texture->get_height() / 2;
  if (tint == 0)
    gfx_control->set_color(0.784f, 0.106f, 0.106f, 0.7f);
  texture->draw_rotated(x + ox, y + oy, float(angle));
  gfx_control->set_color(1, 1, 1, 1);
}
