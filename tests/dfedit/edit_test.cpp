#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "dfedit_fixture.h"

namespace {

using DfeditEdit = DFEDIT_TEST;

DATAFILE* empty_datafile() { return dfedit_load_datafile(nullptr, 0, nullptr); }

TEST_F(DfeditEdit, LoadWithoutNameOrFileGivesAnEmptyDatafile)
{
  for (const char* name : {static_cast<const char*>(nullptr), "missing", "missing.vrn"}) {
    SCOPED_TRACE(name ? name : "(null)");
    DATAFILE* dat = dfedit_load_datafile(name, 0, nullptr);
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat[0].type, DAT_END);
    EXPECT_EQ(dat[0].dat, nullptr);
    unload_datafile(dat);
  }
  EXPECT_FALSE(file_exists("missing.dat"));
}

TEST_F(DfeditEdit, LoadOfAFileTheLibraryCantReadFails)
{
  write_file("broken.dat", "this is not a datafile");
  EXPECT_EQ(dfedit_load_datafile("broken", 0, nullptr), nullptr);
}

// Big-endian, as the library stores its integers.
std::string be(uint32_t v) { return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string chunk(uint32_t type, const std::string& data) { return be(type) + be(data.size()) + be(data.size()) + data; }
std::string body(uint32_t count, const std::string& objects) { return be(count) + objects; }
std::string unpacked_file(const std::string& body_bytes) { return "slh.ALL." + body_bytes; }

// The check and the reader agree on a file: a whole one loads, any other is
// refused before the library sees it.
void expect_read(const std::string& file, bool whole)
{
  write_file("crafted.dat", file);
  EXPECT_EQ(dfedit_datafile_is_whole("crafted.dat"), whole);
  DATAFILE* dat = dfedit_load_datafile("crafted.dat", 0, nullptr);
  EXPECT_EQ(dat != nullptr, whole);
  if (dat)
    unload_datafile(dat);
}

TEST_F(DfeditEdit, ReadRefusesFilesWhoseStructureLeavesTheFile)
{
  const std::string named_bin = be(DAT_PROPERTY) + be(DAT_NAME) + be(1) + "a" + chunk(TYPE_BIN, "abc");
  std::string deep = body(1, chunk(TYPE_BIN, "x"));
  for (int i = 0; i < 65; i++)
    deep = body(1, chunk(DAT_FILE, deep));
  const std::string nested = body(1, chunk(TYPE_BIN, "x"));
  struct CASE {
    const char* what;
    std::string file;
    bool whole;
  };
  const CASE cases[] = {
      {"no objects", unpacked_file(body(0, "")), true},
      {"an object with a name", unpacked_file(body(1, named_bin)), true},
      {"a nested file", unpacked_file(body(2, chunk(DAT_FILE, nested) + chunk(TYPE_BIN, "y"))), true},
      {"an object of the end marker's type", unpacked_file(body(1, chunk(uint32_t(DAT_END), "abc"))), false},
      {"a property of the end marker's type",
       unpacked_file(body(1, be(DAT_PROPERTY) + be(uint32_t(DAT_END)) + be(1) + "0" + chunk(TYPE_BIN, "abc"))), false},
      {"a negative count", unpacked_file(body(0xFFFFFFFF, "")), false},
      {"more objects than stored", unpacked_file(body(2, named_bin)), false},
      {"a property longer than the file", unpacked_file(body(1, be(DAT_PROPERTY) + be(DAT_NAME) + be(100) + "a")),
       false},
      {"a chunk longer than the file", unpacked_file(body(1, be(TYPE_BIN) + be(100) + be(100) + "abc")), false},
      {"a nested file longer than its chunk",
       unpacked_file(body(2, chunk(DAT_FILE, body(2, chunk(TYPE_BIN, "x"))) + chunk(TYPE_BIN, "y"))), false},
      {"a nested file said to be packed",
       unpacked_file(body(1, be(DAT_FILE) + be(nested.size()) + be(uint32_t(-int32_t(nested.size()))) + nested)),
       false},
      {"files nested 65 deep", unpacked_file(deep), false},
      {"another magic", "slh.ALL," + body(0, ""), false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    expect_read(c.file, c.whole);
  }
  EXPECT_FALSE(dfedit_datafile_is_whole("missing.dat"));
  EXPECT_EQ(dfedit_read_datafile(nullptr), nullptr);
}

std::string be16(uint16_t v) { return std::string{char(v >> 8), char(v & 0xFF)}; }
// An object whose stored and unpacked sizes are given apart.
std::string sized_chunk(uint32_t type, int32_t stored, int32_t unpacked, const std::string& data)
{
  return be(type) + be(uint32_t(stored)) + be(uint32_t(unpacked)) + data;
}

// The library reads a chunk by its unpacked size, so one whose sizes disagree
// makes it take the chunk's data for the next object's type, and a type with
// no loader crashed it. The headers of the objects it loads into structures
// size its allocations, so each must be backed by the bytes after it.
TEST_F(DfeditEdit, ReadRefusesChunksWhoseSizesTheBytesDontBack)
{
  const std::string tail = chunk(TYPE_BIN, "");
  const std::string eight(8, '\xFF');
  const std::string bitmap = be16(8) + be16(3) + be16(2) + "pixels";
  const std::string font = be16(0) + be16(1) + '\1' + be(65) + be(66) + be16(5) + be16(2) + "ab" + be16(9) + be16(1) + "cd";
  const std::string sample = be16(uint16_t(-16)) + be16(22050) + be(2) + "12345678";
  struct CASE {
    std::string what;
    std::string body;
    bool whole;
  };
  std::vector<CASE> cases = {
      // 44 bytes: the smallest file that crashed every loader.
      {"stored 8, unpacking to 0", body(2, sized_chunk(TYPE_BIN, 8, 0, eight) + tail), false},
      // The text of a property 20 bytes longer than its length says.
      {"a property length that shifts the parse onto such a chunk",
       body(2, be(DAT_PROPERTY) + be(DAT_NAME) + be(4) + "name" + sized_chunk(TYPE_BIN, 8, 0, eight) + tail), false},
      {"a bitmap", body(2, chunk(DAT_BITMAP, bitmap) + tail), true},
      {"a bitmap larger than its chunk", body(1, chunk(DAT_BITMAP, be16(8) + be16(3) + be16(3) + "pixels")), false},
      {"a bitmap wider than the library's edge", body(1, chunk(DAT_BITMAP, be16(8) + be16(0x8000) + be16(0))), false},
      {"a bitmap of no depth the library has", body(1, chunk(DAT_BITMAP, be16(7) + be16(1) + be16(1) + "p")), false},
      {"a font", body(2, chunk(DAT_FONT, font) + tail), true},
      {"a font without ranges", body(1, chunk(DAT_FONT, be16(0) + be16(0))), false},
      {"a font range that ends before it begins",
       body(1, chunk(DAT_FONT, be16(0) + be16(1) + '\1' + be(66) + be(65) + be16(1) + be16(1) + "a")), false},
      {"a font range of more glyphs than stored", body(1, chunk(DAT_FONT, be16(0) + be16(1) + '\1' + be(0) + be(1 << 30))),
       false},
      {"a font glyph larger than its chunk",
       body(1, chunk(DAT_FONT, be16(0) + be16(1) + '\1' + be(65) + be(65) + be16(8) + be16(3) + "ab")), false},
      {"a colour font", body(1, chunk(DAT_FONT, be16(0) + be16(1) + '\0' + be(65) + be(65) + be16(1) + be16(1) + "a")),
       false},
      {"an old fixed-size font", body(1, chunk(DAT_FONT, be16(8) + std::string(8 * 224, 'f'))), false},
      {"a sample", body(2, chunk(DAT_SAMPLE, sample) + tail), true},
      {"a sample longer than its chunk", body(1, chunk(DAT_SAMPLE, be16(8) + be16(22050) + be(9) + "12345678")), false},
      {"a sample of a negative length", body(1, chunk(DAT_SAMPLE, be16(8) + be16(22050) + be(uint32_t(-1)))), false},
      {"a sample of 12 bits", body(1, chunk(DAT_SAMPLE, be16(12) + be16(22050) + be(1) + "12")), false},
      {"a MIDI tune", body(1, chunk(DAT_MIDI, std::string(200, '\0'))), false},
      {"an RLE sprite", body(1, chunk(DAT_RLE_SPRITE, be16(8) + be16(1) + be16(1) + be(1) + "p")), false},
      {"a compiled sprite", body(1, chunk(DAT_C_SPRITE, bitmap)), false},
      {"a palette, kept raw", body(1, chunk(DAT_PALETTE, std::string(256 * 3, '\0'))), true},
  };
  for (int32_t unpacked : {0, -1, 1, 7, 9, 65535, 0x7FFFFFFF, INT32_MIN})
    cases.push_back({"stored 8, unpacking to " + std::to_string(unpacked),
                     body(2, sized_chunk(TYPE_BIN, 8, unpacked, eight) + tail), false});
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    expect_read(unpacked_file(c.body), c.whole);
  }
}

// A chunk packed on its own ends where its packed bytes complete the unpacked
// size, whatever size is stored before them. Random streams of literals and
// copies, cut at every kind of item, must be followed exactly where the
// library goes: a stored size one off is refused, the right one loads with
// the next object intact.
TEST_F(DfeditEdit, ReadFollowsAPackedChunkWhereTheLibraryReadsIt)
{
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  const std::string after = chunk(TYPE_BIN, "next");
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Items until at least `wanted` bytes come out; the last one may be a
    // copy that the library stops in the middle of.
    const size_t wanted = 1 + next(300);
    std::string packed;
    size_t produced = 0;
    while (produced < wanted) {
      const size_t flag_at = packed.size();
      packed += '\0';
      for (int bit = 0; bit < 8 && produced < wanted; bit++) {
        if (next(2)) {
          packed[flag_at] = char(packed[flag_at] | 1 << bit);
          packed += char(next(256));
          produced++;
        } else {
          const uint32_t length = next(16);
          packed += char(next(256));
          packed += char(next(16) << 4 | length);
          produced += length + 3;
        }
      }
    }
    for (int off : {-1, 1, 0}) {
      SCOPED_TRACE("stored off by " + std::to_string(off));
      const std::string file =
          unpacked_file(body(2, sized_chunk(TYPE_BIN, int32_t(packed.size()) + off, -int32_t(wanted),
                                            packed + std::string(off > 0 ? 1 : 0, '\xFF')) +
                                    after));
      write_file("packed.dat", file);
      DATAFILE* dat = dfedit_read_datafile("packed.dat");
      ASSERT_EQ(dat != nullptr, off == 0);
      if (!dat)
        continue;
      ASSERT_EQ(count_entries(dat), 2);
      EXPECT_EQ(dat[0].size, long(wanted));
      EXPECT_EQ(bytes_of(&dat[1]), "next");
      unload_datafile(dat);
    }
  }
  // A stream that ends before the unpacked size is complete.
  write_file("short.dat", unpacked_file(body(1, sized_chunk(TYPE_BIN, 3, -3, std::string("\xFF") + "ab"))));
  EXPECT_FALSE(dfedit_datafile_is_whole("short.dat"));
}

