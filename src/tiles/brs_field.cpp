#include "tiles/brs_field.h"

#include <cstdlib>

#include "tiles/brs_tile.h"
#include "tiles/brs_tileman.h"

namespace {

// The counters are bytes: arithmetic in int, stored back with an explicit
// wrap, so a delay of 128 or more reads as a negative count and steps every
// tick, as the file format has always had it.
int8_t wrap8(int32_t v)
{
  const int32_t b = v & 0xFF;
  return int8_t(b >= 128 ? b - 256 : b);
}

int16_t wrap16(int32_t v)
{
  const int32_t b = v & 0xFFFF;
  return int16_t(b >= 32768 ? b - 65536 : b);
}

}  // namespace

BRS_FIELD::BRS_FIELD()
    : tile(nullptr),
      grid_x(0),
      grid_y(0),
      pixel_x(0),
      pixel_y(0),
      global_index(-1),
      frame(0),
      variation(0),
      anim_delay(0),
      anim_counter(0),
      anim_step(0),
      frame_count(0),
      pulse_delay(0),
      pulse_counter(0),
      pulse_direction(0),
      opacity(0),
      flags(0)
{
}

BRS_FIELD::~BRS_FIELD() { clear(); }

void BRS_FIELD::set_position(int32_t x, int32_t y, int32_t field_size)
{
  grid_x = wrap16(x);
  grid_y = wrap16(y);
  pixel_x = x * field_size;
  pixel_y = y * field_size;
}

void BRS_FIELD::set_frame(int32_t f) { frame = wrap16(f); }

void BRS_FIELD::clear()
{
  if (tile)
    tile->add_used(-1);
  tile = nullptr;
  global_index = -1;
  frame = -1;
  variation = -1;
  anim_delay = 0;
  anim_counter = 0;
  anim_step = 0;
  frame_count = 0;
  pulse_delay = 0;
  pulse_counter = 0;
  pulse_direction = 0;
  opacity = 0;
  flags = 0;
}

void BRS_FIELD::forget_tile()
{
  tile = nullptr;
  global_index = -1;
}

void BRS_FIELD::set_preview_index(int32_t index)
{
  clear();
  global_index = index;
  frame = 0;
  variation = 0;
}

void BRS_FIELD::set_tile(BRS_TILEMAN* tileman, int32_t index)
{
  clear();
  BRS_TILE* t = tileman ? tileman->get_tile(index) : nullptr;
  if (!t)
    return;
  tile = t;
  global_index = index;
  frame = 0;
  tile->add_used(1);

  variation = 0;
  if (tile->has_flag(TILE_GENERATED)) {
    // Variation 0 has one share more than its weight, so weights of 0 still
    // leave something to draw. Weights are never negative (clamped when
    // read), and summed wide, so no total can wrap to 0.
    int64_t total = 1;
    for (int32_t i = 0; i < tile->get_variations(); ++i)
      total += tile->get_pri(i);
    const int64_t r = std::rand() % total;
    int64_t upto = 1;
    for (int32_t i = 0; i < tile->get_variations(); ++i) {
      upto += tile->get_pri(i);
      if (upto > r) {
        variation = i;
        break;
      }
    }
  }

  flags = tile->get_flags();
  anim_delay = uint8_t(tile->get_sped() & 0xFF);
  pulse_delay = uint8_t(tile->get_tspd() & 0xFF);
  frame_count = uint8_t(tile->get_frames() & 0xFF);
  opacity = tile->get_opacity();
  anim_counter = 0;
  anim_step = 1;
  pulse_counter = 0;
  pulse_direction = 1;
}

bool BRS_FIELD::is_animated() const { return (flags & TILE_ANIMATED) != 0; }

void BRS_FIELD::animate()
{
  anim_counter = wrap8(anim_counter - 1);
  if (anim_counter < 1 && (flags & (TILE_ANIM_FORWARD | TILE_ANIM_BACKWARD | TILE_ANIM_PINGPONG))) {
    anim_counter = wrap8(anim_delay);
    int32_t f = frame;
    if (flags & TILE_ANIM_FORWARD) {
      f += anim_step;
      if (f >= frame_count)
        f = 0;
    } else if (flags & TILE_ANIM_BACKWARD) {
      f -= anim_step;
      if (f < 0)
        f = frame_count - 1;
    } else if (anim_step > 0) {
      // Ping-pong: each end frame is shown for two periods.
      f += anim_step;
      if (f >= frame_count) {
        f -= 1;
        anim_step = -1;
      }
    } else {
      f += anim_step;
      if (f < 0) {
        f = 0;
        anim_step = 1;
      }
    }
    frame = wrap16(f);
  }

  pulse_counter = wrap8(pulse_counter - 1);
  if ((flags & TILE_PULSE) && pulse_counter < 1) {
    pulse_counter = wrap8(pulse_delay);
    opacity += pulse_direction > 0 ? 0.05f : -0.05f;
    if (opacity < 0.0f) {
      opacity = 0.0f;
      pulse_direction = 1;
    } else if (opacity > 1.0f) {
      opacity -= 0.05f;
      pulse_direction = -1;
    }
  }
}
