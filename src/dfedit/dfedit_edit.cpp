/*
 * Opens datafiles for editing and edits their object and property arrays, with every block coming
 * from the library's allocator. Loading reads a checked file, takes missing names from a matching
 * ".h" header's #define lines and generates names for objects still unnamed. It then moves the
 * properties of top-level "info" objects into the shared dfedit_info_object and drops those
 * objects. Inserting objects and changing properties reallocate the arrays that end in an end
 * marker, so any pointer into an array is stale after such a call. Every dfedit_pretty_name call
 * reuses the one name_buffer.
 */
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/system.h"
#include "dfedit/dfedit.h"
#include "dfedit/dfedit_objects.h"

namespace {

char info_text[] = "For internal use by the grabber";
char name_buffer[256];

// The header lines name objects by index; more digits than this can't be an
// index of a datafile that fits in memory, and would overflow the arithmetic.
constexpr int MAX_INDEX_DIGITS = 9;
constexpr int HEADER_LINE_SIZE = 160;

DATAFILE_PROPERTY end_property() { return DATAFILE_PROPERTY{nullptr, DAT_END}; }
DATAFILE end_object() { return DATAFILE{nullptr, DAT_END, 0, nullptr}; }

// A failed growth ends the program through fatal_error instead of handing back null and losing the
// array.
void* checked_realloc(void* block, size_t size)
{
  void* grown = _al_realloc(block, size);
  if (!grown)
    fatal_error("dfedit: out of memory");
  return grown;
}

char* copy_text(const char* text)
{
  size_t len = std::strlen(text);
  char* copy = static_cast<char*>(dfedit_alloc(len + 1));
  std::memcpy(copy, text, len + 1);
  return copy;
}

// An object counts as unnamed when its NAME property is missing or empty.
bool has_name(const DATAFILE* object) { return get_datafile_property(object, DAT_NAME)[0] != 0; }

void destroy_bitmap_object(void* data) { destroy_bitmap(static_cast<BITMAP*>(data)); }

// Frees each property text and then the list of the shared info object, leaving it with no
// properties.
void clear_info_properties()
{
  DATAFILE_PROPERTY* list = dfedit_info_object.prop;
  if (!list)
    return;
  for (int i = 0; list[i].type != DAT_END; i++)
    _al_free(list[i].dat);
  _al_free(list);
  dfedit_info_object.prop = nullptr;
}

// "#define NAME 12": the name and the index, or false for any other line and
// for an index that is too long to be one.
bool parse_header_line(const char* line, std::string& name, long& index)
{
  static const char prefix[] = "#define ";
  if (std::strncmp(line, prefix, sizeof prefix - 1) != 0)
    return false;
  const char* p = line + sizeof prefix - 1;
  const char* end = std::strchr(p, ' ');
  if (!end)
    end = p + std::strlen(p);
  name.assign(p, end);
  p = end;
  while (*p == ' ')
    p++;
  index = 0;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    // Nine digits reach at most 999999999, which fits a 32-bit long; a tenth digit makes the line
    // rejected.
    if (++digits > MAX_INDEX_DIGITS)
      return false;
    index = index * 10 + (*p - '0');
    p++;
  }
  return true;
}

// Header names only fill objects that have none, and only for indexes below the top-level count. A
// header that is missing, or whose name won't fit, is skipped without a message.
void names_from_header(DATAFILE* datafile, const char* name)
{
  const char* header = dfedit_pretty_name(name, "h", 1);
  if (!header)
    return;
  PACKFILE* f = pack_fopen(header, F_READ);
  if (!f)
    return;
  const long count = dfedit_count_entries(datafile);
  char line[HEADER_LINE_SIZE];
  std::string object_name;
  long index;
  while (pack_fgets(line, sizeof line, f)) {
    if (!parse_header_line(line, object_name, index))
      continue;
    if (index < count && !has_name(&datafile[index]))
      dfedit_set_property(&datafile[index], DAT_NAME, object_name.c_str());
  }
  pack_fclose(f);
}

