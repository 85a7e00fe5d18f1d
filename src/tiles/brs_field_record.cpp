#include "tiles/brs_field.h"

#include "platform/byte_io.h"
#include "tiles/brs_tileman.h"

namespace {

// What a stored step or direction means: its sign, 0 counting as forward.
int8_t unit_sign(int8_t v) { return v < 0 ? -1 : 1; }

}  // namespace

void BRS_FIELD::save_record(uint8_t* record) const
{
  BYTE_WRITER w(record, FIELD_RECORD_SIZE);
  w.u16(global_index < 0 ? 0xFFFF : uint16_t(global_index));
  w.i16(frame);
  w.i8(anim_counter);
  w.i8(anim_step);
  w.i8(pulse_counter);
  w.i8(pulse_direction);
  // Truncated toward zero as the format has it; an opacity that came from a
  // tile's odd "OPAC" is kept within what 16 bits hold.
  float scaled = opacity * 1000.0f;
  if (!(scaled >= -32768.0f))
    scaled = scaled != scaled ? 0.0f : -32768.0f;
  else if (scaled > 32767.0f)
    scaled = 32767.0f;
  w.i16(int16_t(scaled));
}

void BRS_FIELD::load_record(const uint8_t* record, BRS_TILEMAN* tileman)
{
  BYTE_READER r(record, FIELD_RECORD_SIZE);
  const uint16_t index = r.u16();
  const int16_t stored_frame = r.i16();
  const int8_t stored_anim_counter = r.i8();
  const int8_t stored_step = r.i8();
  const int8_t stored_pulse_counter = r.i8();
  const int8_t stored_direction = r.i8();
  const int16_t stored_opacity = r.i16();

  set_tile(tileman, index == 0xFFFF ? -1 : index);
  frame = stored_frame >= 0 && stored_frame < frame_count ? stored_frame : 0;
  anim_counter = stored_anim_counter;
  anim_step = unit_sign(stored_step);
  pulse_counter = stored_pulse_counter;
  pulse_direction = unit_sign(stored_direction);
  opacity = stored_opacity / 1000.0f;
}
