#include <cmath>
#include <cstdio>
#include <string>

#include "dfedit/dfedit.h"
#include "mkdata/draw.h"
#include "mkdata/fonts.h"
#include "mkdata/mkdata.h"

// The GUI toolkit's look, one datafile for the front-end menu and one for the
// editor: amber lines on dark panels. Both hold the same objects; only the
// panel fill differs (tiled in the menu, stretched in the editor).

namespace {

constexpr COLOUR dark{16, 12, 6, 255};
constexpr COLOUR amber{140, 100, 10, 255};   // the toolkit's normal colour
constexpr COLOUR bright{210, 150, 24, 255};  // its highlight colour
constexpr COLOUR outline{20, 16, 10, 255};
constexpr COLOUR cursor_white{250, 250, 250, 255};
constexpr int PANEL_ALPHA = 200;
constexpr int PIECE = 4;  // corners and edges; scroll bars 10 px wide need at most 5

// Text heights the widgets are laid out for.
constexpr int NORMAL_FONT_HEIGHT = 14;
constexpr int TOOLTIP_FONT_HEIGHT = 12;

struct PANEL_LOOK {
  COLOUR border;
  COLOUR inside;  // what the border pieces show inside the border line
};

// Across a border piece from the outside in: the line, a shade of it, then
// the inside. d is the distance from the piece's inner edge (or, in a corner,
// from its inner corner), so corners come out round and meet the edges.
COLOUR border_colour(const PANEL_LOOK& look, double d)
{
  if (d > 4.0)
    return COLOUR{255, 0, 255, 0};
  if (d > 3.0)
    return look.border;
  if (d > 2.0)
    return mix(look.border, with_alpha(look.inside, 255), 0.55);
  return look.inside;
}

enum class SIDE { LEFT, RIGHT, UP, DOWN };

BITMAP* draw_edge(const PANEL_LOOK& look, SIDE side)
{
  BITMAP* bmp = make_rgba_bitmap(PIECE, PIECE);
  for (int y = 0; y < PIECE; y++)
    for (int x = 0; x < PIECE; x++) {
      int across = 0;  // pixels from the outside
      switch (side) {
        case SIDE::LEFT: across = x; break;
        case SIDE::RIGHT: across = PIECE - 1 - x; break;
        case SIDE::UP: across = y; break;
        case SIDE::DOWN: across = PIECE - 1 - y; break;
      }
      putpixel(bmp, x, y, to_pixel(border_colour(look, PIECE - (across + 0.5))));
    }
  return bmp;
}

BITMAP* draw_corner(const PANEL_LOOK& look, bool right, bool down)
{
  BITMAP* bmp = make_rgba_bitmap(PIECE, PIECE);
  for (int y = 0; y < PIECE; y++)
    for (int x = 0; x < PIECE; x++) {
      const int ax = right ? PIECE - 1 - x : x;
      const int ay = down ? PIECE - 1 - y : y;
      const double d = std::hypot(PIECE - (ax + 0.5), PIECE - (ay + 0.5));
      putpixel(bmp, x, y, to_pixel(border_colour(look, d)));
    }
  return bmp;
}

// The panel fill: dark, see-through, with faint diagonal lines whose period
// divides the size, so tiles meet without seams.
BITMAP* draw_panel_fill(int size, COLOUR inside)
{
  BITMAP* bmp = make_rgba_bitmap(size, size);
  fill(bmp, inside);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      if ((x + y) % 8 == 0)
        blend_pixel(bmp, x, y, with_alpha(amber, PANEL_ALPHA), 0.12);
  return bmp;
}

BITMAP* draw_gradient(int size, COLOUR top, COLOUR bottom)
{
  BITMAP* bmp = make_rgba_bitmap(size, size);
  vertical_gradient(bmp, top, bottom);
  return bmp;
}

BITMAP* draw_checkbox(bool on, bool high)
{
  BITMAP* bmp = make_rgba_bitmap(16, 16);
  vertical_gradient(bmp, high ? COLOUR{48, 36, 12, 255} : COLOUR{30, 22, 8, 255}, dark);
  const int frame = to_pixel(high ? bright : amber);
  rect(bmp, 0, 0, 15, 15, frame);
  rect(bmp, 1, 1, 14, 14, to_pixel(mix(high ? bright : amber, dark, 0.6)));
  if (on) {
    const int tick = to_pixel(high ? COLOUR{255, 220, 120, 255} : bright);
    for (int t = 0; t < 2; t++) {
      line(bmp, 4, 7 + t, 7, 10 + t, tick);
      line(bmp, 7, 10 + t, 12, 4 + t, tick);
    }
  }
  return bmp;
}

BITMAP* draw_scroll_knob(COLOUR c)
{
  BITMAP* bmp = make_rgba_bitmap(8, 8);
  vertical_gradient(bmp, c, mix(c, dark, 0.45));
  rect(bmp, 0, 0, 7, 7, to_pixel(mix(c, dark, 0.7)));
  return bmp;
}

// A cursor from a shape drawn in 1 on an 8-bit mask: white inside, a dark
// line around it, transparent elsewhere.
BITMAP* outline_cursor(BITMAP* mask)
{
  BITMAP* bmp = make_rgba_bitmap(mask->w, mask->h);
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++) {
      if (getpixel(mask, x, y) == 1) {
        putpixel(bmp, x, y, to_pixel(cursor_white));
        continue;
      }
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; dy++)
        for (int dx = -1; dx <= 1 && !near; dx++)
          near = getpixel(mask, x + dx, y + dy) == 1;
      if (near)
        putpixel(bmp, x, y, to_pixel(outline));
    }
  destroy_bitmap(mask);
  return bmp;
}

