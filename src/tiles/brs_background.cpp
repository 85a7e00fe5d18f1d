/*
 * Draws the space behind a level's maps in four passes: distant stars as tinted dots, small star
 * tiles, a repeated fog texture and the planets of one map. init loads the planet and small-star
 * tile sets and the fog datafile, then scatters the stars. draw compares the scroll position with
 * the last one it saw and lets scroll_stars move stars and fog by the difference before drawing.
 * Planet lists are kept by map index and are added and removed by add_map and remove_map in step
 * with the owning engine's maps. clear releases everything and is run by both init and the
 * destructor.
 */
#include "tiles/brs_background.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "tiles/brs_tile.h"
#include "tiles/brs_tileset.h"
#include "tiles/tile_codes.h"
#include "tiles/tile_props.h"

namespace {

// The fog's starting offset, used after construction and after a jump large enough to rescatter
// the stars.
constexpr float FOG_RESET = -1024.0f;
// The side each fog copy is drawn at, and the period by which the fog offset wraps.
constexpr int32_t FOG_TILE = 512;

// Whether the program-wide screen has room for stars (the dedicated server
// has no screen).
bool have_screen() { return screen_width >= 1 && screen_height >= 1; }

// A set of the tile-set folder, or null with a log line.
BRS_TILESET* load_set(const char* name, const char* no_memory)
{
  BRS_TILESET* set = new (std::nothrow) BRS_TILESET;
  if (!set) {
    system_log_level(LOG_LEVEL_ERROR, "%s", no_memory);
    return nullptr;
  }
  if (!set->load(name)) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: unable to load %s", name ? name : "");
    delete set;
    return nullptr;
  }
  return set;
}

void free_planets(LIST<PLANET>* list)
{
  // The nodes hold raw PLANET pointers, so each planet is deleted before the list forgets them.
  for (LIST_NODE<PLANET>* n = list->first(); n; n = n->next)
    delete n->get_data();
  list->clear();
}

}  // namespace

BRS_BACKGROUND::BRS_BACKGROUND()
    : small_star_count(0),
      star_count(0),
      planet_set(nullptr),
      planet_set_name{},
      small_star_set(nullptr),
      small_star_set_name{},
      fog_datafile(nullptr),
      fog_texture(nullptr),
      fog_x(FOG_RESET),
      fog_y(FOG_RESET),
      last_scroll_x(-1),
      last_scroll_y(-1)
{
}

BRS_BACKGROUND::~BRS_BACKGROUND() { clear(); }

void BRS_BACKGROUND::free_sets()
{
  small_stars.reset();
  small_star_count = 0;
  delete planet_set;
  planet_set = nullptr;
  delete small_star_set;
  small_star_set = nullptr;
}

void BRS_BACKGROUND::clear()
{
  clear_maps();
  free_sets();
  stars.reset();
  star_count = 0;
  planet_set_name[0] = small_star_set_name[0] = 0;
  if (fog_texture && gfx_control)
    gfx_control->delete_texture(fog_texture);
  fog_texture = nullptr;
  if (fog_datafile)
    unload_datafile(fog_datafile);
  fog_datafile = nullptr;
}

bool BRS_BACKGROUND::init(int32_t count, const char* planet_name, const char* small_name)
{
  // clear also empties the planet lists, so a repeated init starts with no maps.
  clear();
  if (count < 0)
    count = 0;
  // One spare element lets a count of 0 still allocate, and () zeroes every star.
  stars.reset(new (std::nothrow) STAR[size_t(count) + 1]());
  if (!stars) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_BACKGROUND: unable to allocate memory for stars");
    return false;
  }
  star_count = count;

  planet_set = load_set(planet_name, "BRS_BACKGROUND: unable to create background tileset");
  // The small-star set is only tried after the planet set has loaded; a failure of either clears
  // everything.
  small_star_set = planet_set ? load_set(small_name, "BRS_BACKGROUND: unable to create background tileset(small)")
                              : nullptr;
  if (!small_star_set) {
    clear();
    return false;
  }
  // Only size - 1 bytes are copied, and the last byte, zeroed by the constructor, is never
  // written, so the names stay terminated; longer names are cut short.
  std::strncpy(planet_set_name, planet_name, sizeof planet_set_name - 1);
  std::strncpy(small_star_set_name, small_name, sizeof small_star_set_name - 1);

  small_star_count = small_star_set->get_tile_count();
  small_stars.reset(new (std::nothrow) SMALL_STAR[size_t(small_star_count) + 1]());
  // From here on, a failed allocation or a missing fog file ends the program instead of returning
  // false.
  if (!small_stars)
    fatal_error("BRS_BACKGROUND: unable to allocate memory for small stars");
  for (int32_t i = 0; i < small_star_count; ++i)
    small_stars[i].tile = small_star_set->get_tile(i);

  char path[256];
  if (!data_path(path, sizeof path, "gfx", "spacefog.vrn") || !(fog_datafile = load_datafile(path)))
    fatal_error("BRS_BACKGROUND: init(): unable to open '%s'", path);
  DATAFILE* red = find_datafile_object(fog_datafile, "RED");
  if (!red || uint32_t(red->type) != TILE_TYPE_BMP)
    fatal_error("BRS_BACKGROUND: init(): can't find 'RED' in '%s'", path);
  if (gfx_control)
    fog_texture = gfx_control->create_texture(static_cast<BITMAP*>(red->dat), prop_text(red, TILE_PROP_NAME));

  randomize_stars();
  return true;
}

