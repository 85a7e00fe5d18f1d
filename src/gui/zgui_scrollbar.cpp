/*
 * Keeps an integer value as the position of a knob child along a bar and moves between the two
 * through whole percents. place_knob turns value/max into a percent, which the knob turns into a
 * pixel offset. update reads the knob's percent back into the value whenever the knob reports
 * CHANGED. Drags and page presses change only the knob's offset, and the knob moves to
 * track_origin plus offset on its own update. A separate helper steps a bar's value while a drag
 * holds the pointer past a list's edge.
 */
#include "gui/zgui_scrollbar.h"

#include <new>

#include "base/event.h"
#include "base/system.h"
#include "base/texture.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"

namespace {

// The knob's length along the track and its gap to each end of the bar.
constexpr int32_t KNOB_LENGTH = 10;
constexpr int32_t KNOB_GAP = 2;
// How far one page press moves the knob, in percent of the track.
constexpr int32_t PAGE_PERCENT = 10;

}  // namespace

ZEPHGUI_SCROLLBAR::ZEPHGUI_SCROLLBAR(int32_t x_, int32_t y_, int32_t w_, int32_t h_, int32_t value_, int32_t max_,
                                     int32_t orientation_)
    : value(value_), max(max_), orientation(orientation_), knob(nullptr)
{
  type = ZEPHGUI_TYPE_SCROLLBAR;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
  // A horizontal bar 100 wide has a track of 100-10-4 = 86; the knob starts KNOB_GAP in from the
  // bar's start.
  const int32_t track = (orientation == ZEPHGUI_HORIZONTAL ? w : h) - KNOB_LENGTH - 2 * KNOB_GAP;
  if (orientation == ZEPHGUI_HORIZONTAL)
    knob = new (std::nothrow) ZEPHGUI_SCROLLBUTTON(x + KNOB_GAP, y, orientation, track);
  else
    knob = new (std::nothrow) ZEPHGUI_SCROLLBUTTON(x, y + KNOB_GAP, orientation, track);
  if (!knob)
    fatal_error("ZEPHGUI_SCROLLBAR: unable to create the knob");
  place_knob();
  add_child(knob);
}

void ZEPHGUI_SCROLLBAR::place_knob()
{
  // Truncated toward zero; value 1 of max 3 gives 33, and a max of 0 always gives 0.
  const int32_t percent = max != 0 ? int32_t(double(value) / max * 100.0) : 0;
  knob->set_percent(percent);
}

void ZEPHGUI_SCROLLBAR::set_value(int32_t v)
{
  if (v > max)
    v = max;
  if (v < 0)
    v = 0;
  value = v;
  place_knob();
  // Keeps the next update from replacing the value with one read back from the knob: on a track of
  // 86, value 1 of max 3 becomes offset 28, which reads back as 32.56 percent and then value 0.
  knob->clear_changed();
  set_flags(ZEPHGUI_FLAG_CHANGED);
}

void ZEPHGUI_SCROLLBAR::set_max(int32_t m)
{
  // The value is not clamped to the new max; the knob's CHANGED stays set, so the next update
  // recomputes the value from the knob.
  max = m;
  place_knob();
  set_flags(ZEPHGUI_FLAG_CHANGED);
}

void ZEPHGUI_SCROLLBAR::set_tooltip(const char* text)
{
  ZEPHGUI::set_tooltip(text);
  knob->set_tooltip(text);
}

void ZEPHGUI_SCROLLBAR::update()
{
  if (knob->is_changed()) {
    // The percent times max over 100, truncated; an offset of 43 on a track of 86 with max 200
    // gives 100.
    value = int32_t(knob->get_percent() * max / 100.0);
    set_flags(ZEPHGUI_FLAG_CHANGED);
    knob->clear_changed();
  }
  // The knob's CHANGED is read before this tick's events, so a page or drag made now reaches the
  // value on the next update.
  handle_events();
  update_children();
}

void ZEPHGUI_SCROLLBAR::draw()
{
  if (!is_visible())
    return;
  zgui_draw_box(x, y, w, h, false, alpha, true);
  draw_children();
}

void ZEPHGUI_SCROLLBAR::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      // The bar shows no tooltip of its own: the knob does.
      case ZEPHGUI_EV_ENTER:
        set_flags(ZEPHGUI_FLAG_HOVER);
        break;
      case ZEPHGUI_EV_LEAVE:
        clear_flags(ZEPHGUI_FLAG_HOVER);
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered())
          page(e.data[0], e.data[1]);
        break;
      default:
        break;
    }
    return true;
  });
}

void ZEPHGUI_SCROLLBAR::page(int32_t px, int32_t py)
{
  // A press beside the knob, never on it.
  int32_t pointer = 0, knob_start = 0, knob_end = 0;
  if (orientation == ZEPHGUI_HORIZONTAL) {
    pointer = px;
    knob_start = knob->get_x();
    knob_end = knob->get_right();
  } else if (orientation == ZEPHGUI_VERTICAL) {
    pointer = py;
    knob_start = knob->get_y();
    knob_end = knob->get_bottom();
  } else {
    return;
  }
  if (pointer > knob_end)
    knob->set_percent(int32_t(knob->get_percent() + PAGE_PERCENT));
  else if (pointer < knob_start)
    knob->set_percent(int32_t(knob->get_percent() - PAGE_PERCENT));
}