BITMAP* new_mask(int size)
{
  BITMAP* mask = create_bitmap_ex(8, size, size);
  clear_to_color(mask, 0);
  return mask;
}

void fill_polygon(BITMAP* mask, std::initializer_list<int> xy)
{
  polygon(mask, int(xy.size() / 2), xy.begin(), 1);
}

// Tip at (0, 0).
BITMAP* draw_arrow_cursor()
{
  BITMAP* mask = new_mask(16);
  fill_polygon(mask, {1, 1, 1, 12, 4, 9, 7, 14, 9, 13, 6, 8, 10, 8});
  return outline_cursor(mask);
}

// A double arrow along the diagonal from (0, 0).
BITMAP* draw_scale_cursor()
{
  BITMAP* mask = new_mask(16);
  fill_polygon(mask, {1, 1, 7, 1, 1, 7});
  fill_polygon(mask, {14, 14, 8, 14, 14, 8});
  fill_polygon(mask, {3, 4, 4, 3, 12, 11, 11, 12});
  return outline_cursor(mask);
}

// The 32 by 32 cursors are centred on (16, 16).
BITMAP* draw_busy_cursor()
{
  BITMAP* mask = new_mask(32);
  rectfill(mask, 8, 4, 24, 6, 1);
  rectfill(mask, 8, 26, 24, 28, 1);
  fill_polygon(mask, {10, 7, 22, 7, 16, 16});
  fill_polygon(mask, {16, 16, 22, 25, 10, 25});
  return outline_cursor(mask);
}

BITMAP* draw_move_cursor()
{
  BITMAP* mask = new_mask(32);
  rectfill(mask, 7, 15, 25, 17, 1);
  rectfill(mask, 15, 7, 17, 25, 1);
  fill_polygon(mask, {16, 2, 11, 8, 21, 8});
  fill_polygon(mask, {16, 30, 11, 24, 21, 24});
  fill_polygon(mask, {2, 16, 8, 11, 8, 21});
  fill_polygon(mask, {30, 16, 24, 11, 24, 21});
  return outline_cursor(mask);
}

BITMAP* draw_rotate_cursor()
{
  BITMAP* mask = new_mask(32);
  // Three quarters of a ring, open at the top right, with a head at its end.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      const double d = std::hypot(dx, dy);
      if (d >= 7.5 && d <= 10.5 && !(dx > 0 && dy < 0))
        putpixel(mask, x, y, 1);
    }
  fill_polygon(mask, {16, 1, 22, 6, 16, 11});
  return outline_cursor(mask);
}

struct PIECE_SET {
  const char* prefix;
  PANEL_LOOK look;
};

// The nine pieces of a set; the fill is made by the caller.
DATAFILE* add_piece_set(DATAFILE* dat, const PIECE_SET& set, BITMAP* fill_bitmap, bool tiled)
{
  struct NAMED {
    const char* suffix;
    BITMAP* bmp;
  };
  const NAMED pieces[] = {
      {"FILL", fill_bitmap},
      {"LEFTUP", draw_corner(set.look, false, false)},
      {"LEFTDOWN", draw_corner(set.look, false, true)},
      {"RIGHTUP", draw_corner(set.look, true, false)},
      {"RIGHTDOWN", draw_corner(set.look, true, true)},
      {"LEFT", draw_edge(set.look, SIDE::LEFT)},
      {"RIGHT", draw_edge(set.look, SIDE::RIGHT)},
      {"UP", draw_edge(set.look, SIDE::UP)},
      {"DOWN", draw_edge(set.look, SIDE::DOWN)},
  };
  for (const NAMED& p : pieces) {
    const std::string name = std::string(set.prefix) + "_" + p.suffix;
    DATAFILE* object = nullptr;
    dat = dfedit_insert_object(dat, &object, name.c_str(), DAT_BITMAP, p.bmp, 0);
    if (tiled && p.bmp == fill_bitmap)
      dfedit_set_property(object, DAT_ID('T', 'I', 'L', 'E'), "1");
  }
  return dat;
}