// Numbers unnamed objects in order, nested files included, and returns the next number. Counter 7
// with type code 'BMP ' prints "007_BMP "; the scan from after the underscore stops at the blank,
// which leaves "007_BMP".
int dfedit_generate_names(DATAFILE* datafile, int counter)
{
  for (int i = 0; datafile && datafile[i].type != DAT_END; i++) {
    DATAFILE* object = &datafile[i];
    if (!has_name(object)) {
      const int type = object->type;
      char text[32];
      int prefix = std::snprintf(text, sizeof text, "%03d_%c%c%c%c", counter, (type >> 24) & 0xFF,
                                 (type >> 16) & 0xFF, (type >> 8) & 0xFF, type & 0xFF);
      counter++;
      // The type's characters start after the number and its underscore; a
      // type code padded with blanks ("BIN ") loses the padding there.
      char* p = text + (prefix > 4 ? prefix - 4 : 0);
      while (std::isalnum(static_cast<unsigned char>(*p)))
        p++;
      *p = 0;
      dfedit_set_property(object, DAT_NAME, text);
    }
    if (object->type == DAT_FILE)
      counter = dfedit_generate_names(static_cast<DATAFILE*>(object->dat), counter);
  }
  return counter;
}

// With take 0 it only clears the info object. Properties of a later info object replace those of
// an earlier one with the same type.
DATAFILE* dfedit_extract_info(DATAFILE* datafile, int take)
{
  clear_info_properties();
  if (!take)
    return datafile;
  int n = dfedit_count_entries(datafile);
  for (int i = 0; i < n;) {
    DATAFILE* object = &datafile[i];
    if (object->type != DAT_ID('i', 'n', 'f', 'o')) {
      i++;
      continue;
    }
    for (DATAFILE_PROPERTY* p = object->prop; p && p->type != DAT_END; p++)
      dfedit_set_property(&dfedit_info_object, p->type, p->dat);
    _unload_datafile_object(object);
    // Moves the n - i entries after the removed one, end marker included; i stays put because the
    // next object now sits in that slot.
    std::memmove(&datafile[i], &datafile[i + 1], sizeof(DATAFILE) * (n - i));
    n--;
    // Shrinking can't need memory; should the allocator still refuse, the
    // larger block is just as valid.
    if (void* smaller = _al_realloc(datafile, sizeof(DATAFILE) * (n + 1)))
      datafile = static_cast<DATAFILE*>(smaller);
  }
  return datafile;
}

}  // namespace

// Its size counts the text's terminating zero.
DATAFILE dfedit_info_object = {info_text, DAT_ID('i', 'n', 'f', 'o'), sizeof info_text, nullptr};

void* dfedit_alloc(size_t size)
{
  // A zero size becomes one byte, so a null result always means the allocator failed.
  void* block = _al_malloc(size ? size : 1);
  if (!block)
    fatal_error("dfedit: out of memory");
  return block;
}

// "level" with "dat" gives "level.dat"; "a.txt" keeps its extension unless force is set, in which
// case "h" gives "a.h".
char* dfedit_pretty_name(const char* name, const char* extension, int force)
{
  if (!name || !extension)
    return nullptr;
  std::string result = name;
  // Checked before copying into the 256-byte buffer, and checked again once the extension is
  // added.
  if (result.size() >= sizeof name_buffer)
    return nullptr;
  std::strcpy(name_buffer, name);
  const size_t ext_at = get_extension(name_buffer) - name_buffer;
  if (ext_at == 0 || name_buffer[ext_at - 1] != '.')
    result = result + "." + extension;
  else if (force)
    result = result.substr(0, ext_at) + extension;
  if (result.size() >= sizeof name_buffer)
    return nullptr;
  std::strcpy(name_buffer, result.c_str());
  fix_filename_case(name_buffer);
  return name_buffer;
}

