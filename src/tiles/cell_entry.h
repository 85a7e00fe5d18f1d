#pragma once
#include <cstdint>

// An object's registration in one 256-pixel collision cell of a map: the map
// index in the low 16 bits, the cell number in the high 16. A layer has at
// most 2040 fields per side, so its cell numbers fit 16 bits. Entries are
// made and read only here, always in unsigned arithmetic; a list of int holds
// the same 32 bits.

inline uint32_t cell_entry_pack(uint32_t map, uint32_t cell)
{
  return (map & 0xFFFFu) | (cell & 0xFFFFu) << 16;
}

inline uint32_t cell_entry_map(uint32_t entry) { return entry & 0xFFFFu; }

inline uint32_t cell_entry_cell(uint32_t entry) { return entry >> 16; }

// The entry as a list of int stores it: the same bits, read back by the two
// functions above (an int converts to uint32_t without loss).
inline int32_t cell_entry_as_int(uint32_t entry)
{
  return entry <= 0x7FFFFFFFu ? int32_t(entry) : int32_t(entry - 0x80000000u) - 0x7FFFFFFF - 1;
}