bool write_gui_datafile(const MKDATA& out, const char* file, int panel_fill_size, bool panel_tiled)
{
  FONT* normal = render_font_of_height(FONT_SANS, NORMAL_FONT_HEIGHT);
  FONT* list = normal ? render_font_of_height(FONT_SANS, NORMAL_FONT_HEIGHT) : nullptr;
  FONT* tooltip = list ? render_font_of_height(FONT_SANS, TOOLTIP_FONT_HEIGHT) : nullptr;
  if (!tooltip) {
    for (FONT* f : {normal, list})
      if (f)
        destroy_font(f);
    return false;
  }

  const COLOUR panel_inside = with_alpha(dark, PANEL_ALPHA);
  const COLOUR button_top{74, 54, 14, 255}, button_bottom{28, 20, 6, 255};
  const COLOUR lit_top{116, 84, 22, 255}, lit_bottom{52, 38, 10, 255};
  const COLOUR button_middle = mix(button_top, button_bottom, 0.5);
  const COLOUR lit_middle = mix(lit_top, lit_bottom, 0.5);

  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = add_piece_set(dat, {"BOX", {amber, panel_inside}}, draw_panel_fill(panel_fill_size, panel_inside),
                      panel_tiled);
  dat = add_piece_set(dat, {"BOXH", {bright, panel_inside}}, draw_panel_fill(panel_fill_size, panel_inside),
                      panel_tiled);
  dat = add_piece_set(dat, {"BUT", {amber, button_middle}}, draw_gradient(16, button_top, button_bottom), false);
  dat = add_piece_set(dat, {"BUTH", {bright, lit_middle}}, draw_gradient(16, lit_top, lit_bottom), false);
  dat = add_piece_set(dat, {"BUTP", {bright, button_middle}}, draw_gradient(16, button_bottom, button_top),
                      false);

  dat = dfedit_insert_object(dat, nullptr, "CHECKBOX_OFF", DAT_BITMAP, draw_checkbox(false, false), 0);
  dat = dfedit_insert_object(dat, nullptr, "CHECKBOX_OFF_HIGH", DAT_BITMAP, draw_checkbox(false, true), 0);
  dat = dfedit_insert_object(dat, nullptr, "CHECKBOX_ON", DAT_BITMAP, draw_checkbox(true, false), 0);
  dat = dfedit_insert_object(dat, nullptr, "CHECKBOX_ON_HIGH", DAT_BITMAP, draw_checkbox(true, true), 0);
  dat = dfedit_insert_object(dat, nullptr, "SCROLLBUTTON_NORMAL", DAT_BITMAP, draw_scroll_knob(amber), 0);
  dat = dfedit_insert_object(dat, nullptr, "SCROLLBUTTON_HIGH", DAT_BITMAP, draw_scroll_knob(bright), 0);
  dat = dfedit_insert_object(dat, nullptr, "SCROLLBUTTON_PRESSED", DAT_BITMAP,
                             draw_scroll_knob(mix(amber, dark, 0.35)), 0);
  dat = dfedit_insert_object(dat, nullptr, "MOUSE_NORMAL", DAT_BITMAP, draw_arrow_cursor(), 0);
  dat = dfedit_insert_object(dat, nullptr, "MOUSE_BUSY", DAT_BITMAP, draw_busy_cursor(), 0);
  dat = dfedit_insert_object(dat, nullptr, "MOUSE_MOVE", DAT_BITMAP, draw_move_cursor(), 0);
  dat = dfedit_insert_object(dat, nullptr, "MOUSE_ROTATE", DAT_BITMAP, draw_rotate_cursor(), 0);
  dat = dfedit_insert_object(dat, nullptr, "MOUSE_SCALE", DAT_BITMAP, draw_scale_cursor(), 0);

  dat = dfedit_insert_object(dat, nullptr, "NORMAL_FONT", DAT_FONT, normal, 0);
  dat = dfedit_insert_object(dat, nullptr, "LIST_FONT_NORMAL", DAT_FONT, list, 0);
  dat = dfedit_insert_object(dat, nullptr, "TOOLTIP_FONT", DAT_FONT, tooltip, 0);
  return out.write_datafile(file, dat);
}

}  // namespace

bool gen_gui_datafiles(const MKDATA& out)
{
  if (!out.make_dir("gfx"))
    return false;
  return write_gui_datafile(out, "gfx/menugui.vrn", 32, true) &&
         write_gui_datafile(out, "gfx/editor.vrn", 16, false);
}
