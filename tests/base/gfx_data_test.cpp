#include <gtest/gtest.h>

#include <allegro.h>

#include <filesystem>
#include <string>

#include "base/texture.h"
#include "base/tfont.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

namespace {

// Every object of a datafile, nested datafiles included.
void check_objects(DATAFILE* dat, const std::string& where, int& fonts, int& bitmaps)
{
  for (DATAFILE* d = dat; d && d->type != DAT_END; ++d) {
    const std::string name = where + "/" + get_datafile_property(d, DAT_NAME);
    if (d->type == DAT_FILE) {
      check_objects(static_cast<DATAFILE*>(d->dat), name, fonts, bitmaps);
    } else if (d->type == DAT_FONT) {
      ++fonts;
      TFONT_LAYOUT l = tfont_layout(static_cast<FONT*>(d->dat));
      EXPECT_EQ(l.error, nullptr) << name << ": " << (l.error ? l.error : "");
      EXPECT_GT(l.count, 0) << name;
    } else if (d->type == DAT_BITMAP) {
      ++bitmaps;
      TEXELS t = texture_texels(static_cast<BITMAP*>(d->dat));
      ASSERT_TRUE(t.rgba) << name;
      bool seen = false;
      for (size_t i = 0; i < size_t(t.w) * t.h && !seen; ++i)
        seen = t.rgba[i * 4 + 3] > 0;
      EXPECT_TRUE(seen) << name << " would draw as nothing";
    }
  }
}

}  // namespace

class GfxDataTest : public GFX_HEADLESS_TEST {};

// What the builder makes must be drawable: fonts that lay out on their texture,
// images that are not wholly transparent once loaded as the game loads them.
TEST_F(GfxDataTest, EveryFontLaysOutAndEveryImageShows)
{
  const std::filesystem::path gfx = std::filesystem::path(test_data_dir()) / "gfx";
  ASSERT_TRUE(std::filesystem::is_directory(gfx)) << gfx;
  int files = 0, fonts = 0, bitmaps = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(gfx)) {
    if (!entry.is_regular_file())
      continue;
    // Tile masks are read as 8-bit alpha steps, never drawn.
    if (entry.path().parent_path().filename() == "tilemask")
      continue;
    DATAFILE* dat = load_datafile(entry.path().c_str());
    if (!dat)
      continue;
    ++files;
    check_objects(dat, entry.path().string(), fonts, bitmaps);
    unload_datafile(dat);
  }
  EXPECT_GE(files, 1);
  EXPECT_GE(fonts, 1);
  EXPECT_GE(bitmaps, 1);
}
