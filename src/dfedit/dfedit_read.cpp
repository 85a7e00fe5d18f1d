#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "platform/byte_io.h"

namespace {

// Nested datafiles inside a level go one deep; the library reads them
// recursively, so a file nested without end would exhaust its stack.
constexpr int MAX_NESTING = 64;
constexpr long READ_BLOCK = 1 << 16;
// The largest edge and glyph side the library's 16-bit fields hold as
// positive numbers, as the writer stores them.
constexpr uint16_t MAX_EDGE = 0x7FFF;

// The library stores its integers big-endian.
int32_t be32(BYTE_READER& r) { return int32_t(__builtin_bswap32(r.u32())); }
uint16_t be16(BYTE_READER& r) { return __builtin_bswap16(r.u16()); }

// Packed data, decoded as the library decodes it: a ring of 4096 bytes
// written from 4078 on; before every eight items a flag byte whose bits,
// lowest first, tell a literal byte (1) from a two-byte copy of 3 to 18 ring
// bytes (0). The library zeroes the ring but for its last 18 bytes, which
// hold whatever its allocator left there until the first 18 bytes out are
// written over them; a stream that copies one of them earlier unpacks to
// other bytes each time, so it is refused.
//
// A chunk packed on its own ends at the byte that completes its unpacked
// size (wanted), in the middle of a copy or not, so where the next object
// starts depends on the packed bytes, not on the size stored; false when the
// input ends first. A file packed as a whole (to_end) unpacks until its input
// ends, and an item cut short there gives nothing. used: the packed bytes
// read.
bool lzss_unpack(const uint8_t* in, size_t available, size_t wanted, bool to_end, size_t& used,
                 std::vector<uint8_t>& out)
{
  constexpr size_t RING = 4096;
  constexpr size_t LONGEST = 18;
  constexpr size_t UNSET_FROM = RING - LONGEST;
  std::vector<uint8_t> ring(RING, 0);
  size_t write_at = UNSET_FROM;
  size_t at = 0;
  unsigned flags = 0;
  out.clear();
  auto emit = [&](uint8_t c) {
    ring[write_at] = c;
    write_at = (write_at + 1) & (RING - 1);
    out.push_back(c);
  };
  while (to_end || out.size() < wanted) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (at >= available)
        break;
      flags = in[at++] | 0xFF00u;
    }
    if (flags & 1) {
      if (at >= available)
        break;
      emit(in[at++]);
      continue;
    }
    if (available - at < 2) {
      at = available;
      break;
    }
    const size_t from = in[at] | size_t(in[at + 1] & 0xF0) << 4;
    const size_t length = size_t(in[at + 1] & 0x0F) + 3;
    at += 2;
    for (size_t k = 0; k < length && (to_end || out.size() < wanted); k++) {
      const size_t q = (from + k) & (RING - 1);
      if (q >= UNSET_FROM && out.size() <= q - UNSET_FROM)
        return false;
      emit(ring[q]);
    }
  }
  used = at;
  return to_end || out.size() >= wanted;
}

// The file's bytes after the packfile header as the library's reader sees
// them: decrypted with the packfile password in force and unpacked when the
// whole file is packed. The library opens the file, so what it takes for a
// header and the password it uses are its own; the bytes are read and
// unpacked here, since its unpacker reads ring bytes it never set. False when
// the library can't open the file, or for the encryption of old versions.
bool read_unpacked(const char* path, std::vector<uint8_t>& out)
{
  PACKFILE* f = pack_fopen(path, F_READ_PACKED);
  if (!f)
    return false;
  const bool packed = f->normal.flags & PACKFILE_FLAG_PACK;
  const PACKFILE* disk = packed && f->normal.parent ? f->normal.parent : f;
  const bool old_crypt = (f->normal.flags | disk->normal.flags) & PACKFILE_FLAG_OLD_CRYPT;
  const std::string key = disk->normal.passdata ? disk->normal.passdata : "";
  pack_fclose(f);
  if (old_crypt)
    return false;

  FILE* file = std::fopen(path, "rb");
  if (!file)
    return false;
  std::vector<uint8_t> raw;
  for (;;) {
    const size_t at = raw.size();
    raw.resize(at + READ_BLOCK);
    const size_t got = std::fread(raw.data() + at, 1, READ_BLOCK, file);
    raw.resize(at + got);
    if (got < size_t(READ_BLOCK))
      break;
  }
  std::fclose(file);
  constexpr size_t HEADER = 4;
  if (raw.size() < HEADER)
    return false;
  // Each byte after the header is XORed with the password's byte at the
  // same offset, the password repeating.
  if (!key.empty())
    for (size_t i = HEADER; i < raw.size(); i++)
      raw[i] ^= uint8_t(key[i % key.size()]);
  if (!packed) {
    out.assign(raw.begin() + HEADER, raw.end());
    return true;
  }
  size_t used = 0;
  return lzss_unpack(raw.data() + HEADER, raw.size() - HEADER, 0, true, used, out);
}

// The chunk bodies of the types the library loads into structures, in the
// layouts its loaders read (and the writer writes). Each loader sizes what it
// allocates from these fields, so every size must be backed by the bytes that
// follow it in the chunk.

bool bitmap_is_whole(BYTE_READER& r)
{
  const int16_t bits = int16_t(be16(r));
  const uint16_t w = be16(r);
  const uint16_t h = be16(r);
  uint64_t bytes_per_pixel;
  switch (bits) {
    case 8:
      bytes_per_pixel = 1;
      break;
    case 15:
    case 16:
      bytes_per_pixel = 2;
      break;
    case 24:
    case 32:
      bytes_per_pixel = 3;
      break;
    case -32:
      bytes_per_pixel = 4;
      break;
    default:
      return false;
  }
  return !r.error() && w <= MAX_EDGE && h <= MAX_EDGE && uint64_t(w) * h * bytes_per_pixel <= r.remaining();
}

