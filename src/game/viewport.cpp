/*
 * Implements the camera from the viewport header. set_world hands the same tile engine and object
 * handler to the view and its minimap, and update moves the scroll origin after the followed
 * object each tick. draw then paints every layer from those two sources with one shared rectangle
 * and scroll origin. Because update rewrites the scroll from the followed object on every tick, a
 * center_on call only holds while nothing is followed.
 */
#include "game/viewport.h"

#include "base/console.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "game/hud_data.h"
#include "object/game_object.h"
#include "object/game_object_intern.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/static/behaviour_tools.h"
#include "object/weapon_set.h"
#include "tiles/briskel.h"

// The message area is sized from screen_width when the viewport is built, so a later set_rect does
// not move or resize it.
VIEWPORT::VIEWPORT() { message.set_rect(5, 5, screen_width, 100); }

void VIEWPORT::set_rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
  rect_x = x;
  rect_y = y;
  rect_w = w;
  rect_h = h;
}

void VIEWPORT::set_world(BRISKEL* tile_engine, OBJ_HANDLER* handler)
{
  tiles = tile_engine;
  objects = handler;
  minimap.set_world(tile_engine, handler);
}

void VIEWPORT::set_follow(GAME_OBJECT* object) { follow = object; }

void VIEWPORT::center_on(int32_t x, int32_t y)
{
  // Worked example: rect_w 640 and x 1000 give scroll_x 680, so world x 1000 maps to screen x 320
  // + rect_x.
  scroll_x = x - rect_w / 2;
  scroll_y = y - rect_h / 2;
}

void VIEWPORT::update()
{
  if (follow) {
    // rect_w / 2 is integer division done before the float conversion, and the int32_t cast
    // truncates toward zero.
    scroll_x = int32_t(follow->get_fx() - float(rect_w / 2));
    scroll_y = int32_t(follow->get_fy() - float(rect_h / 2));
    // It goes within two ticks: the camera stays where it last looked.
    if (follow->is_removed())
      follow = nullptr;
  }
  message.update();
  minimap.update();
}

void VIEWPORT::draw()
{
  // Returns before any drawing call when gfx_draws reports false, so update can run without
  // graphics.
  if (!gfx_draws())
    return;
  if (tiles) {
    tiles->draw_background(rect_x, rect_y, rect_w, rect_h, scroll_x, scroll_y, 0);
    tiles->draw_map(rect_x, rect_y, rect_w, rect_h, scroll_x, scroll_y, 0, 0);
  }
  if (objects)
    objects->draw(rect_x, rect_y, rect_w, rect_h, scroll_x, scroll_y, 0, false);
  if (tiles)
    tiles->draw_map(rect_x, rect_y, rect_w, rect_h, scroll_x, scroll_y, 0, 1);
  message.draw();
  // The minimap is given the world point at the centre of the view rectangle.
  minimap.draw(scroll_x + rect_w / 2, scroll_y + rect_h / 2, 0);
  draw_bottom_bar();
}

int32_t VIEWPORT::shown_ammo() const
{
  // Every object of a compiled-in class carries a behaviour.
  if (!follow || !follow->get_class() || !follow->get_class()->is_internal() || !owned_locally(follow))
    return -1;
  // The static_cast depends on the is_internal check above, which is the only way past the early
  // return.
  GO_CLASS* behaviour = static_cast<GAME_OBJECT_INTERN*>(follow)->get_behaviour();
  WEAPON_SET* weapons = behaviour ? behaviour->get_weapons() : nullptr;
  WEAPON_SLOT* slot = weapons ? weapons->get_slot(-1) : nullptr;
  return slot ? slot->ammo : -1;
}

void VIEWPORT::draw_bottom_bar()
{
  gfx_control->set_color(1, 1, 1, 1);
  int32_t x = 0;
  // Textures are laid left to right from x 0, each with its bottom on the screen's bottom edge; a
  // null texture is skipped without advancing x.
  for (int32_t i = 0; i < HUD_DATA::BOTTOM_COUNT; ++i) {
    TEXTURE* t = HUD_DATA::bottom[i];
    if (!t)
      continue;
    const int32_t y = screen_height - t->get_height();
    t->draw(x, y);
    // Only the first texture shows the ammo, centred in it; a 32 pixel texture with a 12 pixel
    // font puts the text 10 pixels down.
    if (i == 0 && default_font) {
      const int32_t ammo = shown_ammo();
      if (ammo >= 0)
        default_font->textprintf_centre(x + t->get_width() / 2, y + (t->get_height() - default_font->get_height()) / 2,
                                        "%d", int(ammo));
    }
    x += t->get_width();
  }
}

void VIEWPORT::add_message(const char* text)
{
  // A null text goes nowhere, neither to the message area nor to the console.
  if (!text)
    return;
  message.add(text);
  if (console)
    console->print(text);
}
