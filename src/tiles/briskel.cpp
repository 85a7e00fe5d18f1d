/*
 * Holds the tile manager, the background and a vector of maps, each map being a vector of exactly
 * `layers` BRS_MAP objects, and routes the program's map calls to them. The constructor runs init.
 * create_maps appends a map and a planet list together, and remove_map and clear drop both, so map
 * i and the background's planet list i stay paired. Drawing, animation, collision and preview
 * calls resolve a (map, layer) pair through get_map, which yields null for a pair outside the
 * maps.
 */
#include "tiles/briskel.h"

#include <new>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "tiles/brs_background.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"
#include "tiles/brs_tileset.h"

BRISKEL::BRISKEL(int32_t field_size_, int32_t layers_, uint32_t map_flags_)
    : ok(false),
      layers(layers_),
      field_size(field_size_),
      preview_map(-1),
      preview_layer(-1),
      map_flags(map_flags_)
{
  // A failed init leaves whatever it already made in place; the destructor's shutdown releases it.
  ok = init();
}

BRISKEL::~BRISKEL() { shutdown(); }

bool BRISKEL::init()
{
  // nothrow new yields null instead of throwing, and each check below turns that into a log line
  // and false.
  tileman.reset(new (std::nothrow) BRS_TILEMAN(map_flags));
  if (!tileman) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL::init(): unable to create BRS_TILEMAN");
    return false;
  }
  background.reset(new (std::nothrow) BRS_BACKGROUND);
  if (!background) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL::init(): unable to create BRS_BACKGROUND");
    return false;
  }
  // Without a video mode (the dedicated server) the width is 0 or -1: no
  // stars.
  const int32_t stars = screen_width > 0 ? screen_width / 2 : 0;
  if (!background->init(stars, "../b_stars.vrn", "../s_stars.vrn")) {
    system_log_level(LOG_LEVEL_ERROR, "BRISKEL::init(): unable to init BRS_BACKGROUND");
    return false;
  }
  return true;
}

void BRISKEL::shutdown()
{
  // The maps go first: their fields let go of tiles that the sets own.
  clear();
  tileman.reset();
  background.reset();
}

bool BRISKEL::create_maps(int32_t w, int32_t h)
{
  // Layers are gathered here first: when any of them fails, made is dropped whole on return, so
  // neither maps nor the planet lists ever get a partial map.
  LAYERS made;
  bool failed = false;
  for (int32_t l = 0; l < layers; ++l) {
    std::unique_ptr<BRS_MAP> layer(new (std::nothrow) BRS_MAP(map_flags));
    if (!layer) {
      system_log_level(LOG_LEVEL_ERROR, "BRISKEL::create_maps(): unable to create BRS_MAP");
      failed = true;
      continue;
    }
    // A layer that fails create is still kept in made; only the failed flag decides the outcome.
    if (!layer->create(w, h, field_size))
      failed = true;
    made.push_back(std::move(layer));
  }
  if (failed)
    return false;
  maps.push_back(std::move(made));
  if (background)
    background->add_map();
  return true;
}

void BRISKEL::remove_map(int32_t index)
{
  if (index < 0 || index >= int32_t(maps.size()))
    return;
  // Erasing shifts every later map down by one, as the background's remove_map does with its
  // lists.
  maps.erase(maps.begin() + index);
  if (background)
    background->remove_map(index);
}

void BRISKEL::clear()
{
  maps.clear();
  if (tileman)
    tileman->reset_usage();
  if (background)
    background->clear_maps();
}

BRS_MAP* BRISKEL::get_map(int32_t map, int32_t layer) const
{
  // Having no maps at all is an expected state, so it returns null without a warning.
  if (maps.empty())
    return nullptr;
  if (map < 0 || map >= int32_t(maps.size()) || layer < 0 || layer >= layers) {
    system_log_level(LOG_LEVEL_WARNING, "BRISKEL::get_map(): invalid access ( map: %d, layer: %d )", map, layer);
    return nullptr;
  }
  return maps[size_t(map)][size_t(layer)].get();
}

