/*
 * Round-trip tests for bitmaps, fonts and samples. Deterministic pattern objects are built in
 * memory and inserted through dfedit. They are saved at every packing and loaded back with the
 * library's own loader. Each is then compared field by field, glyph by glyph and pixel by pixel. A
 * further test saves objects the writer rejects and expects the earlier file to survive as a .bak
 * with no .dat left behind.
 */
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "dfedit_fixture.h"

namespace {

using DfeditObjects = DFEDIT_TEST;

// Each pixel is derived from x and y, so a swapped row, column or channel shows up as a mismatch;
// the alpha flag is used only in the final branch.
BITMAP* pattern_bitmap(int depth, int w, int h, bool alpha)
{
  BITMAP* bmp = create_bitmap_ex(depth, w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // For example, x=3, y=2 gives r=111, g=106 and b=(3^2)*11=11.
      const int r = x * 37 & 0xFF, g = y * 53 & 0xFF, b = (x ^ y) * 11 & 0xFF;
      int c;
      if (depth == 8)
        c = (x * 7 + y * 3) & 0xFF;
      else if (depth == 24)
        c = makecol24(r, g, b);
      else
        c = alpha ? makeacol32(r, g, b, (x + y) * 29 & 0xFF) : makecol32(r, g, b);
      putpixel(bmp, x, y, c);
    }
  }
  return bmp;
}

// A monochrome font of two ranges, allocated as the library allocates one.
FONT* pattern_font()
{
  FONT_MONO_DATA* next = nullptr;
  // The first pass builds 160..162 with no next, and the second builds 32..35 pointing at it, so
  // the list starts at 32. The end is exclusive: 160..162 holds two glyphs.
  const int ranges[][2] = {{160, 162}, {32, 35}};  // built back to front
  for (const auto& range : ranges) {
    FONT_MONO_DATA* r = static_cast<FONT_MONO_DATA*>(dfedit_alloc(sizeof(FONT_MONO_DATA)));
    r->begin = range[0];
    r->end = range[1];
    r->next = next;
    r->glyphs = static_cast<FONT_GLYPH**>(dfedit_alloc(sizeof(FONT_GLYPH*) * (range[1] - range[0])));
    for (int c = range[0]; c < range[1]; c++) {
      // The width runs from 3 to 13, so each row takes one or two bytes. For c=32, w=13 and
      // bytes=2*9=18.
      const int w = 3 + c % 11, h = 9;
      const int bytes = (w + 7) / 8 * h;
      // The glyph header and its row bytes share one allocation, with the bytes following the
      // struct.
      FONT_GLYPH* g = static_cast<FONT_GLYPH*>(dfedit_alloc(sizeof(FONT_GLYPH) + bytes));
      g->w = short(w);
      g->h = short(h);
      for (int i = 0; i < bytes; i++)
        g->dat[i] = static_cast<unsigned char>(c * 31 + i * 7);
      r->glyphs[c - range[0]] = g;
    }
    next = r;
  }
  FONT* font = static_cast<FONT*>(dfedit_alloc(sizeof(FONT)));
  font->data = next;
  font->height = 9;
  font->vtable = font_vtable_mono;
  return font;
}

SAMPLE* pattern_sample(int bits, bool stereo, int len)
{
  SAMPLE* s = create_sample(bits, stereo, 22050, len);
  // A stereo sample interleaves two values per frame, so the value count is twice len.
  const int values = len * (stereo ? 2 : 1);
  for (int i = 0; i < values; i++) {
    if (bits == 8)
      static_cast<unsigned char*>(s->data)[i] = static_cast<unsigned char>(i * 13);
    else
      static_cast<unsigned short*>(s->data)[i] = static_cast<unsigned short>(i * 4099 + 7);
  }
  return s;
}

void expect_same_bitmap(BITMAP* a, BITMAP* b)
{
  ASSERT_EQ(bitmap_color_depth(a), bitmap_color_depth(b));
  ASSERT_EQ(a->w, b->w);
  ASSERT_EQ(a->h, b->h);
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      ASSERT_EQ(getpixel(a, x, y), getpixel(b, x, y)) << x << "," << y;
}

