/*
 * Serializes bitmaps, monochrome fonts and samples into the chunk bodies load_datafile reads:
 * big-endian header words, then pixels, glyphs or sample values. Each returns the byte count it
 * wrote, so the caller can size the chunk, and refuses an object the format can't hold before
 * writing anything. The helpers count the entries before the end marker and name the types whose
 * memory isn't their chunk's bytes.
 */
#include "dfedit/dfedit_objects.h"

#include <allegro/internal/aintern.h>

#include "dfedit/dfedit.h"

namespace {

// The file stores 32-bit pixels either with alpha (written as depth -32) or
// without; a bitmap whose alpha is zero everywhere is what the library makes
// from the plain form, so it goes back out in that form.
bool has_alpha(const BITMAP* bitmap)
{
  // Stops at the first pixel with nonzero alpha; a bitmap with none is scanned whole.
  for (int y = 0; y < bitmap->h; y++)
    for (int x = 0; x < bitmap->w; x++)
      if (geta32(getpixel(const_cast<BITMAP*>(bitmap), x, y)))
        return true;
  return false;
}

}  // namespace

long dfedit_write_bitmap(const BITMAP* bitmap, PACKFILE* f)
{
  if (!bitmap) {
    dfedit_error("dfedit: bitmap object without a bitmap");
    return -1;
  }
  BITMAP* bmp = const_cast<BITMAP*>(bitmap);
  const int depth = bitmap_color_depth(bmp);
  int bits;
  int bytes_per_pixel;
  switch (depth) {
    case 8:
      bits = 8;
      bytes_per_pixel = 1;
      break;
    case 24:
      bits = 24;
      bytes_per_pixel = 3;
      break;
    case 32:
      bits = has_alpha(bitmap) ? -32 : 32;
      // Without alpha only red, green and blue go out, 3 bytes a pixel.
      bytes_per_pixel = bits < 0 ? 4 : 3;
      break;
    default:
      dfedit_error("dfedit: can't write a bitmap of depth %d", depth);
      return -1;
  }
  // The edges go out as 16-bit words, and 0x7FFF is the largest that reads back positive.
  if (bitmap->w > 0x7FFF || bitmap->h > 0x7FFF) {
    dfedit_error("dfedit: bitmap of %dx%d is too large for a datafile", bitmap->w, bitmap->h);
    return -1;
  }
  pack_mputw(bits, f);
  pack_mputw(bitmap->w, f);
  pack_mputw(bitmap->h, f);
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      const int c = getpixel(bmp, x, y);
      if (depth == 8) {
        pack_putc(c, f);
      } else if (depth == 24) {
        pack_putc(getr24(c), f);
        pack_putc(getg24(c), f);
        pack_putc(getb24(c), f);
      } else {
        pack_putc(getr32(c), f);
        pack_putc(getg32(c), f);
        pack_putc(getb32(c), f);
        if (bits < 0)
          pack_putc(geta32(c), f);
      }
    }
  }
  // Three 2-byte header words plus the pixels: a 10 by 4 bitmap without alpha gives 6 + 10 * 4 * 3
  // = 126.
  return 6 + long(bitmap->w) * bitmap->h * bytes_per_pixel;
}

long dfedit_write_font(const FONT* font, PACKFILE* f)
{
  if (!font || font->vtable != font_vtable_mono) {
    dfedit_error("dfedit: only monochrome fonts can be written");
    return -1;
  }
  // The ranges are counted first because their count comes before them in the file.
  int ranges = 0;
  for (const FONT_MONO_DATA* r = static_cast<const FONT_MONO_DATA*>(font->data); r; r = r->next)
    ranges++;
  if (ranges > 0x7FFF) {
    dfedit_error("dfedit: font with too many ranges");
    return -1;
  }
  long written = 4;
  pack_mputw(0, f);
  pack_mputw(ranges, f);
  for (const FONT_MONO_DATA* r = static_cast<const FONT_MONO_DATA*>(font->data); r; r = r->next) {
    pack_putc(1, f);
    pack_mputl(r->begin, f);
    // The file stores the last character inclusively; a range from 32 to 128 in memory goes out as
    // 32 and 127.
    pack_mputl(r->end - 1, f);
    // One flag byte and two 4-byte ends.
    written += 9;
    for (int c = 0; c < r->end - r->begin; c++) {
      const FONT_GLYPH* g = r->glyphs[c];
      // Rows are padded to whole bytes: a 10 by 8 glyph takes 2 * 8 = 16 bytes.
      const long bytes = long((g->w + 7) / 8) * g->h;
      pack_mputw(g->w, f);
      pack_mputw(g->h, f);
      pack_fwrite(g->dat, bytes, f);
      written += 4 + bytes;
    }
  }
  return written;
}

long dfedit_write_sample(const SAMPLE* sample, PACKFILE* f)
{
  if (!sample || (sample->bits != 8 && sample->bits != 16) || sample->freq < 0 ||
      sample->freq > 0xFFFF || sample->len > 0x7FFFFFFFUL) {
    dfedit_error("dfedit: can't write this sample");
    return -1;
  }
  const unsigned long values = sample->len * (sample->stereo ? 2 : 1);
  // A negative bits word marks stereo, whose values come two per frame.
  pack_mputw(sample->stereo ? -sample->bits : sample->bits, f);
  pack_mputw(sample->freq, f);
  pack_mputl(long(sample->len), f);
  if (sample->bits == 8) {
    pack_fwrite(sample->data, long(values), f);
    return 8 + long(values);
  }
  const unsigned short* data = static_cast<const unsigned short*>(sample->data);
  // 16-bit values go out little-endian, unlike the big-endian header.
  for (unsigned long i = 0; i < values; i++)
    pack_iputw(data[i], f);
  return 8 + long(values) * 2;
}

int dfedit_count_entries(const DATAFILE* datafile)
{
  int n = 0;
  if (datafile)
    while (datafile[n].type != DAT_END)
      n++;
  return n;
}

bool dfedit_unwritable_type(int type)
{
  switch (type) {
    case DAT_RLE_SPRITE:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE:
    case DAT_MIDI:
    case DAT_PATCH:
    case DAT_PALETTE:
      return true;
    default:
      return false;
  }
}