// The library's unpacker leaves the last 18 bytes of its ring as its
// allocator left them until the first 18 bytes out are written there: a
// stream that copies from them first unpacks to other bytes on each load, so
// the file the library reads needn't be the one that was checked.
TEST_F(DfeditEdit, ReadRefusesPackedStreamsThatCopyRingBytesNeverSet)
{
  // A copy of 3 ring bytes from `from`.
  auto copy3 = [](uint32_t from) { return std::string{char(from & 0xFF), char(from >> 4 & 0xF0)}; };
  const std::string tail = chunk(TYPE_BIN, "");
  // After 18 literals every byte of the ring's end has been written.
  const std::string eighteen_then_copy =
      "\xFF" "abcdefgh" "\xFF" "ijklmnop" "\x03" "qr" + copy3(4078);
  // "ALL." and a count of 0, its first three bytes copied.
  auto whole_file = [&](uint32_t from) { return "slh!" + std::string("\x2F" "ALL.") + copy3(from) + '\0'; };
  struct CASE {
    const char* what;
    std::string file;
    bool whole;
  };
  const CASE cases[] = {
      {"a chunk copying from the zeroed ring",
       unpacked_file(body(2, sized_chunk(TYPE_BIN, 3, -3, '\0' + copy3(0)) + tail)), true},
      {"a chunk copying from the ring's end first",
       unpacked_file(body(2, sized_chunk(TYPE_BIN, 3, -3, '\0' + copy3(4080)) + tail)), false},
      {"a chunk copying from the ring's end once written",
       unpacked_file(body(2, sized_chunk(TYPE_BIN, 23, -21, eighteen_then_copy) + tail)), true},
      {"a file packed as a whole, copying from the zeroed ring", whole_file(0), true},
      {"a file packed as a whole, copying from the ring's end first", whole_file(4090), false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    expect_read(c.file, c.whole);
  }
}

// The library alone reads past the end of a datafile cut short and calls a
// loader that isn't there; every way the writer packs a file is cut here.
TEST_F(DfeditEdit, ReadAndLoadRefuseAFileCutShortAnywhere)
{
  const std::string long_text(300, 'q');
  for (int pack : {0, 1, 2}) {
    SCOPED_TRACE("pack " + std::to_string(pack));
    DATAFILE* inner = empty_datafile();
    inner = dfedit_insert_object(inner, nullptr, "0-0", TYPE_BIN, raw_data(long_text), long(long_text.size()));
    DATAFILE* dat = empty_datafile();
    DATAFILE* a = nullptr;
    dat = dfedit_insert_object(dat, &a, "A", TYPE_BIN, raw_data(long_text), long(long_text.size()));
    dfedit_set_property(a, TYPE_XSIZ, "32");
    dat = dfedit_insert_object(dat, nullptr, "MAP", DAT_FILE, inner, 0);
    ASSERT_EQ(dfedit_save_datafile(dat, "whole.dat", 1, pack, 0, 0, 0, nullptr), -1);
    unload_datafile(dat);

    const std::string whole = read_file("whole.dat");
    DATAFILE* back = dfedit_read_datafile("whole.dat");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(names_of(back), (std::vector<std::string>{"A", "MAP"}));
    unload_datafile(back);
    for (size_t cut = 0; cut < whole.size(); cut++) {
      // A new file each time: a file cut to nothing and written again is
      // flushed to the disk when it closes, which a busy disk makes slow.
      std::remove("cut.dat");
      write_file("cut.dat", whole.substr(0, cut));
      if (dfedit_read_datafile("cut.dat") || dfedit_load_datafile("cut.dat", 0, nullptr))
        ADD_FAILURE() << "cut after " << cut << " of " << whole.size() << " bytes";
    }
  }
}

TEST_F(DfeditEdit, InsertAppendsAndMovesTheEndMarker)
{
  DATAFILE* dat = empty_datafile();
  DATAFILE* out = nullptr;
  dat = dfedit_insert_object(dat, &out, "FIRST", TYPE_BIN, raw_data("abc"), 3);
  ASSERT_EQ(out, &dat[0]);
  EXPECT_EQ(dat[0].type, TYPE_BIN);
  EXPECT_EQ(dat[0].size, 3);
  EXPECT_EQ(bytes_of(&dat[0]), "abc");
  EXPECT_EQ(props_of(&dat[0]), (PROPS{{DAT_NAME, "FIRST"}}));
  EXPECT_EQ(dat[1].type, DAT_END);
  EXPECT_EQ(dat[1].dat, nullptr);
  EXPECT_EQ(dat[1].size, 0);

  // A null or empty name sets no property at all.
  dat = dfedit_insert_object(dat, &out, nullptr, TYPE_BIN, nullptr, 0);
  EXPECT_EQ(out, &dat[1]);
  EXPECT_EQ(out->prop, nullptr);
  dat = dfedit_insert_object(dat, &out, "", TYPE_BIN, nullptr, 0);
  EXPECT_EQ(out->prop, nullptr);
  EXPECT_EQ(count_entries(dat), 3);
  unload_datafile(dat);
}

TEST_F(DfeditEdit, SetPropertyAddsReplacesAndRemoves)
{
  DATAFILE* dat = empty_datafile();
  DATAFILE* obj = nullptr;
  dat = dfedit_insert_object(dat, &obj, nullptr, TYPE_BIN, nullptr, 0);

  // Without a list, removing does nothing and setting makes one.
  dfedit_set_property(obj, DAT_NAME, "");
  dfedit_set_property(obj, DAT_NAME, nullptr);
  EXPECT_EQ(obj->prop, nullptr);
  dfedit_set_property(obj, DAT_NAME, "logo");
  EXPECT_EQ(props_of(obj), (PROPS{{DAT_NAME, "logo"}}));

  // Removing the only property keeps an allocated list holding the end marker.
  dfedit_set_property(obj, DAT_NAME, "");
  ASSERT_NE(obj->prop, nullptr);
  EXPECT_EQ(obj->prop[0].type, DAT_END);
  EXPECT_EQ(obj->prop[0].dat, nullptr);
  dfedit_set_property(obj, DAT_NAME, "again");
  EXPECT_EQ(props_of(obj), (PROPS{{DAT_NAME, "again"}}));

  // Replacing with a longer text, and with the property's own text.
  dfedit_set_property(obj, DAT_NAME, "a much longer name than before");
  dfedit_set_property(obj, DAT_NAME, get_datafile_property(obj, DAT_NAME));
  EXPECT_EQ(props_of(obj), (PROPS{{DAT_NAME, "a much longer name than before"}}));

  // Removing a type that isn't there changes nothing.
  dfedit_set_property(obj, TYPE_FLAG, nullptr);
  EXPECT_EQ(props_of(obj), (PROPS{{DAT_NAME, "a much longer name than before"}}));
  unload_datafile(dat);
}

TEST_F(DfeditEdit, SetPropertyActsOnTheLastOfSeveralOfOneType)
{
  DATAFILE* dat = empty_datafile();
  DATAFILE* obj = nullptr;
  dat = dfedit_insert_object(dat, &obj, "x", TYPE_BIN, nullptr, 0);
  // A loaded file may hold a type twice; build that list by hand.
  DATAFILE_PROPERTY* list = static_cast<DATAFILE_PROPERTY*>(dfedit_alloc(sizeof(DATAFILE_PROPERTY) * 4));
  const char* texts[] = {"1", "x", "2"};
  const int types[] = {TYPE_XSIZ, DAT_NAME, TYPE_XSIZ};
  for (int i = 0; i < 3; i++) {
    list[i].dat = static_cast<char*>(dfedit_alloc(2));
    std::strcpy(list[i].dat, texts[i]);
    list[i].type = types[i];
  }
  list[3] = DATAFILE_PROPERTY{nullptr, DAT_END};
  _al_free(obj->prop[0].dat);
  _al_free(obj->prop);
  obj->prop = list;

  dfedit_set_property(obj, TYPE_XSIZ, "30");
  EXPECT_EQ(props_of(obj), (PROPS{{TYPE_XSIZ, "1"}, {DAT_NAME, "x"}, {TYPE_XSIZ, "30"}}));
  dfedit_set_property(obj, TYPE_XSIZ, nullptr);
  EXPECT_EQ(props_of(obj), (PROPS{{TYPE_XSIZ, "1"}, {DAT_NAME, "x"}}));
  dfedit_set_property(obj, TYPE_YSIZ, "4");
  EXPECT_EQ(props_of(obj), (PROPS{{TYPE_XSIZ, "1"}, {DAT_NAME, "x"}, {TYPE_YSIZ, "4"}}));
  unload_datafile(dat);
}

TEST_F(DfeditEdit, CountLeavesOutTheGrabberInfoObjectOnly)
{
  DATAFILE* dat = empty_datafile();
  EXPECT_EQ(dfedit_count_objects(dat), 0);
  dat = dfedit_insert_object(dat, nullptr, "GrabberInfo", TYPE_INFO, nullptr, 0);
  EXPECT_EQ(dfedit_count_objects(dat), 0);
  dat = dfedit_insert_object(dat, nullptr, "grabberinfo", TYPE_BIN, nullptr, 0);
  dat = dfedit_insert_object(dat, nullptr, nullptr, TYPE_BIN, nullptr, 0);
  EXPECT_EQ(dfedit_count_objects(dat), 2);
  unload_datafile(dat);
}

TEST_F(DfeditEdit, PrettyNameAddsOrReplacesTheExtension)
{
  struct CASE {
    const char* name;
    const char* ext;
    int force;
    const char* expected;
  } cases[] = {
      {"level", "dat", 0, "level.dat"},
      {"level.vrn", "dat", 0, "level.vrn"},
      {"level.vrn", "bak", 1, "level.bak"},
      {"maps/level", "h", 1, "maps/level.h"},
      {"dir.d/level", "dat", 0, "dir.d/level.dat"},
      {"x.bak", "bak", 1, "x.bak"},
  };
  for (const CASE& c : cases) {
    const char* result = dfedit_pretty_name(c.name, c.ext, c.force);
    ASSERT_NE(result, nullptr) << c.name;
    EXPECT_STREQ(result, c.expected);
  }
}

TEST_F(DfeditEdit, PrettyNameRefusesWhatDoesntFitInsteadOfCuttingIt)
{
  const std::string fits(251, 'a');  // + ".dat" = 255 characters
  ASSERT_NE(dfedit_pretty_name(fits.c_str(), "dat", 0), nullptr);
  EXPECT_EQ(std::string(dfedit_pretty_name(fits.c_str(), "dat", 0)), fits + ".dat");
  EXPECT_EQ(dfedit_pretty_name((fits + "a").c_str(), "dat", 0), nullptr);
  EXPECT_EQ(dfedit_pretty_name(std::string(300, 'b').c_str(), "dat", 0), nullptr);
  // With force, a long extension replacing a short one can overflow too.
  const std::string with_ext = std::string(252, 'c') + ".x";
  EXPECT_EQ(dfedit_pretty_name(with_ext.c_str(), "longer", 1), nullptr);

  // The operations fail with nothing written under any shortened name.
  const std::string too_long(260, 'd');
  EXPECT_EQ(dfedit_load_datafile(too_long.c_str(), 0, nullptr), nullptr);
  DATAFILE* dat = empty_datafile();
  EXPECT_EQ(dfedit_save_datafile(dat, too_long.c_str(), 0, 0, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// Saved at strip 2 the objects keep no names, as a grabber file whose names
// live in its header.
void save_unnamed(const char* file, int objects)
{
  DATAFILE* dat = empty_datafile();
  for (int i = 0; i < objects; i++)
    dat = dfedit_insert_object(dat, nullptr, nullptr, TYPE_BIN, raw_data(std::string(1, char('0' + i))), 1);
  ASSERT_EQ(dfedit_save_datafile(dat, file, 2, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
}

TEST_F(DfeditEdit, HeaderLinesNameUnnamedObjectsByIndex)
{
  save_unnamed("gfx.dat", 4);
  write_file("gfx.h",
             "/* object indexes */\n"
             "#define LOGO 2\n"
             "#define  SPACED 9\n"
             "#define FIRST     0        /* BIN  */\n"
             "#define AGAIN 0\n"
             "#define HUGE 99999999999999999999\n"
             "#define OUTSIDE 4\n"
             "#define NEGATIVE -3\n"
             "define NOT 1\n");
  DATAFILE* dat = dfedit_load_datafile("gfx", 0, nullptr);
  ASSERT_NE(dat, nullptr);
  ASSERT_EQ(count_entries(dat), 4);
  // "FIRST" names 0 and "AGAIN" finds it named; no digits after the name
  // counts as 0; the overlong and out-of-range indexes are ignored, and what
  // is left gets generated names.
  EXPECT_EQ(names_of(dat), (std::vector<std::string>{"FIRST", "000_BIN", "LOGO", "001_BIN"}));
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(bytes_of(&dat[i]), std::string(1, char('0' + i)));
  unload_datafile(dat);
}

TEST_F(DfeditEdit, HeaderIndexMustBeBelowTheObjectCount)
{
  save_unnamed("two.dat", 2);
  write_file("two.h", "#define TWO 2\n#define ONE 1\n");
  DATAFILE* dat = dfedit_load_datafile("two", 0, nullptr);
  ASSERT_NE(dat, nullptr);
  EXPECT_EQ(names_of(dat), (std::vector<std::string>{"000_BIN", "ONE"}));
  unload_datafile(dat);
}

TEST_F(DfeditEdit, GeneratedNamesNumberIntoNestedDatafiles)
{
  DATAFILE* inner = empty_datafile();
  inner = dfedit_insert_object(inner, nullptr, nullptr, TYPE_BIN, raw_data("i"), 1);
  inner = dfedit_insert_object(inner, nullptr, nullptr, DAT_ID('X', '-', '1', ' '), raw_data("j"), 1);
  DATAFILE* dat = empty_datafile();
  dat = dfedit_insert_object(dat, nullptr, nullptr, DAT_FILE, inner, 0);
  dat = dfedit_insert_object(dat, nullptr, nullptr, DAT_ID('D', 'A', 'T', 'A'), raw_data("k"), 1);
  ASSERT_EQ(dfedit_save_datafile(dat, "nest.dat", 2, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);

  dat = dfedit_load_datafile("nest.dat", 0, nullptr);
  ASSERT_NE(dat, nullptr);
  ASSERT_EQ(dat[0].type, DAT_FILE);
  EXPECT_EQ(names_of(dat), (std::vector<std::string>{"000_FILE", "003_DATA"}));
  EXPECT_EQ(names_of(static_cast<DATAFILE*>(dat[0].dat)), (std::vector<std::string>{"001_BIN", "002_X"}));
  unload_datafile(dat);
}

TEST_F(DfeditEdit, OpeningMovesTheInfoPropertiesOutOfTheDatafile)
{
  DATAFILE* dat = empty_datafile();
  dat = dfedit_insert_object(dat, nullptr, "b", TYPE_BIN, raw_data("2"), 1);
  dat = dfedit_insert_object(dat, nullptr, "a", TYPE_BIN, raw_data("1"), 1);
  ASSERT_EQ(dfedit_save_datafile(dat, "info.dat", 0, 1, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);

  // What the info object held before is replaced by the file's own.
  dfedit_set_property(&dfedit_info_object, TYPE_ORIG, "stale");

  dat = dfedit_load_datafile("info.dat", 0, nullptr);
  ASSERT_NE(dat, nullptr);
  EXPECT_EQ(names_of(dat), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dfedit_count_objects(dat), 2);
  EXPECT_EQ(props_of(&dfedit_info_object), (PROPS{{DAT_NAME, "GrabberInfo"}, {TYPE_PACK, "1"}}));
  unload_datafile(dat);

  // Opening without a file clears them.
  unload_datafile(empty_datafile());
  EXPECT_TRUE(props_of(&dfedit_info_object).empty());
}

}  // namespace

namespace {

// The reader decrypts and unpacks a file itself, as the library would, past
// the library's buffer of 4 KB too.
TEST_F(DfeditEdit, PasswordProtectedFilesReadBackInEveryPacking)
{
  std::string text;
  for (int i = 0; i < 20000; i++)
    text += char('a' + (i * 7 + i / 13) % 26);
  for (int pack : {0, 1, 2}) {
    SCOPED_TRACE("pack " + std::to_string(pack));
    DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
    dat = dfedit_insert_object(dat, nullptr, "TEXT", TYPE_BIN, raw_data(text), long(text.size()));
    ASSERT_EQ(dfedit_save_datafile(dat, "locked", 0, pack, 0, 0, 0, "secret"), -1);
    unload_datafile(dat);
    dat = dfedit_load_datafile("locked", 0, "secret");
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(bytes_of(&dat[0]), text);
    unload_datafile(dat);
    EXPECT_EQ(dfedit_load_datafile("locked", 0, "wrong"), nullptr);
  }
}

TEST_F(DfeditEdit, PasswordAppliesToOneLoadOrSaveOnly)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "SECRET", TYPE_BIN, raw_data("hidden text"), 11);
  ASSERT_EQ(dfedit_save_datafile(dat, "locked", 0, 2, 0, 0, 0, "pass word"), -1);
  // The next save is not encrypted: the password was reset.
  ASSERT_EQ(dfedit_save_datafile(dat, "open", 0, 2, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);

  DATAFILE* plain = load_datafile("open.dat");
  ASSERT_NE(plain, nullptr);
  unload_datafile(plain);
  EXPECT_NE(read_file("locked.dat"), read_file("open.dat"));

  dat = dfedit_load_datafile("locked", 0, "pass word");
  ASSERT_NE(dat, nullptr);
  EXPECT_EQ(names_of(dat), (std::vector<std::string>{"SECRET"}));
  EXPECT_EQ(bytes_of(&dat[0]), "hidden text");
  unload_datafile(dat);
  // And reset after a load too.
  plain = load_datafile("open.dat");
  ASSERT_NE(plain, nullptr);
  unload_datafile(plain);
}

}  // namespace
