#include <allegro.h>

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "dfedit/dfedit.h"

namespace {

// Nested datafiles inside a level go one deep; the library reads them
// recursively, so a file nested without end would exhaust its stack.
constexpr int MAX_NESTING = 64;
constexpr long READ_BLOCK = 1 << 16;

// The library stores its integers big-endian.
int32_t be32(BYTE_READER& r) { return int32_t(__builtin_bswap32(r.u32())); }

// The file's bytes as the library's reader sees them (unpacked when the
// whole file is packed); false when it can't be opened.
bool read_unpacked(const char* path, std::vector<uint8_t>& out)
{
  PACKFILE* f = pack_fopen(path, F_READ_PACKED);
  if (!f)
    return false;
  for (;;) {
    const size_t at = out.size();
    out.resize(at + READ_BLOCK);
    const long got = pack_fread(out.data() + at, READ_BLOCK, f);
    out.resize(at + size_t(got > 0 ? got : 0));
    if (got < READ_BLOCK)
      break;
  }
  pack_fclose(f);
  return true;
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
  // Each object and property takes at least 12 bytes, so the loop ends with
  // the bytes whatever the count says.
  for (int32_t c = 0; c < count;) {
    const int32_t type = be32(r);
    if (type == DAT_PROPERTY) {
      be32(r);
      const int32_t length = be32(r);
      if (r.error() || length < 0 || size_t(length) > r.remaining())
        return false;
      r.skip(size_t(length));
      continue;
    }
    const int32_t stored = be32(r);
    const int32_t unpacked = be32(r);
    if (r.error() || type == DAT_END || stored < 0 || size_t(stored) > r.remaining())
      return false;
    // A nested file is never packed on its own (its objects may be); one
    // that claims to be can't be looked into here.
    if (type == DAT_FILE &&
        (unpacked != stored || depth >= MAX_NESTING || !body_is_whole(data + r.position(), size_t(stored), depth + 1)))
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
    dfedit_error("dfedit: %s is no whole datafile", path ? path : "(null)");
    return nullptr;
  }
  return load_datafile(path);
}
