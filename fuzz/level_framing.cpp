/*
 * Translates between the level fuzz target's byte records and an in-memory level datafile built
 * with dfedit. level_from_frames walks the records with one BYTE_READER and hands each record's
 * body to a reader of its own. SETINFO, BACKGROUND and OBJECTS records become top-level objects,
 * while MAP and LAYER records feed a nested datafile that is inserted as one MAP object at the
 * end. level_to_frames goes the other way: it finds objects by name and writes one record per
 * object in the same text-then-data layout, so a level loaded from a file can seed the fuzzer.
 */
#include "level_framing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dfedit/dfedit.h"
#include "game/level.h"
#include "platform/byte_io.h"
#include "tiles/tile_codes.h"

namespace {

std::string read_text(BYTE_READER& r)
{
  // The u8 length caps a text at 255 characters, the same limit write_text enforces.
  const uint8_t n = r.u8();
  std::string s(n, '\0');
  r.bytes(s.data(), n);
  return s;
}

void* copy_rest(BYTE_READER& r, long& size)
{
  // Whatever is left in the record becomes the object's data, allocated with dfedit_alloc and
  // passed to dfedit_insert_object.
  size = long(r.remaining());
  void* data = dfedit_alloc(size_t(size));
  r.bytes(data, size_t(size));
  return data;
}

DATAFILE* add_object(DATAFILE* dat, DATAFILE** out, const char* name, int type, BYTE_READER& r)
{
  long size;
  void* data = copy_rest(r, size);
  return dfedit_insert_object(dat, out, name, type, data, size);
}

const DATAFILE* find_object(const DATAFILE* dat, const char* name)
{
  // Searches the top level only, up to the DAT_END entry; a null datafile finds nothing.
  for (int i = 0; dat && dat[i].type != DAT_END; i++)
    if (std::strcmp(get_datafile_property(&dat[i], DAT_NAME), name) == 0) return &dat[i];
  return nullptr;
}

bool write_text(BYTE_WRITER& w, const char* s)
{
  const size_t n = std::strlen(s);
  // A longer text can't be framed; the caller keeps going but reports failure.
  if (n > 255) return false;
  w.u8(uint8_t(n));
  w.bytes(s, n);
  return true;
}

bool write_frame(std::vector<uint8_t>& out, LEVEL_FRAME_KIND kind, const std::vector<uint8_t>& body)
{
  // The u16 length field limits a body to 65535 bytes; nothing is written for a larger one, so out
  // never holds a partial record.
  if (body.size() > 0xFFFF) return false;
  BYTE_WRITER w(out);
  w.u8(kind);
  w.u16(uint16_t(body.size()));
  w.bytes(body.data(), body.size());
  return true;
}

// head carries the record's prefix of texts and numbers, and the object's raw data follows it; an
// absent object writes nothing and counts as success.
bool data_frame(std::vector<uint8_t>& out, LEVEL_FRAME_KIND kind, const DATAFILE* object,
                std::vector<uint8_t> head)
{
  if (!object) return true;
  BYTE_WRITER w(head);
  w.bytes(object->dat, size_t(object->size));
  return write_frame(out, kind, head);
}

}  // namespace

