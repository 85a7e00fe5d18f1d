#pragma once
#include "mkdata/xm_writer.h"

// The two music modules, composed by code: synthesized instruments, a chord
// progression, bass, pads, arpeggio, a melody grown from a two-bar motif and
// drums, all in one key.

// Instrument numbers as the patterns use them (1-based, as in a module).
enum MUSIC_INSTRUMENT : uint8_t {
  INS_PAD = 1,
  INS_BASS,
  INS_LEAD,
  INS_PLUCK,
  INS_KICK,
  INS_SNARE,
  INS_HAT,
  INS_COUNT = INS_HAT
};

bool music_is_pitched(int instrument);
std::vector<XM_INSTRUMENT> music_instruments();

// Calm: A minor, Am-F-C-G, 100 BPM.
XM_MODULE music_menu();
// Driving: D minor, Dm-Bb-F-C, 128 BPM, an intro the loop skips.
XM_MODULE music_drift2();
// One channel holding A-4 on one instrument: checks the tuning by ear or by
// measurement.
XM_MODULE music_probe(int instrument);
