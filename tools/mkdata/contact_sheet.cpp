/*
 * Builds the contact sheet in two passes. The first loads each file of gfx/sprites in name order,
 * keeps its bitmap frames and sums the sheet's size. The second draws each row's name and its
 * frames, enlarged by ZOOM, over a starfield, and then unloads that row's datafile. The result is
 * copied into a 24-bit bitmap and saved. ok stays true only if every file loaded and the save
 * worked.
 */
#include "mkdata/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "mkdata/draw.h"
#include "mkdata/fonts.h"

namespace {

// Each frame pixel becomes a ZOOM by ZOOM block.
constexpr int ZOOM = 2;
constexpr int GAP = 8;
constexpr int LABEL_W = 110;

// dat stays loaded until its row is drawn, because frames point into it.
struct ROW {
  std::string name;
  DATAFILE* dat;
  std::vector<BITMAP*> frames;
  // Starts at 16 so the 12-pixel label fits even beside small frames.
  int height;
};

}  // namespace

bool write_contact_sheet(const std::string& datadir, const std::string& file)
{
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code form doesn't throw; a missing folder sets ec and gives no entries.
  for (const fs::directory_entry& e : fs::directory_iterator(datadir + "/gfx/sprites", ec))
    if (e.is_regular_file())
      names.push_back(e.path().filename().string());
  if (ec || names.empty()) {
    std::fprintf(stderr, "vrn2-mkdata: no sprites in %s/gfx/sprites\n", datadir.c_str());
    return false;
  }
  std::sort(names.begin(), names.end());

  std::vector<ROW> rows;
  bool ok = true;
  int width = 0, height = GAP;
  for (const std::string& name : names) {
    ROW row{name, load_datafile((datadir + "/gfx/sprites/" + name).c_str()), {}, 16};
    // An unreadable file is reported and skipped, and the rest are still drawn.
    if (!row.dat) {
      std::fprintf(stderr, "vrn2-mkdata: can't read sprite %s\n", name.c_str());
      ok = false;
      continue;
    }
    int w = LABEL_W;
    for (DATAFILE* obj = row.dat; obj->type != DAT_END; ++obj)
      if (obj->type == DAT_BITMAP) {
        BITMAP* b = static_cast<BITMAP*>(obj->dat);
        row.frames.push_back(b);
        // Twelve 64-pixel frames give 110 + 12 × (128 + 8) = 1742, and the sheet width then adds
        // one more GAP: 1750.
        w += b->w * ZOOM + GAP;
        row.height = std::max(row.height, b->h * ZOOM);
      }
    width = std::max(width, w + GAP);
    height += row.height + GAP;
    rows.push_back(row);
  }

  BITMAP* sheet = make_rgba_bitmap(width, height);
  fill(sheet, palette::void_black);
  // One star per 900 pixels, without wrapping. The fixed seed gives the same stars on every run.
  starfield(sheet, 0x5ee7u, width * height / 900, false);
  int y = GAP;
  for (const ROW& row : rows) {
    draw_smooth_text(sheet, FONT_SANS, 12, row.name.c_str(), GAP, y, palette::ice, false);
    int x = LABEL_W;
    for (BITMAP* b : row.frames) {
      for (int py = 0; py < b->h * ZOOM; ++py)
        for (int px = 0; px < b->w * ZOOM; ++px) {
          // px / ZOOM repeats each source pixel. The frame's alpha is used as coverage, so clear
          // pixels leave the stars showing.
          const COLOUR c = from_pixel(getpixel(b, px / ZOOM, py / ZOOM));
          blend_pixel(sheet, x + px, y + py, with_alpha(c, 255), c.a / 255.0);
        }
      x += b->w * ZOOM + GAP;
    }
    y += row.height + GAP;
    unload_datafile(row.dat);
  }
  // BMP keeps no alpha: save an opaque copy.
  BITMAP* out = create_bitmap_ex(24, width, height);
  if (out)
    blit(sheet, out, 0, 0, 0, 0, width, height);
  destroy_bitmap(sheet);
  if (!out || save_bitmap(file.c_str(), out, nullptr) != 0) {
    std::fprintf(stderr, "vrn2-mkdata: can't write %s\n", file.c_str());
    ok = false;
  }
  if (out)
    destroy_bitmap(out);
  return ok;
}
