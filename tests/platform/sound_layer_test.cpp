/*
 * Tests the Allegro sound layer without opening an audio device. A DIGI_NONE driver must fail init
 * with one report prefixed "SOUND_LAYER: ", after which a silent re-init succeeds. In silent mode
 * the layer must accept loads, plays, volume changes and frees on the real asset files without
 * reporting anything. The record callback appends to a file-level vector that SetUp clears before
 * each test. The last test calls the static render_block directly on a libxmp context to check its
 * unsigned stereo output, its looping, and its silence once the player has ended.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/allegro_start.h"
#include "platform/sound_layer_allegro.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// The real layer, kept from ever opening a device: silent, or with Allegro's
// no-sound driver, which it must treat as a failure.

namespace {

std::vector<std::string> reported;
// Each line the layer reports is collected so tests can count it and check its prefix.
void record(const char* line) { reported.push_back(line); }

class SoundLayerTest : public testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_start_allegro(true), 0);
    reported.clear();
  }
  TEMP_DIR dir;
};

TEST_F(SoundLayerTest, NoSoundDriverIsAFailedInit)
{
  ALLEGRO_SOUND_LAYER layer(record, DIGI_NONE);
  EXPECT_FALSE(layer.init(44100, 42));
  ASSERT_EQ(reported.size(), 1u);
  // rfind with start 0 returning 0 is a starts-with test.
  EXPECT_EQ(reported[0].rfind("SOUND_LAYER: ", 0), 0u);
  EXPECT_STREQ(layer.driver_name(), "silent");
  // The control's fallback: close, go silent, start again.
  layer.close();
  layer.set_silent();
  EXPECT_TRUE(layer.init(44100, 42));
}

TEST_F(SoundLayerTest, SilentLayerOpensNothingAndTakesEveryCall)
{
  const int card_before = digi_card;
  ALLEGRO_SOUND_LAYER layer(record);
  layer.set_silent();
  ASSERT_TRUE(layer.init(44100, 42));
  // An unchanged digi_card shows that silent init installed no driver.
  EXPECT_EQ(digi_card, card_before);  // no driver was installed
  EXPECT_STREQ(layer.driver_name(), "silent");

  const char* const samples[] = {
      "disk_out", "button12", "blobch", "console", "lsrshot", "bltshot", "parashot", "mineshot", "mislshot",
      "minexplo", "sexplo",   "tick",   "empty",   "switchwp", "denywp", "collect", "laser",
  };
  for (const char* name : samples) {
    SCOPED_TRACE(name);
    SOUND_SAMPLE* s = layer.sample_load((test_data_dir() + "/sfx/" + name + ".wav").c_str());
    ASSERT_NE(s, nullptr);
    // A volume of 300, a negative sfx volume and a null module handle are all passed in, and the
    // end of the test expects no report from any of them.
    layer.sample_set_volume(s, 300);
    EXPECT_EQ(layer.play_sound(s), 0);
    layer.sample_free(s);
  }

  for (const char* name : {"menu.xm", "drift2.xm"}) {
    SCOPED_TRACE(name);
    SOUND_MODULE* m = layer.music_load((test_data_dir() + "/music/" + name).c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(layer.music_play(m));
    layer.music_set_volume(m, 100);
    layer.music_stop(m);
    layer.music_free(m);
  }
  layer.music_set_volume(nullptr, 20);
  layer.set_sfx_volume(-3);
  layer.close();
  EXPECT_TRUE(reported.empty());
}

TEST_F(SoundLayerTest, UnreadableFilesGiveNoHandle)
{
  ALLEGRO_SOUND_LAYER layer(record);
  layer.set_silent();
  ASSERT_TRUE(layer.init(44100, 42));
  write_file(dir.file("junk.xm"), "this is not a module, whatever its name says");
  write_file(dir.file("junk.wav"), "RIFF and then nothing useful");
  EXPECT_EQ(layer.sample_load(dir.file("junk.wav").c_str()), nullptr);
  EXPECT_EQ(layer.sample_load(dir.file("absent.wav").c_str()), nullptr);
  EXPECT_EQ(layer.music_load(dir.file("junk.xm").c_str()), nullptr);
  EXPECT_EQ(layer.music_load(dir.file("absent.xm").c_str()), nullptr);
  // A module's failure comes with the player's reason.
  ASSERT_EQ(reported.size(), 2u);
  for (const std::string& line : reported)
    EXPECT_EQ(line.rfind("SOUND_LAYER: ", 0), 0u) << line;
}

// The refill step alone: unsigned 16-bit stereo around 0x8000, and still
// music once the song has passed its end.
TEST_F(SoundLayerTest, FillStepRendersUnsignedStereoAndLoops)
{
  xmp_context ctx = xmp_create_context();
  std::string path = test_data_dir() + "/music/menu.xm";
  ASSERT_EQ(xmp_load_module(ctx, const_cast<char*>(path.c_str())), 0);
  // The player is started in XMP_FORMAT_UNSIGNED, so silence is 0x8000, the midpoint of Allegro's
  // unsigned stream.
  ASSERT_EQ(xmp_start_player(ctx, 44100, XMP_FORMAT_UNSIGNED), 0);

  // The block holds STREAM_FRAMES frames of two channels each.
  std::vector<uint16_t> block(ALLEGRO_SOUND_LAYER::STREAM_FRAMES * 2);
  auto block_stats = [&](double& mean, int& spread) {
    ALLEGRO_SOUND_LAYER::render_block(ctx, block.data());
    double sum = 0;
    uint16_t lo = 0xffff, hi = 0;
    for (uint16_t v : block) {
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    mean = sum / double(block.size());
    spread = hi - lo;
  };

  double mean;
  int spread;
  double total_mean = 0;
  int blocks = 0, loud_blocks = 0;
  xmp_frame_info fi;
  do {
    block_stats(mean, spread);
    total_mean += mean;
    // A block whose values span more than 2000 counts as sounding.
    loud_blocks += spread > 2000;
    xmp_get_frame_info(ctx, &fi);
  } while (fi.loop_count < 1 && ++blocks < 44100 * 120 / ALLEGRO_SOUND_LAYER::STREAM_FRAMES);
  EXPECT_EQ(fi.loop_count, 1);
  // A mean within 300 of 0x8000 shows the output is centred on the unsigned midpoint.
  EXPECT_NEAR(total_mean / blocks, 0x8000, 300);
  EXPECT_GT(loud_blocks, blocks * 9 / 10);
  // Past the end it plays on from the restart position.
  for (int i = 0; i < 50; ++i) {
    block_stats(mean, spread);
    EXPECT_GT(spread, 2000);
  }

  // A player that has stopped gives silence, not stale data.
  xmp_end_player(ctx);
  // Filling the block with 0x1234 first makes any data left unwritten show up.
  block.assign(block.size(), 0x1234);
  ALLEGRO_SOUND_LAYER::render_block(ctx, block.data());
  for (uint16_t v : block)
    ASSERT_EQ(v, 0x8000);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

}  // namespace
