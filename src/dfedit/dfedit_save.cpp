/*
 * Writes an in-memory Allegro datafile tree to disk in the datafile format. dfedit_save_datafile
 * sets the password and pack level, handles the backup or temporary file, and writes the magic
 * followed by dfedit_save_body. dfedit_save_body sorts one level's objects by name and hands each
 * to dfedit_save_object, which writes the object's sorted properties, its type and a chunk filled
 * by write_object_data; nested datafiles recurse back into dfedit_save_body. One SAVE_STATE
 * travels through the whole walk, carrying the pack and strip settings and the running unpacked
 * byte count that verbose mode compares with the final file size. Unless strip is above 0, the
 * info object is appended last with a state of its own.
 */
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dfedit/dfedit.h"
#include "dfedit/dfedit_objects.h"

namespace {

// Settings and totals shared by every level of one save. whole_packed is set when the whole file
// is compressed, so chunks are not compressed a second time. object_packed asks for compression
// per object. byte_count sums the bytes as written, before any compression.
struct SAVE_STATE {
  bool whole_packed;
  bool object_packed;
  int strip;
  bool verbose;
  int64_t byte_count;
};

// Negative strip levels count as 0, which keeps every property.
int dfedit_clamp_strip(int strip) { return strip < 0 ? 0 : strip; }

// Strip level 0 keeps every property, 1 drops only the eight types listed below, and 2 or more
// drops all of them, the name included.
bool dfedit_keep_property(int type, int strip)
{
  if (strip >= 2)
    return false;
  if (strip == 1) {
    switch (type) {
      case DAT_ID('O', 'R', 'I', 'G'):
      case DAT_ID('D', 'A', 'T', 'E'):
      case DAT_ID('X', 'P', 'O', 'S'):
      case DAT_ID('Y', 'P', 'O', 'S'):
      case DAT_ID('X', 'S', 'I', 'Z'):
      case DAT_ID('Y', 'S', 'I', 'Z'):
      case DAT_ID('X', 'C', 'R', 'P'):
      case DAT_ID('Y', 'C', 'R', 'P'):
        return false;
      default:
        break;
    }
  }
  return true;
}

// A pack level of 0 or more is stored as decimal text in the info object's PACK property and used
// as given. A negative level asks for the stored value, and anything that isn't a whole number
// from 0 to 9 falls back to 0. Example: stored "2" gives 2, while "12" or "x" gives 0.
int dfedit_pack_setting(int pack)
{
  const int pack_type = DAT_ID('P', 'A', 'C', 'K');
  if (pack >= 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", pack);
    dfedit_set_property(&dfedit_info_object, pack_type, text);
    return pack;
  }
  const char* stored = get_datafile_property(&dfedit_info_object, pack_type);
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(stored, &end, 10);
  if (end == stored || errno != 0 || value < 0 || value > 9)
    return 0;
  return int(value);
}

// Compares the names without regard to case, byte by byte after tolower, stopping at the first
// difference or at the shared end. "Alpha" and "alpha" compare equal, and "ab" sorts before "abc"
// because the terminating zero is smaller.
int compare_names(const DATAFILE& a, const DATAFILE& b)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(get_datafile_property(&a, DAT_NAME));
  const unsigned char* q = reinterpret_cast<const unsigned char*>(get_datafile_property(&b, DAT_NAME));
  for (;; p++, q++) {
    const int c = std::tolower(*p);
    const int d = std::tolower(*q);
    if (c != d || !c)
      return c - d;
  }
}

bool failed(PACKFILE* f) { return pack_ferror(f) != 0; }

bool dfedit_save_body(DATAFILE* datafile, PACKFILE* f, int extra, SAVE_STATE& state);