void BRS_BACKGROUND::randomize_stars()
{
  // Without a screen, the modulo by screen_width below would divide by zero.
  if (!have_screen())
    return;
  for (int32_t i = 0; i < star_count; ++i) {
    STAR& s = stars[i];
    // The order of the draws is part of the sky a seed makes.
    s.x = float(std::rand() % screen_width);
    s.y = float(std::rand() % screen_height);
    // Depth comes from up to four draws: a below 80 followed by m below 20 gives depth 20;
    // otherwise b below 80 gives a random depth from 0 to 99, and anything else gives 80.
    const int a = std::rand() % 100;
    const int m = a >= 80 ? 80 : std::rand() % 100;
    if (m < 20) {
      s.depth = 20;
    } else {
      const int b = std::rand() % 100;
      s.depth = b < 80 ? float(std::rand() % 100) : 80.0f;
    }
    s.tile = 0;
  }
  for (int32_t i = 0; i < small_star_count; ++i) {
    small_stars[i].x = float(std::rand() % screen_width);
    small_stars[i].y = float(std::rand() % screen_height);
  }
}

void BRS_BACKGROUND::scroll_stars(float dx, float dy, int32_t view_w, int32_t view_h)
{
  if (!have_screen())
    return;
  // A move of a whole screen or more is treated as a jump: the stars are scattered afresh and the
  // fog starts over.
  if (std::fabs(dx) >= float(screen_width) || std::fabs(dy) >= float(screen_height)) {
    randomize_stars();
    fog_x = fog_y = FOG_RESET;
    return;
  }
  fog_x += dx / 2.5f;
  fog_y += dy / 2.5f;
  // Each offset is kept between -512 and 0, so the first fog copy starts at or before the view's
  // edge: fog_x -10 moved by dx 30 becomes -10 + 12 = 2, then 2 - 512 = -510.
  for (float* f : {&fog_x, &fog_y}) {
    if (*f > 0)
      *f -= FOG_TILE;
    else if (*f < -FOG_TILE)
      *f += FOG_TILE;
  }

  const float w = float(view_w), h = float(view_h);
  for (int32_t i = 0; i < star_count; ++i) {
    STAR& s = stars[i];
    // Deeper stars move more slowly: depth 0 divides the scroll by 3, depth 99 divides it by 6.
    const float slow = s.depth / 33.0f + 3.0f;
    s.x += dx / slow;
    s.y += dy / slow;
    // A star that leaves one side comes back on the opposite side with a fresh random coordinate
    // along that side, so the sky does not repeat.
    if (s.x > w) {
      s.x -= w;
      s.y = float(std::rand() % screen_height);
    } else if (s.x < 0) {
      s.x += w;
      s.y = float(std::rand() % screen_height);
    }
    if (s.y > h) {
      s.y -= h;
      s.x = float(std::rand() % screen_width);
    } else if (s.y < 0) {
      s.y += h;
      s.x = float(std::rand() % screen_width);
    }
  }

  // Small stars wrap a sixth of the view beyond its edges, so their own size
  // never makes them pop at the border.
  const float mw = float(view_w / 6), mh = float(view_h / 6);
  for (int32_t i = 0; i < small_star_count; ++i) {
    SMALL_STAR& s = small_stars[i];
    // All small stars share one speed, the scroll divided by 3.6; with a 640-wide view mw is 106,
    // so they wrap beyond 746 or below -106.
    s.x += dx / 3.6f;
    s.y += dy / 3.6f;
    if (s.x > w + mw) {
      s.x -= w + mw;
      s.y = float(std::rand() % screen_height);
    } else if (s.x < -mw) {
      s.x += w + mw;
      s.y = float(std::rand() % screen_height);
    }
    if (s.y > h + mh) {
      s.y -= h + mh;
      s.x = float(std::rand() % screen_width);
    } else if (s.y < -mh) {
      s.y += h + mh;
      s.x = float(std::rand() % screen_width);
    }
  }
}