DATAFILE* level_from_frames(const uint8_t* data, size_t size)
{
  DATAFILE* level = dfedit_load_datafile(nullptr, 0, nullptr);
  DATAFILE* maps = nullptr;  // the nested datafile, until it goes into level
  // VER, MAPC and LAYC from the last MAP record; they stay empty when only LAYER records came.
  std::string map_props[3];
  BYTE_READER input(data, size);
  while (!input.at_end()) {
    const uint8_t kind = input.u8();
    const uint16_t length = input.u16();
    // A header cut short, or a length past the end, ends the input: with 3 bytes left after the
    // header and a length of 10, the loop stops.
    if (input.error() || length > input.remaining()) break;
    // Each record gets a reader of exactly its length, so reads inside the record can't run into
    // the next one, and the outer reader always moves on by the full length.
    BYTE_READER r(data + input.position(), length);
    input.skip(length);

    DATAFILE* added = nullptr;
    switch (kind) {
      case FRAME_SETINFO: {
        const std::string count = read_text(r);
        level = add_object(level, &added, TILE_OBJECT_SETINFO, TILE_TYPE_BIN, r);
        dfedit_set_property(added, TILE_PROP_SIZE, count.c_str());
        break;
      }
      case FRAME_MAP:
        // The first MAP or LAYER record creates the nested datafile; a later MAP record only
        // overwrites the three texts.
        if (!maps) maps = dfedit_load_datafile(nullptr, 0, nullptr);
        for (std::string& p : map_props) p = read_text(r);
        break;
      case FRAME_LAYER: {
        if (!maps) maps = dfedit_load_datafile(nullptr, 0, nullptr);
        const int map = r.u8();
        const int layer = r.u8();
        std::string props[4];
        for (std::string& p : props) p = read_text(r);
        char name[16];
        // Layers are named "map-layer", so map 1 layer 3 becomes "1-3"; level_to_frames parses
        // this name back.
        std::snprintf(name, sizeof name, "%d-%d", map, layer);
        maps = add_object(maps, &added, name, TILE_TYPE_BIN, r);
        const uint32_t codes[4] = {TILE_PROP_XSIZ, TILE_PROP_YSIZ, TILE_PROP_ID, TILE_PROP_FLAG};
        for (int i = 0; i < 4; i++) dfedit_set_property(added, codes[i], props[i].c_str());
        break;
      }
      case FRAME_BACKGROUND:
        level = add_object(level, nullptr, TILE_OBJECT_BACKGROUND, TILE_TYPE_BIN, r);
        break;
      case FRAME_OBJECTS:
        level = add_object(level, nullptr, LEVEL_OBJECT_OBJECTS, TILE_TYPE_BIN, r);
        break;
      default:
        break;
    }
  }
  if (maps) {
    DATAFILE* map = nullptr;
    // The nested datafile becomes the data of a single DAT_FILE object with size 0, added after
    // all records are read.
    level = dfedit_insert_object(level, &map, TILE_OBJECT_MAP, TILE_TYPE_FILE, maps, 0);
    const uint32_t codes[3] = {TILE_PROP_VER, TILE_PROP_MAPC, TILE_PROP_LAYC};
    for (int i = 0; i < 3; i++) dfedit_set_property(map, codes[i], map_props[i].c_str());
  }
  return level;
}

bool level_to_frames(const DATAFILE* level, std::vector<uint8_t>& out)
{
  bool ok = true;
  if (const DATAFILE* setinfo = find_object(level, TILE_OBJECT_SETINFO)) {
    std::vector<uint8_t> head;
    BYTE_WRITER w(head);
    // ok only collects failures, so every part that fits is still written.
    ok = write_text(w, get_datafile_property(setinfo, TILE_PROP_SIZE)) && ok;
    ok = data_frame(out, FRAME_SETINFO, setinfo, head) && ok;
  }
  if (const DATAFILE* map = find_object(level, TILE_OBJECT_MAP)) {
    std::vector<uint8_t> props;
    BYTE_WRITER w(props);
    for (uint32_t code : {TILE_PROP_VER, TILE_PROP_MAPC, TILE_PROP_LAYC})
      ok = write_text(w, get_datafile_property(map, int(code))) && ok;
    ok = write_frame(out, FRAME_MAP, props) && ok;

    // The MAP object's data is the nested datafile of layers.
    const DATAFILE* layers = static_cast<const DATAFILE*>(map->dat);
    for (int i = 0; layers && layers[i].type != DAT_END; i++) {
      int m, l;
      // A layer whose name isn't "map-layer" is skipped, since its record has no field for the
      // name.
      if (std::sscanf(get_datafile_property(&layers[i], DAT_NAME), "%d-%d", &m, &l) != 2) continue;
      std::vector<uint8_t> head;
      BYTE_WRITER h(head);
      // Map and layer numbers keep only their low 8 bits: 257 is written as 1.
      h.u8(uint8_t(m));
      h.u8(uint8_t(l));
      for (uint32_t code : {TILE_PROP_XSIZ, TILE_PROP_YSIZ, TILE_PROP_ID, TILE_PROP_FLAG})
        ok = write_text(h, get_datafile_property(&layers[i], int(code))) && ok;
      ok = data_frame(out, FRAME_LAYER, &layers[i], head) && ok;
    }
  }
  // An empty head makes these records hold only the raw data.
  ok = data_frame(out, FRAME_BACKGROUND, find_object(level, TILE_OBJECT_BACKGROUND), {}) && ok;
  ok = data_frame(out, FRAME_OBJECTS, find_object(level, LEVEL_OBJECT_OBJECTS), {}) && ok;
  return ok;
}
