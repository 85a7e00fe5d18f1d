/*
 * Reads pixels back to check where, and in which colours, the console draws its panel, input line,
 * overlay tint and closed-panel chat line on an 800 by 600 GL window. The fixture loads the
 * console graphics, repaints both backgrounds in solid colours, uploads the textures again and
 * updates the console once so it takes the mode's size. Each test then sets gfx_trans, moves the
 * slide with toggle and update ticks, draws over black and samples the frame. TearDown restores
 * gfx_trans, since the tests change it.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <cmath>
#include <cstdlib>

#include "base/console.h"
#include "base/console_display.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

namespace {

const int BACK_R = 0x33, BACK_G = 0x66, BACK_B = 0x99;
// Packed as 0xRRGGBB, the form pixel() is compared in, so 0x33, 0x66, 0x99 gives 0x336699.
const uint32_t BACK = uint32_t(BACK_R) << 16 | BACK_G << 8 | BACK_B;
const int INPUT_R = 113, INPUT_G = 209, INPUT_B = 247;

// A tolerance of three either way per channel: near(110, 113) holds, near(109, 113) does not.
bool near(int a, int b) { return std::abs(a - b) <= 3; }

// The console with the generated data's font and solid-colour backgrounds on
// an 800 by 600 window: its panel is 800 by 300.
class ConsoleDrawTest : public GFX_GL_TEST {
 protected:
  void SetUp() override
  {
    GFX_GL_TEST::SetUp();
    copy_test_data(dir.path());
    console->load_graphics();
    paint("CONSOLE_BACK", makeacol32(BACK_R, BACK_G, BACK_B, 255));
    paint("CONSOLE_BACK2", makeacol32(255, 255, 255, 255));
    // The repaint comes after load_graphics, so the textures are released and uploaded again to
    // draw the solid colours.
    gfx_control->release_textures();
    gfx_control->upload_textures();
    console->update();  // takes the mode's size
    // Half the window's 600 pixels; every coordinate in the tests below relies on this height.
    ASSERT_EQ(console->get_height(), 300);
    saved_trans = gfx_trans;
  }
  void TearDown() override
  {
    gfx_trans = saved_trans;
    GFX_GL_TEST::TearDown();
  }

  static void paint(const char* name, int colour)
  {
    DATAFILE* object = find_datafile_object(console_datafile, name);
    ASSERT_NE(object, nullptr);
    clear_to_color(static_cast<BITMAP*>(object->dat), colour);
  }

  void draw_on_black()
  {
    // Clearing to black makes every pixel the console leaves untouched read as 0.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    console->draw();
  }

  void close_fully()
  {
    // toggle flips the state, so it is only called when open; the sixty ticks then let the slide
    // reach 0.
    if (console->is_open())
      console->toggle();
    ticks(60);
    ASSERT_EQ(console->get_slide(), 0);
  }

  void ticks(int n)
  {
    for (int i = 0; i < n; ++i)
      console->update();
  }

  uint8_t saved_trans = 1;
};

}  // namespace

TEST_F(ConsoleDrawTest, PanelCoversTheScreenDownToTheSlidePosition)
{
  gfx_trans = 0;
  close_fully();
  console->toggle();
  // Five ticks leave the panel part way down, so rows both above and below the slide exist to
  // sample.
  ticks(5);
  const int slide = console->get_slide();
  ASSERT_GT(slide, 20);
  ASSERT_LT(slide, 300);
  draw_on_black();
  // Just inside the panel's lower edge and at its top, both the solid background; one row below
  // the slide is the black clear.
  EXPECT_EQ(pixel(760, slide - 2), BACK);
  EXPECT_EQ(pixel(760, 0), BACK);
  EXPECT_EQ(pixel(760, slide + 1), 0u);
  EXPECT_EQ(pixel(10, 580), 0u);
}

TEST_F(ConsoleDrawTest, InputLineStandsThirtyPixelsAboveTheSlidePosition)
{
  gfx_trans = 0;
  console->open_instantly();
  console->set_input("MMMMMMMMMMMMMMMMMMMM");
  draw_on_black();
  const int slide = console->get_slide();
  // The input line's top sits 30 pixels above the slide, and its rows span one line height from
  // there.
  const int top = slide - 30;
  const int height = console->get_line_height();
  std::vector<uint8_t> row = read_rgb(0, top, 800, height);
  int input_pixels = 0;
  // The buffer holds RGB triples, so i steps by 3 and i + 1, i + 2 are green and blue.
  for (size_t i = 0; i < row.size(); i += 3)
    if (near(row[i], INPUT_R) && near(row[i + 1], INPUT_G) && near(row[i + 2], INPUT_B))
      ++input_pixels;
  // Twenty wide capitals give well over 100 pixels in the input colour.
  EXPECT_GT(input_pixels, 100);
  // Nothing of that colour outside the input line's rows below the text.
  std::vector<uint8_t> below = read_rgb(0, top + height, 800, slide - top - height);
  for (size_t i = 0; i < below.size(); i += 3)
    ASSERT_FALSE(near(below[i], INPUT_R) && near(below[i + 1], INPUT_G) && near(below[i + 2], INPUT_B));
}

TEST_F(ConsoleDrawTest, OverlayTintsThePanelTwice)
{
  gfx_trans = 1;
  console->open_instantly();
  draw_on_black();
  // White at alpha 0.14 in the tint (1, 0.6, 1), blended over the
  // background by each of the two passes.
  auto blend = [](double c, double o) {
    // Example for red: 51 * 0.86 + 255 * 0.14 = 79.56, then 79.56 * 0.86 + 35.7 = 104.12, rounded
    // to 104.
    for (int pass = 0; pass < 2; ++pass)
      c = c * 0.86 + o * 0.14;
    return int(std::lround(c));
  };
  uint32_t p = pixel(760, 20);
  EXPECT_TRUE(near(int(p >> 16), blend(BACK_R, 255))) << std::hex << p;
  EXPECT_TRUE(near(int(p >> 8 & 0xFF), blend(BACK_G, 0.6 * 255))) << std::hex << p;
  EXPECT_TRUE(near(int(p & 0xFF), blend(BACK_B, 255))) << std::hex << p;
  // Opened instantly, the panel ends at 300, so row 320 is still the black clear.
  EXPECT_EQ(pixel(760, 320), 0u);
}

TEST_F(ConsoleDrawTest, ChatLineAloneWhileThePanelIsClosed)
{
  close_fully();
  console->set_message_mode(true);
  console->set_input("HELLO");
  draw_on_black();
  std::vector<uint8_t> frame = read_rgb(0, 0, 800, 600);
  // Bounding box of every non-black pixel; max_x stays -1 when nothing was drawn, which the assert
  // below catches.
  int min_x = 800, min_y = 600, max_x = -1, max_y = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // Row-major RGB: pixel (x, y) starts at (y * 800 + x) * 3.
      const uint8_t* p = &frame[(size_t(y) * 800 + x) * 3];
      if (p[0] || p[1] || p[2]) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
  ASSERT_GE(max_x, 0) << "nothing drawn";
  // With the panel closed, the chat line is the only thing drawn: from x 275 and y 502, no wider
  // than the prompt, text and cursor, no taller than one line.
  EXPECT_GE(min_x, 275);
  EXPECT_LT(max_x, 275 + console->get_font()->get_length(">HELLO_"));
  EXPECT_GE(min_y, 502);
  EXPECT_LT(max_y, 502 + console->get_line_height());
}
