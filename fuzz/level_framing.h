#pragma once
#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The level fuzz target's input: the parts of a level file as a run of
// records, each a u8 kind, a u16 length and that many bytes, so that libFuzzer
// mutates the parts our readers parse rather than the datafile container.
//
//   SETINFO     text SIZE, then the data
//   MAP         texts VER, MAPC, LAYC (the nested datafile's properties)
//   LAYER       u8 map, u8 layer, texts XSIZ, YSIZ, ID, FLAG, then the data
//   BACKGROUND  the data
//   OBJECTS     the data
//
// A text is a u8 length and its characters. Unknown kinds are skipped; a
// record cut short ends the input. Every record becomes one object, so
// repeated ones are repeated objects, as in a file.
enum LEVEL_FRAME_KIND : uint8_t {
  FRAME_SETINFO = 0,
  FRAME_MAP = 1,
  FRAME_LAYER = 2,
  FRAME_BACKGROUND = 3,
  FRAME_OBJECTS = 4,
};

// The level datafile the records describe, built in memory (unload_datafile
// frees it). The "MAP" object is there once any MAP or LAYER record is.
DATAFILE* level_from_frames(const uint8_t* data, size_t size);

// The records of a level datafile (as loaded from a file). False when a part
// doesn't fit its record's 16-bit length.
bool level_to_frames(const DATAFILE* level, std::vector<uint8_t>& out);