void ZEPHGUI_AUTO_SCROLL::follow(int32_t py, int32_t top, int32_t bottom)
{
  // Edges count as inside: py equal to top or bottom gives 0.
  direction = py < top ? -1 : py > bottom ? 1 : 0;
}

void ZEPHGUI_AUTO_SCROLL::tick(bool dragging, ZEPHGUI_SCROLLBAR* bar)
{
  // The timer rests at 0 instead of running down for ever.
  if (timer > 0)
    --timer;
  // The timer runs down even between drags, so a drag that starts with the timer at 0 steps at
  // once and then every TICKS ticks.
  if (!dragging || timer > 0)
    return;
  if (direction != 0)
    bar->set_value(bar->get_value() + direction);
  // Reset even when there is no direction, so a pointer that then leaves the list can wait up to
  // TICKS ticks for the first step.
  timer = TICKS;
}

ZEPHGUI_SCROLLBUTTON::ZEPHGUI_SCROLLBUTTON(int32_t x_, int32_t y_, int32_t orientation_, int32_t track_length_)
    : offset(0), track_origin(0), orientation(orientation_), track_length(track_length_)
{
  type = ZEPHGUI_TYPE_SCROLLBUTTON;
  set_flags(ZEPHGUI_FLAG_DRAGGABLE);
  x = x_;
  y = y_;
  // The knob starts square, then shrinks by 4 across the bar and moves 2 inward, so it is centred.
  w = h = KNOB_LENGTH;
  // Centred across a 10-pixel bar.
  if (orientation == ZEPHGUI_HORIZONTAL) {
    track_origin = x;
    y += 2;
    h -= 4;
  } else {
    track_origin = y;
    x += 2;
    w -= 4;
  }
}

double ZEPHGUI_SCROLLBUTTON::get_percent() const
{
  // A bar shorter than the knob and its gaps has no track to measure along.
  return track_length > 0 ? offset * 100.0 / track_length : 0.0;
}

void ZEPHGUI_SCROLLBUTTON::set_percent(int32_t percent)
{
  if (track_length <= 0) {
    offset = 0;
  } else {
    // Computed in 64 bits so a large percent cannot overflow; 110 percent of 86 gives 94, which is
    // clamped to 86.
    const int64_t o = int64_t(percent) * track_length / 100;
    offset = int32_t(o < 0 ? 0 : o > track_length ? track_length : o);
  }
  set_flags(ZEPHGUI_FLAG_CHANGED);
}

void ZEPHGUI_SCROLLBUTTON::move(int32_t dx, int32_t dy, bool with_children)
{
  ZEPHGUI::move(dx, dy, with_children);
  // Without this the next update would pull the knob back to its old track.
  track_origin += orientation == ZEPHGUI_HORIZONTAL ? dx : dy;
}

void ZEPHGUI_SCROLLBUTTON::update()
{
  handle_events();
  // The position is rebuilt from the offset after every pass of events, so any other change to x
  // or y along the track lasts only until then.
  if (orientation == ZEPHGUI_HORIZONTAL)
    x = track_origin + offset;
  else
    y = track_origin + offset;
}

void ZEPHGUI_SCROLLBUTTON::draw()
{
  if (!is_visible())
    return;
  // In the colour the bar's panel left: white in the bar's alpha.
  const int32_t s = state >= 0 && state <= 2 ? state : 0;
  if (TEXTURE* image = zgui_scrollbutton_images[s])
    image->draw_scaled(x, y, w, h);
}

void ZEPHGUI_SCROLLBUTTON::drag(int32_t delta, int32_t pointer, int32_t bar_start, int32_t bar_end)
{
  int64_t o = offset;
  // Strictly inside the bar the offset follows the delta. Outside it jumps to the pointer less the
  // bar's start, then is clamped: with the bar's start at 100, a pointer at 250 gives 150, then 86
  // on a track of 86. A pointer exactly on an edge leaves the offset unchanged.
  if (pointer > bar_start && pointer < bar_end)
    o += delta;
  else if (pointer != bar_start && pointer != bar_end)
    o = int64_t(pointer) - bar_start;
  const int64_t end = track_length > 0 ? track_length : 0;
  offset = int32_t(o < 0 ? 0 : o > end ? end : o);
}

void ZEPHGUI_SCROLLBUTTON::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        break;
      case ZEPHGUI_EV_LBUTTON_DOWN:
        if (is_hovered()) {
          state = ZEPHGUI_STATE_PRESSED;
          zgui_play_sound(zgui_sound_click);
          pressed = 1;
        }
        break;
      case ZEPHGUI_EV_LBUTTON_UP:
        if (is_hovered())
          state = ZEPHGUI_STATE_HIGHLIGHT;
        pressed = 0;
        break;
      case ZEPHGUI_EV_DRAG:
        if (parent) {
          if (orientation == ZEPHGUI_HORIZONTAL)
            drag(e.data[0], e.data[2], parent->get_x(), parent->get_right());
          else
            drag(e.data[1], e.data[3], parent->get_y(), parent->get_bottom());
        }
        dragging = 1;
        state = ZEPHGUI_STATE_PRESSED;
        set_flags(ZEPHGUI_FLAG_CHANGED);
        break;
      case ZEPHGUI_EV_DROP:
        dragging = 0;
        if (!is_hovered())
          state = ZEPHGUI_STATE_NORMAL;
        break;
      default:
        break;
    }
    return true;
  });
}