// Only the monochrome font layout; colour glyphs are bitmaps of their own
// that the writer never makes.
bool font_is_whole(BYTE_READER& r)
{
  const uint16_t kind = be16(r);
  const uint16_t ranges = be16(r);
  if (r.error() || kind != 0 || ranges == 0 || ranges > 0x7FFF)
    return false;
  for (uint16_t i = 0; i < ranges; i++) {
    const uint8_t mono = r.u8();
    const int32_t begin = be32(r);
    const int32_t last = be32(r);
    if (r.error() || mono != 1 || begin < 0 || last < begin)
      return false;
    // Each glyph takes at least 4 bytes, so the loop ends with the bytes
    // whatever the range says.
    for (int64_t c = begin; c <= last; c++) {
      const uint16_t w = be16(r);
      const uint16_t h = be16(r);
      const uint64_t bytes = uint64_t((w + 7) / 8) * h;
      if (r.error() || w > MAX_EDGE || h > MAX_EDGE || bytes > r.remaining())
        return false;
      r.skip(size_t(bytes));
    }
  }
  return true;
}

bool sample_is_whole(BYTE_READER& r)
{
  const int16_t bits = int16_t(be16(r));
  be16(r);
  const int32_t length = be32(r);
  const uint64_t bytes_per_value = (bits == 8 || bits == -8) ? 1 : (bits == 16 || bits == -16) ? 2 : 0;
  const uint64_t channels = bits < 0 ? 2 : 1;
  return !r.error() && bytes_per_value && length >= 0 &&
         uint64_t(length) * channels * bytes_per_value <= r.remaining();
}

// True for a type the library hands to a loader of its own (the null loader
// of the table's empty slots, of type DAT_END, included).
bool has_library_loader(int32_t type)
{
  for (int i = 0; i < MAX_DATAFILE_TYPES; i++)
    if (_datafile_type[i].type == type)
      return true;
  return false;
}

bool body_is_whole(const uint8_t* data, size_t size, int depth);

// The bytes the loader of the object's type reads from its chunk.
bool chunk_is_whole(int32_t type, const uint8_t* data, size_t size, int depth)
{
  BYTE_READER r(data, size);
  switch (type) {
    case DAT_FILE:
      return depth < MAX_NESTING && body_is_whole(data, size, depth + 1);
    case DAT_BITMAP:
      return bitmap_is_whole(r);
    case DAT_FONT:
      return font_is_whole(r);
    case DAT_SAMPLE:
      return sample_is_whole(r);
    default:
      // The library's other loaders (sprites, MIDI) read layouts the writer
      // can't write back; everything else is kept as its raw bytes.
      return !has_library_loader(type);
  }
}

// One datafile body: the object count, then each object's properties, type
// and chunk. The library calls the loader registered for each type it reads;
// a read past the end gives the type DAT_END, whose slots have no loader, so
// everything must lie inside the bytes given.
bool body_is_whole(const uint8_t* data, size_t size, int depth)
{
  BYTE_READER r(data, size);
  const int32_t count = be32(r);
  if (r.error() || count < 0)
    return false;
  std::vector<uint8_t> unpacked_bytes;
  // Each object and property takes at least 12 bytes, so the loop ends with
  // the bytes whatever the count says.
  for (int32_t c = 0; c < count;) {
    const int32_t type = be32(r);
    if (type == DAT_PROPERTY) {
      // A property of the end marker's type would end the object's list
      // early, and the library would never free what follows it.
      const int32_t property_type = be32(r);
      const int32_t length = be32(r);
      if (r.error() || property_type == DAT_END || length < 0 || size_t(length) > r.remaining())
        return false;
      r.skip(size_t(length));
      continue;
    }
    // The library reads a chunk by its unpacked size and ignores the stored
    // one; the writer makes both describe the same bytes, so a file whose
    // sizes disagree is refused rather than read by either.
    const int32_t stored = be32(r);
    const int32_t unpacked = be32(r);
    if (r.error() || stored < 0 || size_t(stored) > r.remaining())
      return false;
    const uint8_t* chunk = data + r.position();
    const uint8_t* content = chunk;
    if (unpacked < 0) {
      // A nested file is never packed on its own (its objects may be); the
      // negated smallest number stays negative in the library.
      size_t used = 0;
      if (type == DAT_FILE || unpacked == INT32_MIN ||
          !lzss_unpack(chunk, size_t(stored), size_t(-int64_t(unpacked)), false, used, unpacked_bytes) ||
          used != size_t(stored))
        return false;
      content = unpacked_bytes.data();
    } else if (unpacked != stored) {
      return false;
    }
    if (!chunk_is_whole(type, content, size_t(unpacked < 0 ? -int64_t(unpacked) : unpacked), depth))
      return false;
    r.skip(size_t(stored));
    c++;
  }
  return !r.error();
}

}  // namespace

bool dfedit_datafile_is_whole(const char* path)
{
  std::vector<uint8_t> bytes;
  if (!path || !read_unpacked(path, bytes))
    return false;
  BYTE_READER r(bytes.data(), bytes.size());
  if (be32(r) != DAT_MAGIC || r.error())
    return false;
  return body_is_whole(bytes.data() + r.position(), r.remaining(), 0);
}

DATAFILE* dfedit_read_datafile(const char* path)
{
  if (!dfedit_datafile_is_whole(path)) {
    dfedit_error("dfedit: %s is no valid datafile", path ? path : "(null)");
    return nullptr;
  }
  return load_datafile(path);
}
