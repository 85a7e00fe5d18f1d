#pragma once
#include <cstdint>

// The four-character codes of the tile engine's datafile objects and
// properties, first character in the most significant byte, as the datafile
// library's DAT_ID builds them. Shorter names are padded with blanks. The
// engine, the data builder and the tests all spell them from here.

constexpr uint32_t tile_code(const char (&s)[5])
{
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// Object types.
constexpr uint32_t TILE_TYPE_BIN = tile_code("BIN ");
constexpr uint32_t TILE_TYPE_FILE = tile_code("FILE");
constexpr uint32_t TILE_TYPE_BMP = tile_code("BMP ");

// Properties every object may carry.
constexpr uint32_t TILE_PROP_NAME = tile_code("NAME");

// Tile objects of a tile set.
constexpr uint32_t TILE_PROP_ANIM = tile_code("ANIM");  // 1 forward, 2 backward, 3 ping-pong
constexpr uint32_t TILE_PROP_SPED = tile_code("SPED");  // ticks per frame step
constexpr uint32_t TILE_PROP_TSPD = tile_code("TSPD");  // ticks per opacity step
constexpr uint32_t TILE_PROP_OPAC = tile_code("OPAC");  // transparency in percent
constexpr uint32_t TILE_PROP_MASK = tile_code("MASK");  // mask file name: an autotile
constexpr uint32_t TILE_PROP_BLOK = tile_code("BLOK");  // "1": solid
constexpr uint32_t TILE_PROP_PRI = tile_code("PRI ");   // on a frame: weight as a variation

// The level file's tile-engine objects.
constexpr const char* TILE_OBJECT_SETINFO = "SETINFO";
constexpr const char* TILE_OBJECT_MAP = "MAP";
constexpr const char* TILE_OBJECT_BACKGROUND = "BACKGROUND";
constexpr uint32_t TILE_PROP_SIZE = tile_code("SIZE");  // "SETINFO": record count
constexpr uint32_t TILE_PROP_VER = tile_code("VER ");   // "MAP": format version, 1
constexpr uint32_t TILE_PROP_MAPC = tile_code("MAPC");  // "MAP": map count
constexpr uint32_t TILE_PROP_LAYC = tile_code("LAYC");  // "MAP": layers per map
constexpr uint32_t TILE_PROP_XSIZ = tile_code("XSIZ");  // layer width in fields
constexpr uint32_t TILE_PROP_YSIZ = tile_code("YSIZ");  // layer height in fields
constexpr uint32_t TILE_PROP_ID = tile_code("ID  ");    // layer's map ID, signed decimal
constexpr uint32_t TILE_PROP_FLAG = tile_code("FLAG");  // layer flags

// Where the engine's files live inside the data directory. Tile sets and the
// background's sets are opened in the tile-set folder (the background's by
// names that step out of it: "../b_stars.vrn").
constexpr const char* TILESET_FOLDER = "gfx/tileset";
constexpr const char* TILEMASK_FOLDER = "gfx/tilemask";
constexpr const char* SPACEFOG_FILE = "gfx/spacefog.vrn";
