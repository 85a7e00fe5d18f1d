/*
 * Serializes an XM_MODULE into XM bytes through a BYTE_WRITER that appends to out. The song header
 * and its 256-byte order table come first, then each pattern in packed form, then each instrument
 * with its single sample header and delta-coded 16-bit data. The tune helper splits a semitone
 * offset into relative note and finetune for the two public tuning functions.
 */
#include "mkdata/xm_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_io.h"

namespace {

// Counted from the size field itself: its 4 bytes, eight 16-bit fields and 256 order bytes make
// 276.
constexpr uint32_t HEADER_SIZE = 276;
constexpr uint32_t INSTRUMENT_HEADER_SIZE = 263;
constexpr uint32_t SAMPLE_HEADER_SIZE = 40;

void write_pattern(BYTE_WRITER& b, const XM_PATTERN& p, int channels)
{
  // Header length 9 covers this field, the packing byte, the row count and the data size; the size
  // is patched once the rows are written.
  b.u32(9);
  b.u8(0);
  b.u16(uint16_t(p.rows));
  size_t size_at = b.size();
  b.u16(0);
  size_t start = b.size();
  for (int row = 0; row < p.rows; ++row) {
    for (int ch = 0; ch < channels; ++ch) {
      // Channels the pattern lacks are written empty, as the lone byte 0x80. A cell with a note
      // and an instrument writes 0x83 followed by two bytes.
      XM_CELL c = ch < p.channels ? p.at(row, ch) : XM_CELL{};
      // Packed form: a flag byte naming the fields that follow.
      uint8_t flags = 0x80;
      if (c.note) flags |= 0x01;
      if (c.instrument) flags |= 0x02;
      if (c.volume) flags |= 0x04;
      if (c.effect) flags |= 0x08;
      if (c.param) flags |= 0x10;
      b.u8(flags);
      if (c.note) b.u8(c.note);
      if (c.instrument) b.u8(c.instrument);
      if (c.volume) b.u8(c.volume);
      if (c.effect) b.u8(c.effect);
      if (c.param) b.u8(c.param);
    }
  }
  b.patch_u16(size_at, uint16_t(b.size() - start));
}

void write_instrument(BYTE_WRITER& b, const XM_INSTRUMENT& ins)
{
  const XM_SAMPLE& s = ins.sample;
  b.u32(INSTRUMENT_HEADER_SIZE);
  b.text(ins.name.c_str(), 22);
  b.u8(0);
  b.u16(1);
  b.u32(SAMPLE_HEADER_SIZE);
  b.zeros(96);      // every note plays the one sample
  b.zeros(48 + 48);  // no envelopes
  b.zeros(2 + 3 + 3 + 2);
  b.u8(ins.vibrato_type);
  b.u8(ins.vibrato_sweep);
  b.u8(ins.vibrato_depth);
  b.u8(ins.vibrato_rate);
  b.u16(0);  // fade-out
  // The fields above total 241 bytes; zeros pad the header to the declared 263.
  b.zeros(INSTRUMENT_HEADER_SIZE - 241);

  const uint32_t frames = uint32_t(s.data.size());
  // Lengths are stored in bytes, two per 16-bit frame. With 1000 frames, loop start 800 and loop
  // length 500, the length is cut to 200.
  const uint32_t loop_start = std::min(s.loop_start, frames);
  const uint32_t loop_length = std::min(s.loop_length, frames - loop_start);
  b.u32(frames * 2);
  b.u32(loop_start * 2);
  b.u32(loop_length * 2);
  b.u8(s.volume);
  b.u8(uint8_t(s.finetune));
  b.u8(0x10 | (loop_length ? 1 : 0));  // 16-bit, forward loop
  b.u8(s.panning);
  b.u8(uint8_t(s.relative_note));
  b.u8(0);
  b.text(ins.name.c_str(), 22);

  // Each value is stored as its difference from the one before, mod 2^16.
  int16_t previous = 0;
  for (int16_t v : s.data) {
    b.u16(uint16_t(v - previous));
    previous = v;
  }
}

void tune(XM_SAMPLE& sample, double semitones)
{
  double whole = std::round(semitones);
  // 3.3 semitones gives relative note 3 and finetune lround(38.4) = 38.
  long fine = std::lround((semitones - whole) * 128.0);
  sample.relative_note = int8_t(std::clamp(whole, -96.0, 95.0));
  sample.finetune = int8_t(std::clamp(fine, -128L, 127L));
}

}  // namespace

std::vector<unsigned char> xm_write(const XM_MODULE& m)
{
  std::vector<uint8_t> out;
  BYTE_WRITER b(out);
  b.bytes("Extended Module: ", 17);
  b.text(m.name.c_str(), 20);
  b.u8(0x1a);
  b.text("vrn2-mkdata", 20);
  b.u16(0x0104);
  b.u32(HEADER_SIZE);
  b.u16(uint16_t(m.orders.size()));
  b.u16(uint16_t(m.restart));
  b.u16(uint16_t(m.channels));
  b.u16(uint16_t(m.patterns.size()));
  b.u16(uint16_t(m.instruments.size()));
  b.u16(1);  // linear frequency table
  b.u16(uint16_t(m.speed));
  b.u16(uint16_t(m.bpm));
  for (size_t i = 0; i < 256; ++i)
    b.u8(i < m.orders.size() ? m.orders[i] : 0);
  for (const XM_PATTERN& p : m.patterns)
    write_pattern(b, p, m.channels);
  for (const XM_INSTRUMENT& ins : m.instruments)
    write_instrument(b, ins);
  return out;
}

// At rate 8363 and pitch 440 the offset is -9, which cancels A-4's 9 semitones, so A-4 plays the
// sample unchanged.
void xm_tune_pitched(XM_SAMPLE& sample, double rate, double pitch)
{
  // A-4 is 9 semitones above C-4 and must play at rate * 440 / pitch.
  tune(sample, 12.0 * std::log2(rate * 440.0 / pitch / 8363.0) - 9.0);
}

void xm_tune_drum(XM_SAMPLE& sample, double rate, int note)
{
  // Note 49 is C-4, so at rate 8363 a drum meant for note 61 gets -12, and C-5 then plays it at
  // its own rate.
  tune(sample, 12.0 * std::log2(rate / 8363.0) - double(note - 49));
}