// Walks both range lists in step. The range counts are compared first, so the two lists end
// together.
void expect_same_font(FONT* a, FONT* b)
{
  ASSERT_TRUE(is_mono_font(b));
  ASSERT_EQ(get_font_ranges(a), get_font_ranges(b));
  const FONT_MONO_DATA* p = static_cast<FONT_MONO_DATA*>(a->data);
  const FONT_MONO_DATA* q = static_cast<FONT_MONO_DATA*>(b->data);
  for (; p && q; p = p->next, q = q->next) {
    ASSERT_EQ(p->begin, q->begin);
    ASSERT_EQ(p->end, q->end);
    for (int c = 0; c < p->end - p->begin; c++) {
      const FONT_GLYPH* g = p->glyphs[c];
      const FONT_GLYPH* h = q->glyphs[c];
      ASSERT_EQ(g->w, h->w);
      ASSERT_EQ(g->h, h->h);
      // Only (w+7)/8*h bytes are compared, which is the packed rows of the glyph.
      EXPECT_EQ(std::memcmp(g->dat, h->dat, size_t((g->w + 7) / 8 * g->h)), 0) << p->begin + c;
    }
  }
  EXPECT_EQ(text_height(a), text_height(b));
}

void expect_same_sample(const SAMPLE* a, const SAMPLE* b)
{
  ASSERT_EQ(a->bits, b->bits);
  // The library's true is -1.
  ASSERT_EQ(a->stereo != 0, b->stereo != 0);
  ASSERT_EQ(a->len, b->len);
  EXPECT_EQ(a->freq, b->freq);
  // For example, SAMP16 covers 157 frames * 2 channels * 2 bytes = 628 bytes.
  const size_t bytes = a->len * (a->stereo ? 2 : 1) * (a->bits / 8);
  EXPECT_EQ(std::memcmp(a->data, b->data, bytes), 0);
}

// These are the names object_datafile inserts. expect_same_objects looks each one up by name.
struct ORIGINALS {
  std::vector<std::string> names{"BMP08", "BMP24", "BMP32", "BMP32A", "FONT", "SAMP08", "SAMP16"};
};

// Structure objects are inserted with size 0. Each insert may return a new array, so dat is
// reassigned every time.
DATAFILE* object_datafile()
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "BMP08", DAT_BITMAP, pattern_bitmap(8, 17, 5, false), 0);
  dat = dfedit_insert_object(dat, nullptr, "BMP24", DAT_BITMAP, pattern_bitmap(24, 9, 7, false), 0);
  dat = dfedit_insert_object(dat, nullptr, "BMP32", DAT_BITMAP, pattern_bitmap(32, 13, 4, false), 0);
  dat = dfedit_insert_object(dat, nullptr, "BMP32A", DAT_BITMAP, pattern_bitmap(32, 6, 11, true), 0);
  dat = dfedit_insert_object(dat, nullptr, "FONT", DAT_FONT, pattern_font(), 0);
  dat = dfedit_insert_object(dat, nullptr, "SAMP08", DAT_SAMPLE, pattern_sample(8, false, 301), 0);
  dat = dfedit_insert_object(dat, nullptr, "SAMP16", DAT_SAMPLE, pattern_sample(16, true, 157), 0);
  return dat;
}

// Only the names in ORIGINALS are checked, so extra objects in b such as OBJECTS are ignored. Any
// type other than bitmap or font is compared as a sample.
void expect_same_objects(DATAFILE* a, DATAFILE* b)
{
  for (const std::string& name : ORIGINALS().names) {
    SCOPED_TRACE(name);
    DATAFILE* p = find_datafile_object(a, name.c_str());
    DATAFILE* q = find_datafile_object(b, name.c_str());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(p->type, q->type);
    if (p->type == DAT_BITMAP)
      expect_same_bitmap(static_cast<BITMAP*>(p->dat), static_cast<BITMAP*>(q->dat));
    else if (p->type == DAT_FONT)
      expect_same_font(static_cast<FONT*>(p->dat), static_cast<FONT*>(q->dat));
    else
      expect_same_sample(static_cast<SAMPLE*>(p->dat), static_cast<SAMPLE*>(q->dat));
  }
}

