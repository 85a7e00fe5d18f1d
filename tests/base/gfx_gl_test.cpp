/*
 * Checks the GL drawing layer against a real context by creating textures, sliced textures and
 * fonts through gfx_control, drawing them, and reading the framebuffer back to compare with the
 * source bitmap or with fixed pixel values. Each test creates, draws, reads and then deletes,
 * because a texture stays in gfx_control's texture list until it is deleted. The mode tests check
 * that set_resolution uploads every texture and font again, sends one SYS_VIDEO_MODE event, and
 * falls back to a window when full screen fails. A primitive hook records the vertices that rect,
 * line and rectfill submit. The screenshot tests read the TGA file that the next flip writes.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/event.h"
#include "base/gfx_control.h"
#include "base/screenshot.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/texture_sliced.h"
#include "base/tfont.h"
#include "support/gfx_fixture.h"
#include "platform/timer.h"

namespace {

// A 32-bit bitmap whose every pixel differs from its neighbours, opaque.
BITMAP* pattern_bitmap(int w, int h)
{
  // A depth of 32 lets makeacol32 write each pixel as it is and lets getr32, getg32 and getb32
  // read it back unchanged.
  BITMAP* b = create_bitmap_ex(32, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      putpixel(b, x, y, makeacol32(x & 0xFF, y & 0xFF, (x * 7 + y * 13) & 0xFF, 255));
  return b;
}

// The bitmap's w by h region at (sx, sy) as top-down RGB bytes.
std::vector<uint8_t> bitmap_rgb(BITMAP* b, int sx, int sy, int w, int h)
{
  std::vector<uint8_t> out;
  // The output runs row by row from the top, three bytes per pixel in R, G, B order, so a w by h
  // region yields w*h*3 bytes (196608 for 256 by 256).
  for (int y = sy; y < sy + h; ++y)
    for (int x = sx; x < sx + w; ++x) {
      int c = getpixel(b, x, y);
      out.push_back(uint8_t(getr32(c)));
      out.push_back(uint8_t(getg32(c)));
      out.push_back(uint8_t(getb32(c)));
    }
  return out;
}

}  // namespace

class GfxDrawTest : public GFX_GL_TEST {};

// 256 is a power of two, so the texture can be drawn one texel to one pixel and every byte must
// match.
TEST_F(GfxDrawTest, PowerOfTwoBitmapDrawnOneToOneReadsBackExactly)
{
  BITMAP* b = pattern_bitmap(256, 256);
  TEXTURE* t = gfx_control->create_texture(b, "pattern");
  ASSERT_NE(t, nullptr);
  // A nonzero id shows that a texture is uploaded when it is created, unlike a font, which waits
  // for upload_textures.
  ASSERT_NE(t->get_gl_id(), 0u);
  // Drawing in white leaves the texel colours unmodulated.
  glColor3f(1, 1, 1);
  t->draw(0, 0);
  EXPECT_EQ(read_rgb(0, 0, 256, 256), bitmap_rgb(b, 0, 0, 256, 256));
  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

TEST_F(GfxDrawTest, AlphaBelowOneSixteenthIsDiscarded)
{
  BITMAP* b = create_bitmap_ex(32, 4, 4);
  // Every texel has alpha 15 except (2, 0), which has alpha 16: one on each side of the cut.
  clear_to_color(b, makeacol32(0, 0, 0, 15));
  putpixel(b, 2, 0, makeacol32(0, 0, 0, 16));
  TEXTURE* t = gfx_control->create_texture(b, "alpha");
  glColor3f(1, 1, 1);
  // The white background shows the difference: a discarded texel leaves the pixel white, and a
  // drawn one darkens it.
  gfx_control->rectfill(0, 0, 10, 10);
  glColor3f(1, 1, 1);
  t->draw(0, 0);
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(1, 0), 0xFFFFFFu);
  // 16/255 of black over white.
  uint32_t drawn = pixel(2, 0);
  EXPECT_LT(drawn, 0xFFFFFFu);
  // Black at 16/255 over white gives 255 * (1 - 16/255) = 239 in each channel, with one step
  // allowed for rounding.
  EXPECT_NEAR(int(drawn & 0xFF), 239, 1);
  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

// A texture without a GL texture of its own must not borrow the one bound
// last: it draws nothing.
TEST_F(GfxDrawTest, TextureWithoutGlTextureDrawsNothing)
{
  BITMAP* b = pattern_bitmap(16, 16);
  TEXTURE* shown = gfx_control->create_texture(b, "shown");
  TEXTURE* lost = gfx_control->create_texture(b, "lost");
  // destroy releases lost's GL texture but keeps the object, so lost can still be drawn and must
  // still be deleted.
  lost->destroy();
  ASSERT_EQ(lost->get_gl_id(), 0u);
  glColor3f(1, 1, 1);
  shown->draw(0, 0);
  // After shown is drawn, the bind cache holds shown's id, which is the texture that lost could
  // otherwise reuse.
  ASSERT_EQ(bind_cache, shown->get_gl_id());
  lost->draw(100, 0);
  lost->draw_rotated_scaled(200, 0, 45, 2);
  // The region from x 100 to 249 over rows 0 to 39 must stay black after both draws of lost.
  EXPECT_EQ(read_rgb(100, 0, 150, 40), std::vector<uint8_t>(150 * 40 * 3, 0));
  gfx_control->delete_texture(lost);
  gfx_control->delete_texture(shown);
  destroy_bitmap(b);
}

TEST_F(GfxDrawTest, SlicedBitmapTilesAndDrawsAtFullSize)
{
  // At 300 pixels the bitmap is wider and taller than the largest tile of 256, so it has to be
  // split.
  BITMAP* b = pattern_bitmap(300, 300);
  // Counting first lets the checks after creation and after destruction measure only this object's
  // tiles.
  const int listed = gfx_control->get_texture_list()->get_count();
  {
    // The inner scope makes s's destructor run before the final count is compared.
    TEXTURE_SLICED s(b, "slice");
    EXPECT_EQ(s.get_width(), 300);
    glColor3f(1, 1, 1);
    s.draw(0, 0);
    ASSERT_TRUE(s.is_created());
    EXPECT_EQ(s.get_columns(), 2);
    EXPECT_EQ(s.get_rows(), 2);
    ASSERT_EQ(s.get_tiles().get_count(), 4);
    // 300 = 256 + 44 on each axis gives 2 columns and 2 rows. The second entry is 256 wide and 44
    // high, so the tiles are listed down each column before moving to the next.
    const int sizes[4][2] = {{256, 256}, {256, 44}, {44, 256}, {44, 44}};
    int i = 0;
    for (LIST_NODE<TEXTURE>* n = s.get_tiles().first(); n; n = n->next, ++i) {
      EXPECT_EQ(n->get_data()->get_width(), sizes[i][0]) << i;
      EXPECT_EQ(n->get_data()->get_height(), sizes[i][1]) << i;
    }
    EXPECT_EQ(gfx_control->get_texture_list()->get_count(), listed + 4);
    // The top-left tile is 256 by 256 and is drawn one to one, so it must read back exactly.
    EXPECT_EQ(read_rgb(0, 0, 256, 256), bitmap_rgb(b, 0, 0, 256, 256));
    // The other tiles are resampled; they lie where they belong.
    EXPECT_NE(pixel(299, 299), 0u);
    EXPECT_EQ(pixel(300, 150), 0u);
    EXPECT_EQ(pixel(150, 300), 0u);
  }
  // Destroying s removes its four tiles from the texture list.
  EXPECT_EQ(gfx_control->get_texture_list()->get_count(), listed);
  destroy_bitmap(b);
}

TEST_F(GfxDrawTest, TextSkipsCharactersOutsideTheFontAndCentres)
{
  FONT* f = make_mono_font(65, {25, 3}, 8);  // 'A' 25 wide, 'B' 3 wide
  TFONT* tf = gfx_control->create_font(f);
  // A font gets no GL id until upload_textures runs.
  EXPECT_EQ(tf->get_gl_id(), 0u);  // fonts wait for the next upload
  gfx_control->upload_textures();
  ASSERT_NE(tf->get_gl_id(), 0u);
  glColor3f(1, 1, 1);
  // Centring the 25-wide 'A' on x = 100 starts it at 100 - 25/2 = 88 in integer division, so
  // columns 88 to 112 are lit and 87 and 113 are dark.
  tf->textout_centre("A", 100, 10);
  EXPECT_EQ(pixel(87, 12), 0u);
  EXPECT_EQ(pixel(88, 12), 0xFFFFFFu);
  EXPECT_EQ(pixel(112, 12), 0xFFFFFFu);
  EXPECT_EQ(pixel(113, 12), 0u);

  // Characters the font lacks are skipped without advancing the pen, so this line must draw the
  // same pixels as "AB" does.
  tf->textout("A@C\x01\xff" "B", 0, 30);
  tf->textout("AB", 0, 50);
  EXPECT_EQ(read_rgb(0, 30, 40, 8), read_rgb(0, 50, 40, 8));
  // 'A' covers columns 0 to 24 and 'B' covers 25 to 27, so 27 is lit and 28 is dark.
  EXPECT_EQ(pixel(27, 32), 0xFFFFFFu);
  EXPECT_EQ(pixel(28, 32), 0u);
  gfx_control->delete_font(tf);
  destroy_font(f);
}

TEST_F(GfxDrawTest, FontWithoutSpaceDrawsNothingAcrossModeChanges)
{
  // Nine glyphs of 127 by 15 need more texture space than the font has, so the upload logs an
  // error and leaves the id at 0.
  FONT* f = make_mono_font(65, std::vector<int>(9, 127), 15);
  TFONT* tf = gfx_control->create_font(f);
  gfx_control->upload_textures();
  EXPECT_TRUE(console_has("! ERROR: TFONT: no texture space left for font"));
  EXPECT_EQ(tf->get_gl_id(), 0u);
  // A mode change uploads again, but the font still finds no space and keeps id 0, so its text
  // draws nothing.
  gfx_control->set_resolution(640, 480, false);
  EXPECT_EQ(tf->get_gl_id(), 0u);
  glColor3f(1, 1, 1);
  tf->textout("ABC", 0, 0);
  EXPECT_EQ(read_rgb(0, 0, 300, 20), std::vector<uint8_t>(300 * 20 * 3, 0));
  gfx_control->delete_font(tf);
  destroy_font(f);
}

class GfxModeTest : public GFX_GL_TEST {};

// 800 by 600 is the mode already in use, so the call succeeds with no console line and no new
// upload, and the texture keeps its id.
TEST_F(GfxModeTest, SameModeChangesNothing)
{
  BITMAP* b = pattern_bitmap(8, 8);
  TEXTURE* t = gfx_control->create_texture(b, "t");
  const uint32_t id = t->get_gl_id();
  // With logging on, any message the call printed would add a console line.
  logging_enabled = 1;
  const int lines = console->get_line_count();
  EXPECT_TRUE(gfx_control->set_resolution(800, 600, false));
  EXPECT_EQ(console->get_line_count(), lines);
  EXPECT_EQ(t->get_gl_id(), id);
  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

TEST_F(GfxModeTest, ModeChangeUploadsEverythingAgainAndTellsListeners)
{
  EVENT_LIST events;
  event_control->register_list(&events);
  BITMAP* b = pattern_bitmap(16, 16);
  TEXTURE* t = gfx_control->create_texture(b, "t");
  // The upload gives the default font an id before the change, so the test can check that the font
  // gets one again afterwards.
  gfx_control->upload_textures();
  ASSERT_NE(default_font->get_gl_id(), 0u);

  EXPECT_TRUE(gfx_control->set_resolution(640, 480, false));
  EXPECT_EQ(screen_width, 640);
  EXPECT_EQ(screen_height, 480);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  // There must be exactly one event, and it carries the new width and height in data[0] and
  // data[1].
  ASSERT_EQ(events.get_count(), 1);
  EVENT* e = events.get_next();
  EXPECT_EQ(e->type, SYS_VIDEO_MODE);
  EXPECT_EQ(e->data[0], 640);
  EXPECT_EQ(e->data[1], 480);
  // The event is removed before the list is unregistered.
  events.remove(e);

  // Both draw in the new context without their users' help.
  ASSERT_NE(t->get_gl_id(), 0u);
  ASSERT_NE(default_font->get_gl_id(), 0u);
  glColor3f(1, 1, 1);
  // Neither the texture nor the font is recreated by the test, so any pixels drawn come from the
  // automatic upload.
  t->draw(0, 0);
  EXPECT_EQ(read_rgb(0, 0, 16, 16), bitmap_rgb(b, 0, 0, 16, 16));
  default_font->textout("H", 100, 100);
  EXPECT_NE(read_rgb(100, 100, 8, 8), std::vector<uint8_t>(8 * 8 * 3, 0));

  event_control->unregister_list(&events);
  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

TEST_F(GfxModeTest, LeavingGraphicsReleasesTextures)
{
  BITMAP* b = pattern_bitmap(8, 8);
  TEXTURE* t = gfx_control->create_texture(b, "t");
  gfx_control->upload_textures();
  // A size of 0 by 0 leaves graphics: both screen sizes become -1 and every GL id drops to 0, but
  // the texture object stays and still needs delete_texture.
  EXPECT_TRUE(gfx_control->set_resolution(0, 0, false));
  EXPECT_EQ(screen_width, -1);
  EXPECT_EQ(screen_height, -1);
  EXPECT_EQ(t->get_gl_id(), 0u);
  EXPECT_EQ(default_font->get_gl_id(), 0u);
  gfx_control->delete_texture(t);
  destroy_bitmap(b);
}

// Xvfb offers no full screen: a window of the same size, an error, and the
// setting back to windowed so that the next start does not try again.
TEST_F(GfxModeTest, FullScreenThatFailsFallsBackToWindow)
{
  // The call still returns true. Both d_fullscreen and current_fullscreen end at 0 while the
  // window keeps the requested size.
  EXPECT_TRUE(gfx_control->set_resolution(640, 480, true));
  EXPECT_EQ(screen_width, 640);
  EXPECT_EQ(screen_height, 480);
  EXPECT_EQ(d_fullscreen, 0);
  EXPECT_EQ(current_fullscreen, 0);
  bool error = false;
  for (const std::string& line : console_lines())
    error |= line.rfind("! ERROR: GFX_CONTROL:", 0) == 0;
  EXPECT_TRUE(error);

  // The same through the console variable.
  d_fullscreen = 1;
  // d_fullscreen_changed applies the variable through the same path, which resets it to 0 again.
  d_fullscreen_changed();
  EXPECT_EQ(screen_width, 640);
  EXPECT_EQ(d_fullscreen, 0);
}

// The hook sees each primitive's GL mode and its vertex coordinates. Pixels are still drawn, as
// the clip test's readback shows.
class GfxPrimitiveTest : public GFX_GL_TEST {
 protected:
  struct CALL {
    uint32_t mode;
    std::vector<int32_t> xy;
  };
  // The vector is static because record is passed as a plain function pointer with no context
  // argument.
  static std::vector<CALL> calls;
  static void record(uint32_t mode, const int32_t* xy, int32_t count)
  {
    // count is the number of vertices, so xy holds count*2 integers of x, y pairs.
    calls.push_back(CALL{mode, std::vector<int32_t>(xy, xy + count * 2)});
  }
  void SetUp() override
  {
    GFX_GL_TEST::SetUp();
    // Clearing before the hook is set keeps calls from an earlier test out of this one.
    calls.clear();
    gfx_set_primitive_hook(record);
  }
  void TearDown() override
  {
    // The hook is removed before the base teardown so that no later code records into calls.
    gfx_set_primitive_hook(nullptr);
    GFX_GL_TEST::TearDown();
  }
};
std::vector<GfxPrimitiveTest::CALL> GfxPrimitiveTest::calls;

TEST_F(GfxPrimitiveTest, ClipSetsTheScissorBoxFromTheBottom)
{
  // x2 and y2 are exclusive, and GL counts y from the bottom. Width is 110 - 10 = 100, height is
  // 220 - 20 = 200, and the box's bottom is 600 - 220 = 380.
  gfx_control->set_clip(10, 20, 110, 220);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], 380);
  EXPECT_EQ(box[2], 100);
  EXPECT_EQ(box[3], 200);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glColor3f(1, 1, 1);
  gfx_control->rectfill(0, 0, 200, 300);
  EXPECT_EQ(pixel(9, 100), 0u);
  EXPECT_EQ(pixel(10, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(109, 219), 0xFFFFFFu);
  EXPECT_EQ(pixel(110, 219), 0u);
  EXPECT_EQ(pixel(50, 220), 0u);

  // An x1 of -1 turns clipping off, and the value is stored as given.
  gfx_control->set_clip(-1, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(gfx_control->get_clip_x1(), -1);
}

TEST_F(GfxPrimitiveTest, RectanglesOrderTheirCornersLinesDoNot)
{
  gfx_control->rect(5, 5, 1, 1);
  gfx_control->rect(1, 1, 5, 5);
  gfx_control->line(0, 10, 10, 0);
  gfx_control->rectfill(8, 9, 2, 3);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].mode, uint32_t(GL_LINE_LOOP));
  // Corners given in either order produce the same loop.
  EXPECT_EQ(calls[0].xy, calls[1].xy);
  EXPECT_EQ(calls[1].xy, (std::vector<int32_t>{1, 1, 5, 1, 5, 5, 0, 5}));
  EXPECT_EQ(calls[2].mode, uint32_t(GL_LINES));
  EXPECT_EQ(calls[2].xy, (std::vector<int32_t>{0, 10, 10, 0}));
  EXPECT_EQ(calls[3].mode, uint32_t(GL_QUADS));
  // rectfill(8, 9, 2, 3) sorts its corners into a quad from (2, 3) to (8, 9).
  EXPECT_EQ(calls[3].xy, (std::vector<int32_t>{2, 3, 8, 3, 8, 9, 2, 9}));
  // Untextured: whatever was bound before is unbound and the cache knows it.
  EXPECT_EQ(bind_cache, 0u);
}

class GfxFlipTest : public GFX_GL_TEST {};

TEST_F(GfxFlipTest, FramesCountOnlyWhileShown)
{
  // With d_showfps off, flips count nothing and leave frame_ticks at 100.
  d_showfps = 0;
  frame_ticks.store(100);
  for (int i = 0; i < 3; ++i)
    gfx_control->flip();
  EXPECT_EQ(gfx_control->get_fps(), 0);
  EXPECT_EQ(frame_ticks.load(), 100);
  d_showfps = 1;
  gfx_control->flip();
  EXPECT_EQ(gfx_control->get_fps(), 1);
  // Once counting, one flip gives an fps of 1 and takes frame_ticks from 100 down to at most 2.
  EXPECT_LE(frame_ticks.load(), 2);
}

class GfxScreenshotTest : public GFX_GL_TEST {
 protected:
  // Rows of 802 * 3 bytes are not a multiple of 4.
  int window_width() const override { return 802; }
};

TEST_F(GfxScreenshotTest, OneFileOfTheFlippedFramePointerIncluded)
{
  BITMAP* arrow = create_bitmap_ex(32, 4, 4);
  clear_to_color(arrow, makeacol32(0, 255, 0, 255));
  TEXTURE* pointer = gfx_control->create_texture(arrow, "pointer");
  gfx_control->set_mouse_pointer(pointer);
  gfx_control->set_cursor_hotspot(-10, -20);  // mouse at (0, 0): drawn at (10, 20)
  gfx_control->set_pointer_visible(true);

  glColor3f(1.0f, 0.0f, 0.0f);
  gfx_control->rectfill(100, 200, 300, 210);
  // The command only marks a screenshot as pending, and the flip after it writes the file with the
  // pointer included.
  cmd_screenshot(nullptr);
  gfx_control->flip();

  std::string data = read_file("scrn0.tga");
  // The file is an 18-byte header followed by 802 * 600 * 3 = 1443600 pixel bytes.
  ASSERT_EQ(data.size(), 18u + 802 * 600 * 3);
  auto at = [&](int x, int y_top) {
    // Rows are stored bottom up and each pixel as B, G, R. For example, at(100, 200) reads from 18
    // + (399 * 802 + 100) * 3 and puts the byte at +2 into red.
    size_t i = 18 + (size_t(599 - y_top) * 802 + x) * 3;
    return uint32_t(uint8_t(data[i + 2])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8 | uint8_t(data[i]);
  };
  EXPECT_EQ(at(100, 200), 0xFF0000u);
  EXPECT_EQ(at(299, 209), 0xFF0000u);
  EXPECT_EQ(at(300, 209), 0u);
  EXPECT_EQ(at(99, 205), 0u);
  EXPECT_EQ(at(100, 210), 0u);
  // The 4 by 4 green pointer is drawn at (10, 20), so (11, 21) falls inside it.
  EXPECT_EQ(at(11, 21), 0x00FF00u);
  EXPECT_TRUE(console_has("screen saved to scrn0.tga (802 * 600)"));
  EXPECT_EQ(screenshot_pending, 0);

  gfx_control->flip();
  // The request is used once: a second flip writes no new file.
  EXPECT_FALSE(file_exists("scrn1.tga"));

  gfx_control->set_mouse_pointer(nullptr);
  gfx_control->delete_texture(pointer);
  destroy_bitmap(arrow);
}

// A directory that is gone can't take a file, even for root.
TEST_F(GfxScreenshotTest, FailedWriteIsToldAsFailure)
{
  // The working directory is removed while the process is still in it, so creating the file must
  // fail.
  ASSERT_EQ(mkdir("gone", 0755), 0);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir("../gone"), 0);
  cmd_screenshot(nullptr);
  gfx_control->flip();
  EXPECT_TRUE(console_has("! ERROR: save_screenshot: unable to write 'scrn0.tga'"));
  EXPECT_TRUE(console_has("unable to save screenshot scrn0.tga"));
  EXPECT_EQ(console->get_message(), std::string("unable to save screenshot scrn0.tga"));
  for (const std::string& line : console_lines())
    EXPECT_EQ(line.find("screen saved"), std::string::npos);
  // dir's path is an existing directory, so the check that follows and the cleanup both run there.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_FALSE(file_exists("scrn0.tga"));
}