BRS_MAP* BRISKEL::find_map_by_id(uint32_t id) const
{
  // Only layer 0 is compared, and maps whose layer list is empty are skipped.
  for (const LAYERS& m : maps)
    if (!m.empty() && m[0]->get_id() == id)
      return m[0].get();
  return nullptr;
}

void BRISKEL::draw_map(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y, int32_t map,
                       int32_t layer)
{
  BRS_MAP* m = get_map(map, layer);
  if (m)
    m->draw(x, y, w, h, scroll_x, scroll_y, tileman.get());
}

void BRISKEL::draw_background(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y,
                              int32_t map)
{
  if (!background)
    return;
  // The clip limits only the background's drawing and is set again with the -1 arguments once it
  // is done.
  if (gfx_control)
    gfx_control->set_clip(x, y, x + w, y + h);
  background->draw(x, y, w, h, scroll_x, scroll_y, map);
  if (gfx_control)
    gfx_control->set_clip(-1, 0, 0, 0);
}

void BRISKEL::animate()
{
  for (LAYERS& m : maps)
    for (std::unique_ptr<BRS_MAP>& layer : m)
      layer->animate();
}

uint32_t BRISKEL::check_collision(BRS_COLLIDER* object, int32_t map, int32_t layer, LIST<int>* cells)
{
  BRS_MAP* m = get_map(map, layer);
  return m ? m->check_collision(object, cells) : 0;
}

void BRISKEL::reassign_tiles()
{
  if (!tileman)
    return;
  std::unique_ptr<int32_t[]> table;
  int32_t count = 0;
  // Each entry of table names the old index of new position i; a negative entry has none and is
  // skipped.
  if (!tileman->create_reassign_table(&table, &count))
    return;
  // The table gives each new position's old index; the layers want the
  // inverse, so it is built once here rather than searched per field.
  int32_t old_count = 0;
  // old_count is the largest old index plus one: table {2, -1, 0, 2} gives 3, and the loops below
  // then yield new_index {2, -1, 0}, so old tile 1 maps to -1 and old tile 2 maps to new 0.
  for (int32_t i = 0; i < count; ++i)
    if (table[i] >= old_count)
      old_count = table[i] + 1;
  // The one extra element lets an empty table still allocate.
  std::unique_ptr<int32_t[]> new_index(new (std::nothrow) int32_t[size_t(old_count) + 1]);
  if (!new_index) {
    system_log_level(LOG_LEVEL_ERROR, "BRS_TILEMAN::create_reassign_table(): unable to alloc memory for table");
    return;
  }
  for (int32_t i = 0; i < old_count; ++i)
    new_index[i] = -1;
  // The first tile that had an old index keeps it.
  for (int32_t i = count - 1; i >= 0; --i)
    if (table[i] >= 0)
      new_index[table[i]] = i;
  for (LAYERS& m : maps)
    for (std::unique_ptr<BRS_MAP>& layer : m)
      layer->reassign(new_index.get(), old_count);
}

void BRISKEL::set_preview(int32_t px, int32_t py, int32_t index, int32_t map, int32_t layer)
{
  clear_preview();
  // The pair is stored before get_map checks it, so a later clear_preview looks up this same pair.
  preview_map = map;
  preview_layer = layer;
  BRS_MAP* m = get_map(map, layer);
  if (m)
    m->set_preview(px, py, index);
}

void BRISKEL::clear_preview()
{
  // A negative value means no preview was ever set; the constructor starts both at -1.
  if (preview_map < 0 || preview_layer < 0)
    return;
  BRS_MAP* m = get_map(preview_map, preview_layer);
  if (m)
    m->clear_preview();
}

int32_t BRISKEL::get_planet_type_count() const
{
  const BRS_TILESET* set = background ? background->get_planet_set() : nullptr;
  // Yields 0 when there is no background or it has no planet set.
  return set ? set->get_tile_count() : 0;
}

BRS_TILE* BRISKEL::get_planet_type(int32_t index) const
{
  const BRS_TILESET* set = background ? background->get_planet_set() : nullptr;
  return set ? set->get_tile(index) : nullptr;
}