TEST_F(DfeditObjects, BitmapsFontsAndSamplesReadBackAsTheyWere)
{
  for (int pack : {0, 1, 2}) {
    SCOPED_TRACE(pack);
    DATAFILE* original = object_datafile();
    ASSERT_EQ(dfedit_save_datafile(original, "obj", 1, pack, 0, 0, 0, nullptr), -1);
    // What the writer makes passes the reader's checks, each chunk packed on
    // its own (pack 1) included.
    EXPECT_TRUE(dfedit_datafile_is_whole("obj.dat"));
    // The file is read by the library's loader rather than dfedit's reader, so the writer's output
    // is tested against the library itself.
    DATAFILE* back = load_datafile("obj.dat");
    ASSERT_NE(back, nullptr);
    expect_same_objects(original, back);
    unload_datafile(back);
    unload_datafile(original);
  }
}

TEST_F(DfeditObjects, LoadedDatafileSavesAgainAndReloadsEqual)
{
  DATAFILE* original = object_datafile();
  ASSERT_EQ(dfedit_save_datafile(original, "first", 0, 2, 0, 0, 0, nullptr), -1);
  unload_datafile(original);

  DATAFILE* loaded = dfedit_load_datafile("first", 0, nullptr);
  ASSERT_NE(loaded, nullptr);
  // A level added to the loaded file, as the level writer does.
  loaded = dfedit_insert_object(loaded, nullptr, "OBJECTS", DAT_ID('B', 'I', 'N', ' '), raw_data("xyz"), 3);
  ASSERT_EQ(dfedit_save_datafile(loaded, "second", -1, 2, 0, 0, 0, nullptr), -1);

  DATAFILE* reloaded = load_datafile("second.dat");
  ASSERT_NE(reloaded, nullptr);
  // The object copies that came through dfedit's loader are compared with what the library reads
  // from the second save.
  expect_same_objects(loaded, reloaded);
  DATAFILE* added = find_datafile_object(reloaded, "OBJECTS");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(bytes_of(added), "xyz");
  unload_datafile(reloaded);
  unload_datafile(loaded);
}

TEST_F(DfeditObjects, ObjectsTheFormatCantHoldFailTheSaveAndKeepTheOldFile)
{
  DATAFILE* dat = dfedit_load_datafile(nullptr, 0, nullptr);
  dat = dfedit_insert_object(dat, nullptr, "OK", DAT_ID('B', 'I', 'N', ' '), raw_data("ok"), 2);
  ASSERT_EQ(dfedit_save_datafile(dat, "keep", 0, 0, 0, 0, 0, nullptr), -1);
  const std::string old = read_file("keep.dat");
  unload_datafile(dat);

  BITMAP* source = pattern_bitmap(32, 8, 8, false);
  BITMAP* hicolour = pattern_bitmap(16, 4, 4, false);
  // A colour font with no range data at all; only its vtable marks it as a kind the format can't
  // hold.
  FONT* colour_font = static_cast<FONT*>(dfedit_alloc(sizeof(FONT)));
  colour_font->data = nullptr;
  colour_font->height = 8;
  colour_font->vtable = font_vtable_color;
  struct CASE {
    const char* what;
    int type;
    void* data;
  } cases[] = {
      {"RLE sprite", DAT_RLE_SPRITE, get_rle_sprite(source)},
      {"16-bit bitmap", DAT_BITMAP, hicolour},
      {"colour font", DAT_FONT, colour_font},
  };
  // The RLE sprite is its own copy of the pixels, so the source bitmap can go before the loop.
  destroy_bitmap(source);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    DATAFILE* one = dfedit_load_datafile(nullptr, 0, nullptr);
    one = dfedit_insert_object(one, nullptr, "BAD", c.type, c.data, 0);
    // Save returns 0 on failure and -1 on success.
    EXPECT_EQ(dfedit_save_datafile(one, "keep", 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_FALSE(file_exists("keep.dat"));
    EXPECT_EQ(read_file("keep.bak"), old);
    // Putting the old file back means every case starts from the same keep.dat.
    std::filesystem::rename("keep.bak", "keep.dat");
    // The hand-built font is freed here and its slot emptied and retyped as BIN, so
    // unload_datafile doesn't destroy it as a font.
    if (c.type == DAT_FONT) {
      _al_free(c.data);
      one[0].dat = nullptr;
      one[0].type = DAT_ID('B', 'I', 'N', ' ');
    }
    unload_datafile(one);
  }
}

}  // namespace