DATAFILE* dfedit_load_datafile(const char* name, int compile_sprites, const char* password)
{
  // Sets the library's sprite-compiling flag for the load that follows.
  _compile_sprites = compile_sprites;
  if (!compile_sprites) {
    // Without compiling, the library keeps these sprites as plain bitmaps,
    // which must then be destroyed as bitmaps.
    register_datafile_object(DAT_C_SPRITE, nullptr, destroy_bitmap_object);
    register_datafile_object(DAT_XC_SPRITE, nullptr, destroy_bitmap_object);
  }

  if (name) {
    const char* pretty = dfedit_pretty_name(name, "dat", 0);
    if (!pretty) {
      dfedit_error("Error reading %s", name);
      return nullptr;
    }
    const std::string path = pretty;
    if (exists(path.c_str())) {
      dfedit_message("Reading %s", path.c_str());
      // The password is in force only for this read and is cleared right after it.
      packfile_password(password);
      DATAFILE* datafile = dfedit_read_datafile(path.c_str());
      packfile_password(nullptr);
      if (!datafile) {
        dfedit_error("Error reading %s", path.c_str());
        return nullptr;
      }
      // Header names go first, so generated names only fill the gaps they leave; the info objects
      // are removed last.
      names_from_header(datafile, name);
      dfedit_generate_names(datafile, 0);
      return dfedit_extract_info(datafile, 1);
    }
    dfedit_message("%s not found: creating new datafile", path.c_str());
  }

  // A new datafile is only the end marker.
  DATAFILE* datafile = static_cast<DATAFILE*>(dfedit_alloc(sizeof(DATAFILE)));
  datafile[0] = end_object();
  clear_info_properties();
  return datafile;
}

DATAFILE* dfedit_insert_object(DATAFILE* datafile, DATAFILE** out, const char* name, int type,
                               void* data, long size)
{
  const int n = dfedit_count_entries(datafile);
  // Room for the new object and the end marker; the block may move.
  datafile = static_cast<DATAFILE*>(checked_realloc(datafile, sizeof(DATAFILE) * (n + 2)));
  datafile[n + 1] = end_object();
  datafile[n] = DATAFILE{data, type, size, nullptr};
  if (name && *name)
    dfedit_set_property(&datafile[n], DAT_NAME, name);
  if (out)
    *out = &datafile[n];
  return datafile;
}

void dfedit_set_property(DATAFILE* object, int type, const char* text)
{
  const bool set = text && *text;
  DATAFILE_PROPERTY* list = object->prop;
  if (!list) {
    if (!set)
      return;
    list = static_cast<DATAFILE_PROPERTY*>(dfedit_alloc(sizeof(DATAFILE_PROPERTY) * 2));
    list[0] = DATAFILE_PROPERTY{copy_text(text), type};
    list[1] = end_property();
    object->prop = list;
    return;
  }

  int n = 0;
  int found = -1;
  // found ends on the last property of the type, which is the one changed.
  for (; list[n].type != DAT_END; n++)
    if (list[n].type == type)
      found = n;

  if (set) {
    // Copied before the old text is freed: the text may be the property's own.
    char* copy = copy_text(text);
    if (found >= 0) {
      _al_free(list[found].dat);
      list[found].dat = copy;
      return;
    }
    list = static_cast<DATAFILE_PROPERTY*>(checked_realloc(list, sizeof(DATAFILE_PROPERTY) * (n + 2)));
    list[n + 1] = end_property();
    list[n] = DATAFILE_PROPERTY{copy, type};
    object->prop = list;
    return;
  }

  if (found < 0)
    return;
  _al_free(list[found].dat);
  // Shifts the n - found entries after it, end marker included; the shrunk list keeps n entries.
  std::memmove(&list[found], &list[found + 1], sizeof(DATAFILE_PROPERTY) * (n - found));
  if (void* smaller = _al_realloc(list, sizeof(DATAFILE_PROPERTY) * n))
    object->prop = static_cast<DATAFILE_PROPERTY*>(smaller);
}

int dfedit_count_objects(const DATAFILE* datafile)
{
  int count = 0;
  for (int i = 0; datafile && datafile[i].type != DAT_END; i++)
    if (std::strcmp(get_datafile_property(&datafile[i], DAT_NAME), "GrabberInfo") != 0)
      count++;
  return count;
}
