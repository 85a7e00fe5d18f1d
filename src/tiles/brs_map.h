#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/list.h"
#include "tiles/collider.h"

struct DATAFILE;
class BRS_FIELD;
class BRS_TILEMAN;

// Layer flags (the engine's map flags).
constexpr uint32_t MAP_VERBOSE = 0x1;  // bad positions are logged
constexpr uint32_t MAP_ENDLESS = 0x2;  // coordinates wrap; no border walls

// Fields per side of a layer; the 256-pixel collision cells of the largest
// layer (with 32-pixel fields) are numbered within 16 bits.
constexpr int32_t MAP_MIN_SIDE = 1;
constexpr int32_t MAP_MAX_SIDE = 2040;
constexpr int32_t MAP_MAX_FIELD_SIZE = 32;
constexpr int32_t COLLISION_CELL_SIZE = 256;
// How far walls sit inside the faces of solid fields, in pixels.
constexpr int32_t WALL_INSET = 5;

// The face of a solid area a wall belongs to.
enum WALL_SIDE : int32_t {
  WALL_LEFT = 0,    // faces -x
  WALL_RIGHT = 1,   // faces +x
  WALL_TOP = 2,     // faces -y
  WALL_BOTTOM = 3,  // faces +y
};

// An axis-parallel wall in layer pixels: x1 <= x2, y1 <= y2, and either
// x1 == x2 (vertical) or y1 == y2 (horizontal).
struct WALL_SEGMENT {
  int32_t x1, y1, x2, y2;
  int32_t side;
  // Set by check_collision on the nearest wall hit; cleared by the wall view.
  uint8_t hit;
};

// Bits of check_collision's answer.
constexpr uint32_t COLLIDE_VERTICAL = 0x1;    // a vertical wall was hit: undo x
constexpr uint32_t COLLIDE_HORIZONTAL = 0x2;  // a horizontal wall was hit: undo y

// One tile layer of one map: a grid of fields, drawn, animated and saved
// here. Layer 0 of a map read from a level file also holds the collision
// walls, listed per 256-pixel collision cell.
class BRS_MAP {
 public:
  explicit BRS_MAP(uint32_t flags);
  ~BRS_MAP();
  BRS_MAP(const BRS_MAP&) = delete;
  BRS_MAP& operator=(const BRS_MAP&) = delete;

  // An empty grid of w x h fields (1 .. MAP_MAX_SIDE each) of field_size
  // pixels (1 .. MAP_MAX_FIELD_SIZE). False with a log line otherwise, or
  // when memory fails; the layer is cleared either way.
  bool create(int32_t w, int32_t h, int32_t field_size);
  // Deletes every field, the preview and the walls; size 0. ID and flags stay.
  void clear();

  // The field at a grid position; on an endless layer any position wraps, on
  // a normal one a position outside gives null. With create an empty slot
  // gets a new field. Null on a layer of size 0.
  BRS_FIELD* get_fieldm(int32_t x, int32_t y, bool create);
  // The same at a pixel position (divided by the field size toward zero).
  BRS_FIELD* get_fieldm_px(int32_t px, int32_t py, bool create);
  // Wraps the position on every layer and deletes the field there.
  void remove_field(int32_t x, int32_t y);
  void remove_field_px(int32_t px, int32_t py);
  // Positions, autotile frames and the list of animated fields, after edits.
  void init_fields();

  void set_preview(int32_t px, int32_t py, int32_t index);
  void clear_preview();
  BRS_FIELD* get_preview() const { return preview; }

  // The fields visible in the screen rectangle x, y, w, h whose top-left
  // corner shows the layer pixel (scroll_x, scroll_y); clipped to it.
  void draw(int32_t x, int32_t y, int32_t w, int32_t h, int32_t scroll_x, int32_t scroll_y,
            BRS_TILEMAN* tileman);
  // One logic tick of every animated field.
  void animate();
  // After the tile array changed: new_index[old global index] is the new
  // index (-1 none) for old indices 0 .. count-1; any other index becomes -1.
  // A field left without a tile stays in the grid, empty.
  void reassign(const int32_t* new_index, int32_t count);

  // Inserts the layer as object "<map>-<layer>" and returns the datafile
  // (which may have moved); *err = 1 when it could not.
  DATAFILE* save_map(DATAFILE* dat, int32_t map, int32_t layer, uint8_t* err);
  // Reads object "<map>-<layer>" of a level file's "MAP" datafile: size,
  // ID, flags and fields; layer 0 also builds its walls.
  bool load_map(DATAFILE* dat, int32_t map, int32_t layer, BRS_TILEMAN* tileman);

  // The collision cell of a layer pixel; an endless layer wraps it, a normal
  // one answers -1 outside.
  int32_t get_cell(int32_t px, int32_t py) const;
  void compute_collision_data();
  void free_collision_data();
  bool has_collision_data() const { return has_walls; }
  // The walls the object's circles touch or crossed in this tick's move,
  // looked up in the cells of its cell list (cell_entry.h): COLLIDE_* bits.
  uint32_t check_collision(BRS_COLLIDER* object, LIST<int>* cells);
  int32_t get_wall_count() const { return int32_t(walls.size()); }
  const WALL_SEGMENT* get_walls() const { return walls.data(); }
  // The walls listed in one cell; null and 0 outside the cells.
  WALL_SEGMENT* const* get_cell_walls(int32_t cell, int32_t* count) const;

  // Sets the autotile frame of a field of this layer by its neighbours.
  void compute_autotile(BRS_FIELD* field);

  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  int32_t get_field_count() const { return field_count; }
  int32_t get_field_size() const { return field_size; }
  int32_t get_cells_x() const { return cells_x; }
  int32_t get_cells_y() const { return cells_y; }
  int32_t get_cell_count() const { return cell_count; }
  int32_t get_scroll_x() const { return scroll_x; }
  int32_t get_scroll_y() const { return scroll_y; }
  uint32_t get_id() const { return map_id; }
  void set_id(uint32_t id) { map_id = id; }
  uint32_t get_flags() const { return flags; }
  void set_endless(bool on);
  // The ID's four bytes, most significant first, for display.
  void get_id_chars(char out[4]) const;
  // The grid indices of the animated fields, as init_fields listed them.
  const std::vector<int32_t>& get_animated() const { return animated; }

 private:
  bool wrap(int32_t* x, int32_t* y) const;
  bool solid(int32_t x, int32_t y);
  bool occupied(int32_t x, int32_t y);
  void draw_walls(int32_t x, int32_t y, int32_t scroll_x, int32_t scroll_y);

  int32_t width, height;
  int32_t field_count;
  int32_t scroll_x, scroll_y;
  int32_t field_size;
  std::unique_ptr<BRS_FIELD*[]> grid;  // x + y * width; null = empty
  int32_t cells_x, cells_y;
  int32_t cell_count;
  // Every wall, then per cell the walls crossing it: cell c's walls are
  // cell_walls[cell_start[c] .. cell_start[c + 1]).
  bool has_walls;
  std::vector<WALL_SEGMENT> walls;
  std::vector<int32_t> cell_start;
  std::vector<WALL_SEGMENT*> cell_walls;
  uint32_t map_id;
  std::vector<int32_t> animated;
  BRS_FIELD* preview;
  uint32_t flags;
};