void BRS_BACKGROUND::draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y,
                          int32_t map)
{
  // The delta is taken in 64 bits and negated, so scrolling from 90 to 100 moves the stars by -10;
  // a change of a screen or more rescatters them instead.
  if (scroll_x != last_scroll_x || scroll_y != last_scroll_y) {
    scroll_stars(-float(int64_t(scroll_x) - last_scroll_x), -float(int64_t(scroll_y) - last_scroll_y), w, h);
    last_scroll_x = scroll_x;
    last_scroll_y = scroll_y;
  }
  // The star movement above runs even without graphics, so positions keep up with the scroll.
  if (!gfx_control)
    return;

  // Every distant star shows small star 0, brighter the nearer it is; the
  // deep ones are not drawn at all.
  BRS_TILE* dot = small_star_set ? small_star_set->get_tile(0) : nullptr;
  TEXTURE* dot_image = dot ? dot->get_image(0, 0) : nullptr;
  if (dot_image)
    for (int32_t i = 0; i < star_count; ++i) {
      const STAR& s = stars[i];
      // Brightness is 10 / depth: depth 20 draws at 0.5, depth 25 or more gives 0.4 or less and is
      // skipped, and depth 0 draws at full brightness.
      const float b = s.depth > 0 ? 10.0f / s.depth : 1.0f;
      if (b <= 0.4f)
        continue;
      gfx_control->set_color(b, b, b, 1.0f);
      dot_image->draw(int32_t(float(x) + s.x), int32_t(float(y) + s.y));
    }
  for (int32_t i = 0; i < small_star_count; ++i) {
    const SMALL_STAR& s = small_stars[i];
    if (s.tile)
      s.tile->draw(int32_t(float(x) + s.x), int32_t(float(y) + s.y), 1.0f, 0, 0);
  }

  gfx_control->set_color(1.0f, 1.0f, 1.0f, 1.0f);
  if (fog_texture) {
    // The fog's tiles start at its own offset, whatever the view's corner.
    const int32_t tw = fog_texture->get_width(), th = fog_texture->get_height();
    // Copies are drawn until the view plus one texture size is covered.
    for (int32_t fy = int32_t(fog_y); fy < h + th; fy += FOG_TILE)
      for (int32_t fx = int32_t(fog_x); fx < w + tw; fx += FOG_TILE)
        fog_texture->draw_scaled(fx, fy, FOG_TILE, FOG_TILE);
  }

  LIST<PLANET>* planets = get_planet_list(map);
  if (!planets)
    return;
  gfx_control->set_color(1.0f, 1.0f, 1.0f, 1.0f);
  for (LIST_NODE<PLANET>* n = planets->first(); n; n = n->next) {
    const PLANET* p = n->get_data();
    TEXTURE* image = p->tile ? p->tile->get_image(0, 0) : nullptr;
    if (!image)
      continue;
    // Half the scroll speed: the planets lie between the stars and the map.
    const double left = double(x) + double(p->x) - double(scroll_x / 2);
    const double top = double(y) + double(p->y) - double(scroll_y / 2);
    if (left + image->get_width() < x || left > double(x) + w || top + image->get_height() < y ||
        top > double(y) + h)
      continue;
    image->draw(int32_t(left), int32_t(top));
  }
}

void BRS_BACKGROUND::add_map()
{
  std::unique_ptr<LIST<PLANET>> list(new (std::nothrow) LIST<PLANET>);
  if (!list)
    fatal_error("BRS_BACKGROUND: unable to allocate memory for a planet list");
  planet_lists.push_back(std::move(list));
}

void BRS_BACKGROUND::remove_map(int32_t index)
{
  if (index < 0 || index >= int32_t(planet_lists.size()))
    return;
  free_planets(planet_lists[size_t(index)].get());
  planet_lists.erase(planet_lists.begin() + index);
}

void BRS_BACKGROUND::clear_maps()
{
  while (!planet_lists.empty())
    remove_map(0);
}

LIST<PLANET>* BRS_BACKGROUND::get_planet_list(int32_t map) const
{
  return map >= 0 && map < int32_t(planet_lists.size()) ? planet_lists[size_t(map)].get() : nullptr;
}

void BRS_BACKGROUND::add_planet(int32_t map, float x, float y, int32_t type)
{
  LIST<PLANET>* list = get_planet_list(map);
  BRS_TILE* tile = planet_set ? planet_set->get_tile(type) : nullptr;
  // An unknown map, or a type for which the planet set gives no tile, adds nothing and writes no
  // log line.
  if (!list || !tile)
    return;
  PLANET* p = new (std::nothrow) PLANET{x, y, tile, type};
  if (!p || !list->append(p))
    fatal_error("BRS_BACKGROUND: unable to allocate memory for a planet");
}

void BRS_BACKGROUND::remove_planet_at(int32_t map, float x, float y)
{
  LIST<PLANET>* list = get_planet_list(map);
  if (!list)
    return;
  // The search runs from the last planet, which draw paints on top, so the topmost planet under
  // the point is removed. The point is compared with the stored position, without draw's
  // half-scroll shift, and points exactly on an edge don't count.
  for (LIST_NODE<PLANET>* n = list->last(); n; n = n->prev) {
    PLANET* p = n->get_data();
    TEXTURE* image = p->tile ? p->tile->get_image(0, 0) : nullptr;
    if (!image)
      continue;
    if (p->x < x && x < p->x + image->get_width() && p->y < y && y < p->y + image->get_height()) {
      list->remove(n);
      delete p;
      return;
    }
  }
}