// Writes the data of one object into its open chunk; -1 when the object
// can't be written, else the unpacked byte count for the verbose totals.
long write_object_data(DATAFILE* object, PACKFILE* chunk, SAVE_STATE& state)
{
  switch (object->type) {
    // A nested datafile writes its own count and objects into this chunk. The 4 returned stands
    // for its count word only, since its objects add their own bytes to state.byte_count.
    case DAT_FILE: {
      if (state.verbose)
        dfedit_end_message("%s", "");
      if (!dfedit_save_body(static_cast<DATAFILE*>(object->dat), chunk, 0, state))
        return -1;
      if (state.verbose)
        dfedit_start_message("End of %-21s", get_datafile_property(object, DAT_NAME));
      return 4;
    }
    case DAT_BITMAP:
      return dfedit_write_bitmap(static_cast<BITMAP*>(object->dat), chunk);
    case DAT_FONT:
      return dfedit_write_font(static_cast<FONT*>(object->dat), chunk);
    case DAT_SAMPLE:
      return dfedit_write_sample(static_cast<SAMPLE*>(object->dat), chunk);
    default:
      break;
  }
  if (dfedit_unwritable_type(object->type)) {
    dfedit_error("dfedit: can't write object \"%s\" of type %c%c%c%c",
                 get_datafile_property(object, DAT_NAME), (object->type >> 24) & 0xFF,
                 (object->type >> 16) & 0xFF, (object->type >> 8) & 0xFF, object->type & 0xFF);
    return -1;
  }
  // A negative size, or a positive size with no data, is refused; a size of 0 writes an empty
  // chunk.
  if (object->size < 0 || (object->size > 0 && !object->dat)) {
    dfedit_error("dfedit: object \"%s\" has no data for its size", get_datafile_property(object, DAT_NAME));
    return -1;
  }
  if (object->size > 0)
    pack_fwrite(object->dat, object->size, chunk);
  return object->size;
}

// Each property kept by the strip level becomes three longs (the property marker, its type and its
// length) followed by its text without the terminator, hence 12 plus the length per property. The
// property list is sorted by type in place, so the object keeps the new order after the save;
// equal types keep their relative order.
bool dfedit_save_object(DATAFILE* object, PACKFILE* f, SAVE_STATE& state)
{
  DATAFILE_PROPERTY* list = object->prop;
  if (list) {
    int n = 0;
    while (list[n].type != DAT_END)
      n++;
    if (n >= 2)
      std::stable_sort(list, list + n, [](const DATAFILE_PROPERTY& a, const DATAFILE_PROPERTY& b) {
        return a.type < b.type;
      });
    for (int i = 0; i < n; i++) {
      if (!dfedit_keep_property(list[i].type, state.strip))
        continue;
      const long len = long(std::strlen(list[i].dat));
      pack_mputl(DAT_PROPERTY, f);
      pack_mputl(list[i].type, f);
      pack_mputl(len, f);
      pack_fwrite(list[i].dat, len, f);
      if (failed(f))
        return false;
      state.byte_count += 12 + len;
    }
  }

  if (state.verbose)
    dfedit_start_message("%-28s", get_datafile_property(object, DAT_NAME));

  pack_mputl(object->type, f);
  if (failed(f))
    return false;
  // The type long plus the chunk's two size words make up the 12 bytes counted for each object.
  state.byte_count += 12;

  // Nested datafiles, and every object in a file compressed as a whole, get plain chunks; other
  // objects get compressed chunks when object_packed is set.
  const bool pack_chunk = !state.whole_packed && state.object_packed && object->type != DAT_FILE;
  PACKFILE* chunk = pack_fopen_chunk(f, pack_chunk);
  if (!chunk)
    return false;
  const long unpacked = write_object_data(object, chunk, state);
  const bool ok = unpacked >= 0 && !failed(chunk);
  // The chunk is closed either way: it is the only way back to the parent.
  if (!pack_fclose_chunk(chunk) || !ok || failed(f))
    return false;
  state.byte_count += unpacked;

  if (state.verbose && object->type != DAT_FILE) {
    if (pack_chunk) {
      // The library leaves the sizes of the chunk it closed last here.
      const int stored = _packfile_filesize;
      const int data = _packfile_datasize;
      dfedit_end_message("%7d bytes into %-7d (%d%%)", data, stored,
                         data ? int(int64_t(stored) * 100 / data) : 0);
    } else {
      dfedit_end_message("%s", "");
    }
  }
  return true;
}

bool dfedit_save_body(DATAFILE* datafile, PACKFILE* f, int extra, SAVE_STATE& state)
{
  // Objects are sorted by name in place, so the caller sees the new order. extra adds entries
  // written after these: the info object when strip is 0.
  const int n = dfedit_count_entries(datafile);
  if (n >= 2)
    std::stable_sort(datafile, datafile + n,
                     [](const DATAFILE& a, const DATAFILE& b) { return compare_names(a, b) < 0; });
  pack_mputl(n + extra, f);
  if (failed(f))
    return false;
  for (int i = 0; i < n; i++)
    if (!dfedit_save_object(&datafile[i], f, state))
      return false;
  return true;
}

