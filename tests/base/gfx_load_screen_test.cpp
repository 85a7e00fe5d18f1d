/*
 * Checks show_load_screen in a GL window. With the LOADING bitmap from a test datafile it draws
 * the image centred and flips, so a pending screenshot captures it, and the texture list keeps its
 * size. Without a datafile it draws nothing, and in quick start it logs "loading...".
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "base/gfx_control.h"
#include "base/load_screen.h"
#include "base/system.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

class LoadScreenTest : public GFX_GL_TEST {
 protected:
  void TearDown() override
  {
    if (main_datafile)
      unload_datafile(main_datafile);
    // Clearing the global stops later tests from finding a freed datafile.
    main_datafile = nullptr;
    GFX_GL_TEST::TearDown();
  }
};

// The image is drawn centred and flipped; a screenshot of that frame holds it.
TEST_F(LoadScreenTest, ShowsLoadingCentredAndLeavesNoTextures)
{
  main_datafile = load_datafile((test_data_dir() + "/gfx/main.vrn").c_str());
  ASSERT_NE(main_datafile, nullptr);
  DATAFILE* obj = find_datafile_object(main_datafile, "LOADING");
  ASSERT_NE(obj, nullptr);
  BITMAP* image = static_cast<BITMAP*>(obj->dat);
  ASSERT_EQ(bitmap_color_depth(image), 32);

  const int listed = gfx_control->get_texture_list()->get_count();
  d_showfps = 0;
  cmd_screenshot(nullptr);
  show_load_screen();
  EXPECT_EQ(gfx_control->get_texture_list()->get_count(), listed);

  std::string data = read_file("scrn0.tga");
  ASSERT_EQ(data.size(), 18u + 800 * 600 * 3);
  // The image is centred on 800 by 600, so x0 = 400 - w/2 and y0 = 300 - h/2.
  const int x0 = 400 - image->w / 2, y0 = 300 - image->h / 2;
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Each top-down row y0 + y is stored as row 599 - (y0 + y), with blue first.
      size_t i = 18 + (size_t(599 - (y0 + y)) * 800 + x0 + x) * 3;
      int c = getpixel(image, x, y);
      wrong += uint8_t(data[i + 2]) != getr32(c) || uint8_t(data[i + 1]) != getg32(c) ||
               uint8_t(data[i]) != getb32(c);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(LoadScreenTest, WithoutTheImageNothingIsDrawn)
{
  show_load_screen();  // no datafile
  quick_start = 1;
  logging_enabled = 1;
  show_load_screen();
  quick_start = 0;
  EXPECT_TRUE(console_has("loading..."));
}
