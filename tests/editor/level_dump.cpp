/*
 * Renders a LEVEL as deterministic text so that two levels can be compared by string equality.
 * dump_level lists the tile sets, then each map's header, the fields of every layer through
 * dump_fields, and the map's planets. It ends with every object of the object handler. format and
 * four_chars build the individual lines. Planet lines are sorted within each map and object lines
 * across all maps, so the order of the underlying lists never shows in the result.
 */
#include "level_dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/level.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "tiles/briskel.h"
#include "tiles/brs_background.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"

namespace {

// Formats up to six longs into one line, and snprintf cuts anything past 159 characters. Format
// strings with fewer conversions ignore the extra zero arguments.
std::string format(const char* f, long a, long b = 0, long c = 0, long d = 0, long e = 0, long g = 0)
{
  char line[160];
  std::snprintf(line, sizeof line, f, a, b, c, d, e, g);
  return line;
}

// Spells a 32-bit ID as four characters, high byte first, with a '.' for each zero byte;
// 0x41420043 gives "AB.C".
std::string four_chars(uint32_t id)
{
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    s += char(id >> shift & 0xff ? id >> shift & 0xff : '.');
  return s;
}

void dump_fields(const BRS_MAP* layer, std::string& out)
{
  BRS_MAP* l = const_cast<BRS_MAP*>(layer);
  for (int32_t y = 0; y < l->get_height(); ++y)
    for (int32_t x = 0; x < l->get_width(); ++x) {
      BRS_FIELD* f = l->get_fieldm(x, y, false);
      // Empty positions and fields with a negative index are left out, so only set fields make
      // lines.
      if (!f || f->get_index() < 0)
        continue;
      // The frame is printed only when the field has a tile and that tile lacks TILE_GENERATED.
      const bool plain = f->get_tile() && !f->get_tile()->has_flag(TILE_GENERATED);
      out += format("  field %ld,%ld: %ld", x, y, f->get_index());
      if (plain)
        out += format(" frame %ld", f->get_frame());
      out += "\n";
    }
}

}  // namespace

std::string dump_level(const LEVEL& level)
{
  std::string out;
  BRISKEL* tiles = level.get_tileengine();
  if (!tiles)
    return "no tile engine\n";
  BRS_TILEMAN* tileman = tiles->get_tileman();
  for (int32_t i = 0; i < tileman->get_set_count(); ++i)
    out += std::string("set ") + tileman->get_set(i)->get_name() + "\n";

  for (int32_t m = 0; m < tiles->get_map_count(); ++m) {
    const BRS_MAP* ground = tiles->get_map(m, 0);
    // The ID, size and endless flag of each map are read from its layer 0. The masked comparison
    // turns the flag into 0 or 1.
    out += format("map %ld: ", m) + four_chars(ground->get_id()) +
           format(" %ldx%ld endless %ld\n", ground->get_width(), ground->get_height(),
                  (ground->get_flags() & MAP_ENDLESS) != 0);
    for (int32_t layer = 0; layer < tiles->get_layer_count(); ++layer) {
      out += format(" layer %ld\n", layer);
      dump_fields(tiles->get_map(m, layer), out);
    }
    std::vector<std::string> planets;
    if (LIST<PLANET>* list = tiles->get_background()->get_planet_list(m))
      for (LIST_NODE<PLANET>* n = list->first(); n; n = n->next)
        planets.push_back(format(" planet %ld at %ld,%ld\n", n->get_data()->type, long(n->get_data()->x),
                                 long(n->get_data()->y)));
    // Whole lines are sorted as text, so the order is byte order with the type first: "planet 10"
    // sorts before "planet 2".
    std::sort(planets.begin(), planets.end());
    for (const std::string& p : planets)
      out += p;
  }

  std::vector<std::string> objects;
  if (OBJ_HANDLER* handler = level.get_obj_handler())
    for (int32_t m = 0; m < handler->get_map_count(); ++m)
      for (LIST_NODE<GAME_OBJECT>* n = handler->first_object_node(m); n; n = n->next) {
        const GAME_OBJECT* o = n->get_data();
        // Scale goes out as rounded thousandths, so 1.25 prints as 1250, and a float difference
        // below half a thousandth leaves the dump unchanged.
        objects.push_back("object " + four_chars(o->get_class()->get_id()) +
                          format(" map %ld at %ld,%ld angle %ld scale %ld hp %ld\n", o->get_map(), o->get_x(),
                                 o->get_y(), long(o->get_angle()), std::lround(o->get_scale() * 1000),
                                 o->get_hit_points()));
      }
  std::sort(objects.begin(), objects.end());
  for (const std::string& o : objects)
    out += o;
  return out;
}
