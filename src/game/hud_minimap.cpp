/*
 * Draws the minimap and keeps short-lived markers where ships vanished. set_world hands over the
 * tile engine and object handler. update, once per tick, turns each ship whose removal countdown
 * is 0 into a marker and ages every marker. draw lays the frame, then the wall fields of layer 0,
 * then ships, items and projectiles, then the markers on top, all clipped to the frame's inside.
 * Every world offset from (cx, cy) is divided by SCALE and placed around the frame's centre.
 */
#include "game/hud_minimap.h"

#include <cstdlib>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "game/hud_data.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "object/static/behaviour_tools.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"

namespace {

// An object without a class counts as group 0.
uint32_t group_of(const GAME_OBJECT* o) { return o->get_class() ? o->get_class()->get_group() : 0; }

}  // namespace

void HUD_MINIMAP::set_world(BRISKEL* tile_engine, OBJ_HANDLER* object_handler)
{
  tiles = tile_engine;
  handler = object_handler;
}

void HUD_MINIMAP::update()
{
  // Without both world pointers no markers are added, but the existing ones still age in the loop
  // below.
  if (tiles && handler)
    for (int32_t m = 0; m < tiles->get_map_count(); ++m)
      for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(m); n; n = n->next) {
        const GAME_OBJECT* o = n->get_data();
        if (o->get_removal_countdown() == 0 && group_of(o) == ids::SHIP)
          markers.push_back(MINIMAP_MARKER{o->get_center_x(), o->get_center_y(), MARKER_TICKS});
      }
  for (auto it = markers.begin(); it != markers.end();) {
    // A new marker starts at MARKER_TICKS and loses one here in the same pass, so drawn timers run
    // from 24 down to 0; at -1 it is erased.
    if (--it->timer < 0)
      it = markers.erase(it);
    else
      ++it;
  }
}

void HUD_MINIMAP::marker_colour(int32_t timer, float* r, float* g, float* b)
{
  // f runs from 1 for a fresh marker down to 0. Worked: timer 25 gives base 127.5, r =
  // int(163.75)/255 = 163/255 and g = b = 73/255; timer 0 gives base 382.5 and r = g = b =
  // 191/255, a grey.
  const float f = float(timer) / MARKER_TICKS;
  const float base = (1.5f - f) * 255;
  *r = float(int32_t((200 * f + base) / 2)) / 255;
  *g = *b = float(int32_t((20 * f + base) / 2)) / 255;
}

void HUD_MINIMAP::draw(int32_t cx, int32_t cy, int32_t map)
{
  if (!gfx_draws() || !HUD_DATA::minimap)
    return;
  TEXTURE* frame = HUD_DATA::minimap;
  const int32_t w = frame->get_width(), h = frame->get_height();
  const int32_t x0 = screen_width - w;
  // The frame sits at the screen's right edge and at the top, so its centre is (x0 + w/2, h/2).
  const int32_t mid_x = x0 + w / 2, mid_y = h / 2;
  // Whether a world offset from the centre lands inside the frame.
  auto in_range = [w, h](int32_t dx, int32_t dy) {
    // Integer division truncates toward zero, so with w = 128 an offset of up to 519 world pixels
    // (519 / 8 = 64) still passes horizontally.
    return std::abs(dx / SCALE) <= w / 2 && std::abs(dy / SCALE) <= h / 2;
  };

  gfx_control->set_color(1, 1, 1, 0.6f);
  frame->draw(x0, 0);
  gfx_control->set_clip(x0 + 14, 2, x0 + w - 3, h - 16);

  BRS_MAP* layer = tiles ? tiles->get_map(map, 0) : nullptr;
  if (layer) {
    gfx_control->set_color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
    const int32_t size = layer->get_field_size();
    const bool endless = (layer->get_flags() & MAP_ENDLESS) != 0;
    // The window is w/2 by h/2 fields, starting w/4 and h/4 fields before the field that holds
    // (cx, cy); in_range then drops the fields outside the frame.
    const int32_t fx0 = cx / size - w / 4, fy0 = cy / size - h / 4;
    for (int32_t fy = fy0; fy < fy0 + h / 2; ++fy) {
      // Outside a bounded grid there are no fields; asking would only log.
      if (!endless && (fy < 0 || fy >= layer->get_height()))
        continue;
      for (int32_t fx = fx0; fx < fx0 + w / 2; ++fx) {
        if (!endless && (fx < 0 || fx >= layer->get_width()))
          continue;
        if (!layer->get_fieldm(fx, fy, false))
          continue;
        // The field's top-left corner relative to the centre: cx = 1000, size 32 and fx = 35 give
        // dx = 120, so px = mid_x + 15.
        const int32_t dx = fx * size - cx, dy = fy * size - cy;
        if (!in_range(dx, dy))
          continue;
        const int32_t px = mid_x + dx / SCALE, py = mid_y + dy / SCALE;
        gfx_control->rectfill(px, py, px + 1, py + 1);
      }
    }
  }

  if (handler)
    for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(map); n; n = n->next) {
      const GAME_OBJECT* o = n->get_data();
      const uint32_t group = group_of(o);
      int32_t half;
      if (group == ids::SHIP) {
        gfx_control->set_color(200 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1);
        half = 2;
      } else if (group == ids::ITEM) {
        gfx_control->set_color(20 / 255.0f, 20 / 255.0f, 200 / 255.0f, 1);
        half = 2;
      } else if (group == ids::PROJ) {
        gfx_control->set_color(170 / 255.0f, 170 / 255.0f, 20 / 255.0f, 1);
        half = 1;
      } else {
        // Objects of other groups are skipped before any bounds test.
        continue;
      }
      const int32_t dx = o->get_center_x() - cx, dy = o->get_center_y() - cy;
      if (!in_range(dx, dy))
        continue;
      const int32_t px = mid_x + dx / SCALE, py = mid_y + dy / SCALE;
      gfx_control->rectfill(px - half, py - half, px + half, py + half);
    }

  // Markers are drawn last, so they cover a ship at the same spot.
  for (const MINIMAP_MARKER& m : markers) {
    float r, g, b;
    marker_colour(m.timer, &r, &g, &b);
    const int32_t dx = m.x - cx, dy = m.y - cy;
    if (!in_range(dx, dy))
      continue;
    gfx_control->set_color(r, g, b, 1);
    const int32_t px = mid_x + dx / SCALE, py = mid_y + dy / SCALE;
    gfx_control->rectfill(px - 2, py - 2, px + 2, py + 2);
  }

  gfx_control->set_clip(-1, -1, -1, -1);
  gfx_control->set_color(1, 1, 1, 1);
}