// A unique file beside the target, so that a file that is itself a backup is
// replaced only once its new content is complete.
std::string temporary_beside(const std::string& file)
{
  // mkstemp replaces the six X's and opens the new file. An empty string returned makes the caller
  // treat the save as failed.
  std::string pattern = file + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0)
    return std::string();
  // mkstemp makes the file private; the saved file gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern;
}

}  // namespace

// Returns -1 on success and 0 on failure, reporting the error in the failure case. The packfile
// password set from the argument is cleared again on every return.
int dfedit_save_datafile(DATAFILE* datafile, const char* name, int strip, int pack, int verbose,
                         int write_msg, int backup, const char* password)
{
  packfile_password(password);
  strip = dfedit_clamp_strip(strip);
  pack = dfedit_pack_setting(pack);

  // The backup name is copied into a string before the second dfedit_pretty_name call. A null from
  // either call ends the save before any file is touched.
  const char* pretty = dfedit_pretty_name(name, "bak", 1);
  const std::string backup_name = pretty ? pretty : "";
  pretty = pretty ? dfedit_pretty_name(name, "dat", 0) : nullptr;
  if (!pretty) {
    dfedit_error("Error writing %s", name ? name : "(null)");
    packfile_password(nullptr);
    return 0;
  }
  const std::string file_name = pretty;

  if (write_msg)
    dfedit_message("Writing %s", file_name.c_str());

  // A file that already carries the backup extension has no backup of its
  // own: moving it aside would move it onto itself, and deleting "the
  // backup" afterwards would delete the new file.
  const bool is_backup = backup_name == file_name;
  std::string target = file_name;
  if (is_backup) {
    target = temporary_beside(file_name);
  } else {
    // The old backup is removed and the current file takes its name. A write that then fails still
    // leaves the previous content under the backup name.
    std::remove(backup_name.c_str());
    std::rename(file_name.c_str(), backup_name.c_str());
  }

  // whole_packed comes from pack 2 and above, object_packed from pack 1 and above.
  SAVE_STATE state{pack >= 2, pack >= 1, strip, verbose != 0, 12};
  bool ok = false;
  PACKFILE* f = target.empty() ? nullptr : pack_fopen(target.c_str(), pack >= 2 ? F_WRITE_PACKED : F_WRITE_NOPACK);
  if (f) {
    pack_mputl(DAT_MAGIC, f);
    // When strip is 0, the top-level count includes one extra entry for the info object written
    // after the body.
    ok = !failed(f) && dfedit_save_body(datafile, f, strip == 0 ? 1 : 0, state);
    if (ok && strip == 0) {
      dfedit_set_property(&dfedit_info_object, DAT_NAME, "GrabberInfo");
      // The info object is saved with its own state: no compression per object, no properties
      // stripped and no verbose line. Its bytes join the total afterwards.
      SAVE_STATE info_state{state.whole_packed, false, 0, false, 0};
      ok = dfedit_save_object(&dfedit_info_object, f, info_state);
      state.byte_count += info_state.byte_count;
    }
    if (failed(f))
      ok = false;
    // The last buffer (all of a small or packed file) is written only here,
    // and the library's close doesn't report a failed write: errno does.
    errno = 0;
    if (pack_fclose(f) != 0 || errno != 0)
      ok = false;
  }
  // For a file named like a backup, the finished temporary file replaces it only at this point.
  if (ok && is_backup && std::rename(target.c_str(), file_name.c_str()) != 0)
    ok = false;

  if (!ok) {
    // The partly written target is removed. For an ordinary file, the previous content stays under
    // the backup name.
    if (!target.empty())
      std::remove(target.c_str());
    dfedit_error("Error writing %s", file_name.c_str());
    packfile_password(nullptr);
    return 0;
  }

  // Without the backup flag, the copy moved aside is deleted after success. A file named like a
  // backup never made one.
  if (!backup && !is_backup)
    std::remove(backup_name.c_str());
  if (verbose) {
    // Compares the file on disk with the unpacked total: 5000 counted bytes and a 2000-byte file
    // give 40%.
    const int64_t written = file_size_ex(file_name.c_str());
    dfedit_message("%-28s%7d bytes into %-7d (%d%%)", "- GLOBAL COMPRESSION -", int(state.byte_count),
                   int(written), state.byte_count ? int(written * 100 / state.byte_count) : 0);
  }
  packfile_password(nullptr);
  return -1;
}
