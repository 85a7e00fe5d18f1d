#pragma once
#include <cstdint>
#include <string>
#include <vector>

// FastTracker 2 extended modules (version 1.04, linear frequency table), one
// 16-bit sample per instrument, written the way libxmp and the trackers read
// them.

// Note numbers: 1 is C-0, 49 is C-4, 58 is A-4; 97 releases the note.
constexpr uint8_t XM_NOTE_OFF = 97;
constexpr uint8_t xm_note(int octave, int semitone) { return uint8_t(octave * 12 + semitone + 1); }
// The volume column's "set volume" for 0..64.
constexpr uint8_t xm_volume(int v) { return uint8_t(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v)); }

struct XM_SAMPLE {
  std::vector<int16_t> data;
  // In frames; a loop length of 0 plays the sample once.
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;
  uint8_t volume = 64;
  int8_t finetune = 0;  // 1/128 semitone
  uint8_t panning = 128;
  int8_t relative_note = 0;
};

struct XM_INSTRUMENT {
  std::string name;
  XM_SAMPLE sample;
  // Automatic vibrato: waveform 0 sine, ticks to reach full depth, depth,
  // speed.
  uint8_t vibrato_type = 0;
  uint8_t vibrato_sweep = 0;
  uint8_t vibrato_depth = 0;
  uint8_t vibrato_rate = 0;
};

struct XM_CELL {
  uint8_t note = 0;
  uint8_t instrument = 0;  // 1-based, 0 none
  uint8_t volume = 0;      // volume column byte, 0 empty
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct XM_PATTERN {
  XM_PATTERN(int rows_, int channels_) : rows(rows_), channels(channels_), cells(size_t(rows_ * channels_)) {}
  XM_CELL& at(int row, int channel) { return cells[size_t(row * channels + channel)]; }
  const XM_CELL& at(int row, int channel) const { return cells[size_t(row * channels + channel)]; }

  int rows;
  int channels;
  std::vector<XM_CELL> cells;
};

struct XM_MODULE {
  std::string name;
  int channels = 8;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> orders;
  std::vector<XM_PATTERN> patterns;
  std::vector<XM_INSTRUMENT> instruments;
};

std::vector<unsigned char> xm_write(const XM_MODULE& module);

// Tuning by relative note and finetune, knowing that note C-4 with both at 0
// plays a sample at 8363 frames a second.
// A pitched sample recorded at rate with fundamental pitch plays A-4 at 440 Hz.
void xm_tune_pitched(XM_SAMPLE& sample, double rate, double pitch);
// A drum recorded at rate plays at that rate when triggered with note.
void xm_tune_drum(XM_SAMPLE& sample, double rate, int note);
