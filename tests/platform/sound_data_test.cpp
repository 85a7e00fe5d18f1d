/*
 * Checks the generated sound assets the way a listener would. Each effect WAV is loaded through
 * Allegro and checked for format, length, peak level and quiet first and last samples. The
 * generators are rerun into a temporary directory, and their output is compared byte for byte with
 * the stored files. The XM modules are loaded through libxmp and checked against a plan of
 * channels, orders and restart position, then checked for notes in key, loudness, clipping and
 * looping. The XMP struct owns one libxmp context and releases the player, module and context in
 * that order. pitch_of measures each pitched instrument's A4 from a probe module.
 */
#include <allegro.h>
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mkdata/mkdata.h"
#include "mkdata/music_compose.h"
#include "platform/allegro_start.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// The generators, as the builder's registry declares them.
bool gen_sfx(const MKDATA& out);
bool gen_music(const MKDATA& out);

// The builder's samples and modules, checked the way a listener would: level,
// length, clean ends, key, tuning and looping.

namespace {

constexpr int MIX_RATE = 44100;

// Converts a linear amplitude, where 1.0 is full scale, to decibels. The 1e-12 floor keeps log10
// finite on silence, giving -240 dB instead of minus infinity.
double dbfs(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

const char* const sample_names[] = {
    "disk_out", "button12", "blobch",  "console", "lsrshot", "bltshot", "parashot", "mineshot", "mislshot",
    "minexplo", "sexplo",   "tick",    "empty",   "switchwp", "denywp", "collect",  "laser",
};

TEST(SoundData, EverySampleLoadsAsShortCleanMono)
{
  ASSERT_EQ(platform_start_allegro(true), 0);
  for (const char* name : sample_names) {
    SCOPED_TRACE(name);
    const std::string path = test_data_dir() + "/sfx/" + name + ".wav";
    SAMPLE* s = load_sample(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bits, 16);
    EXPECT_EQ(s->stereo, 0);
    EXPECT_EQ(s->freq, 22050);
    const double seconds = double(s->len) / s->freq;
    EXPECT_GE(seconds, 0.02);
    EXPECT_LE(seconds, 1.5);
    // Allegro keeps 16-bit samples unsigned.
    const uint16_t* data = static_cast<const uint16_t*>(s->data);
    int peak = 0;
    for (unsigned long i = 0; i < s->len; ++i)
      peak = std::max(peak, std::abs(int(data[i]) - 0x8000));
    // -6 to -1 dBFS means the peak must fall between about 50% and 89% of full scale.
    EXPECT_GE(dbfs(peak / 32768.0), -6.0);
    EXPECT_LE(dbfs(peak / 32768.0), -1.0);
    // 328 of 32768 is about 1% of full scale, so each sample must begin and end near the midpoint.
    EXPECT_LE(std::abs(int(data[0]) - 0x8000), 328);
    EXPECT_LE(std::abs(int(data[s->len - 1]) - 0x8000), 328);
    destroy_sample(s);
  }
}

TEST(SoundData, BuilderMakesTheSameBytesEveryRun)
{
  TEMP_DIR dir;
  MKDATA out(dir.path());
  ASSERT_TRUE(gen_sfx(out));
  ASSERT_TRUE(gen_music(out));
  // Each regenerated file must exist, be non-empty, and match the stored copy exactly.
  for (std::string file : {"sfx/collect.wav", "sfx/sexplo.wav", "sfx/console.wav", "music/menu.xm", "music/drift2.xm"}) {
    SCOPED_TRACE(file);
    std::string made = read_file(dir.file(file));
    EXPECT_FALSE(made.empty());
    EXPECT_TRUE(made == read_file(test_data_dir() + "/" + file));
  }
  // The generator writes identical bytes for laser.wav and lsrshot.wav.
  EXPECT_TRUE(read_file(dir.file("sfx/laser.wav")) == read_file(dir.file("sfx/lsrshot.wav")));
}

// --- modules -----------------------------------------------------------------

struct XMP {
  XMP() : ctx(xmp_create_context()) {}
  ~XMP()
  {
    if (started)
      xmp_end_player(ctx);
    if (loaded)
      xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  bool load(const std::string& path) { return loaded = xmp_load_module(ctx, const_cast<char*>(path.c_str())) == 0; }
  bool load(std::vector<unsigned char> bytes)
  {
    // The bytes are moved into the member, so they live as long as this XMP object.
    memory = std::move(bytes);
    return loaded = xmp_load_module_from_memory(ctx, memory.data(), long(memory.size())) == 0;
  }
  bool start() { return started = xmp_start_player(ctx, MIX_RATE, 0) == 0; }
  // Signed 16-bit stereo, folded to mono; empty once the module has ended.
  std::vector<float> render(double seconds)
  {
    // The buffer holds two int16_t values per frame (left and right). xmp_play_buffer takes a byte
    // count, hence size times 2: one second is 88200 values and 176400 bytes.
    std::vector<int16_t> buf(size_t(seconds * MIX_RATE) * 2);
    if (xmp_play_buffer(ctx, buf.data(), int(buf.size() * 2), 0) != 0)
      return {};
    std::vector<float> mono(buf.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
      mono[i] = (buf[2 * i] + buf[2 * i + 1]) / 65536.0f;
    // The raw stereo is kept so the caller can count clipped values.
    last_stereo = std::move(buf);
    return mono;
  }
  xmp_frame_info frame()
  {
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    return fi;
  }

  xmp_context ctx;
  bool loaded = false;
  bool started = false;
  std::vector<unsigned char> memory;
  std::vector<int16_t> last_stereo;
};

double rms(const std::vector<float>& s, size_t from, size_t to)
{
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += double(s[i]) * s[i];
  // The max with 1 keeps an empty range from dividing by zero.
  return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

struct MODULE_PLAN {
  const char* file;
  int channels;
  int orders;
  int restart;
  int tonic_pitch_class;
};

// Tonic pitch classes count from C as 0, so 9 is A and 2 is D. Restart is an order index.
const MODULE_PLAN module_plans[] = {
    {"menu.xm", 8, 8, 0, 9},     // A minor
    {"drift2.xm", 10, 10, 2, 2},  // D minor
};

TEST(SoundData, ModulesKeepToTheirPlanAndKey)
{
  const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
  for (const MODULE_PLAN& plan : module_plans) {
    SCOPED_TRACE(plan.file);
    const std::string path = test_data_dir() + "/music/" + plan.file;
    EXPECT_LT(read_file(path).size(), 200u * 1024u);
    XMP xmp;
    ASSERT_TRUE(xmp.load(path));
    xmp_module_info info;
    xmp_get_module_info(xmp.ctx, &info);
    const xmp_module* mod = info.mod;
    EXPECT_EQ(mod->chn, plan.channels);
    EXPECT_EQ(mod->len, plan.orders);
    EXPECT_EQ(mod->rst, plan.restart);
    EXPECT_EQ(mod->ins, int(INS_COUNT));

    bool in_key[12] = {};
    for (int step : minor)
      in_key[(plan.tonic_pitch_class + step) % 12] = true;
    int pitched_notes = 0;
    for (int p = 0; p < mod->pat; ++p) {
      for (int ch = 0; ch < mod->chn; ++ch) {
        const xmp_track* track = mod->xxt[mod->xxp[p]->index[ch]];
        for (int row = 0; row < track->rows; ++row) {
          const xmp_event& e = track->event[row];
          // The check skips empty cells (note 0), libxmp's key-off, cut and fade codes above 0x80,
          // and instruments that are not pitched.
          if (e.note == 0 || e.note > 0x80 || !music_is_pitched(e.ins))
            continue;
          ++pitched_notes;
          // libxmp numbers notes from 1, so note - 1 modulo 12 gives the pitch class with C as 0.
          EXPECT_TRUE(in_key[(e.note - 1) % 12]) << "pattern " << p << " channel " << ch << " row " << row;
        }
      }
    }
    // More than 500 checked notes makes sure the key test ran over real material.
    EXPECT_GT(pitched_notes, 500);
  }
}

TEST(SoundData, ModulesSoundLikeMusicAndLoop)
{
  for (const MODULE_PLAN& plan : module_plans) {
    SCOPED_TRACE(plan.file);
    XMP xmp;
    ASSERT_TRUE(xmp.load(test_data_dir() + "/music/" + plan.file));
    ASSERT_TRUE(xmp.start());
    std::vector<float> song = xmp.render(30.0);
    ASSERT_FALSE(song.empty());
    const double level = dbfs(rms(song, 0, song.size()));
    EXPECT_GE(level, -30.0);
    EXPECT_LE(level, -10.0);
    size_t clipped = 0;
    for (int16_t v : xmp.last_stereo)
      clipped += v >= 32767 || v <= -32767;
    EXPECT_LT(double(clipped) / double(xmp.last_stereo.size()), 0.001);
    // No one-second window of the first 30 may drop to -45 dBFS or below, which rules out silent
    // gaps.
    for (int second = 0; second < 30; ++second)
      EXPECT_GT(dbfs(rms(song, size_t(second) * MIX_RATE, size_t(second + 1) * MIX_RATE)), -45.0)
          << "second " << second;

    // On past the end: the song starts over at its restart position.
    int guard = 0;
    // The loop renders a second at a time until libxmp counts one loop. The guard stops it after
    // 199 seconds, so a module that never loops fails instead of hanging.
    while (xmp.frame().loop_count < 1 && ++guard < 200)
      ASSERT_FALSE(xmp.render(1.0).empty());
    EXPECT_EQ(xmp.frame().loop_count, 1);
    EXPECT_EQ(xmp.frame().pos, plan.restart);
    std::vector<float> again = xmp.render(2.0);
    ASSERT_FALSE(again.empty());
    EXPECT_GT(dbfs(rms(again, 0, again.size())), -45.0);
  }
}

// The fundamental by a normalised difference function (the lag where the
// signal best repeats), or 0 when there is none.
double pitch_of(const std::vector<float>& s, size_t from, size_t length)
{
  // The lags span 22 samples (about 2000 Hz) to 882 samples (50 Hz). The loops read up to max_lag
  // + 1 samples past the window, so the caller must leave that much signal.
  const int min_lag = MIX_RATE / 2000, max_lag = MIX_RATE / 50;
  std::vector<double> d(size_t(max_lag + 2), 0.0);
  for (int lag = 1; lag <= max_lag + 1; ++lag) {
    double sum = 0;
    for (size_t j = 0; j < length; ++j) {
      double diff = s[from + j] - s[from + j + size_t(lag)];
      sum += diff * diff;
    }
    d[size_t(lag)] = sum;
  }
  double running = 0;
  std::vector<double> norm(d.size(), 1.0);
  for (size_t lag = 1; lag < d.size(); ++lag) {
    running += d[lag];
    // Each difference is divided by the running mean of all differences up to its lag. A value
    // near 0 means the signal repeats strongly at that lag.
    norm[lag] = running > 0 ? d[lag] * double(lag) / running : 1.0;
  }
  for (int lag = min_lag; lag <= max_lag; ++lag) {
    if (norm[size_t(lag)] < 0.2) {
      // The search takes the first lag under 0.2, then walks down to the bottom of that dip.
      while (lag + 1 <= max_lag && norm[size_t(lag + 1)] < norm[size_t(lag)])
        ++lag;
      double a = norm[size_t(lag - 1)], b = norm[size_t(lag)], c = norm[size_t(lag + 1)];
      // A parabola through the three neighbours gives a sub-sample offset. For a = 0.3, b = 0.1, c
      // = 0.2 the shift is 0.167, so lag 100 gives 44100 / 100.167, about 440.3 Hz.
      double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
      return MIX_RATE / (lag + shift);
    }
  }
  return 0.0;
}

TEST(SoundData, PitchedInstrumentsPlayA4At440Hz)
{
  for (int ins = 1; ins <= INS_COUNT; ++ins) {
    if (!music_is_pitched(ins))
      continue;
    SCOPED_TRACE("instrument " + std::to_string(ins));
    XMP xmp;
    // The probe module for this instrument is written as XM bytes and loaded from memory.
    ASSERT_TRUE(xmp.load(xm_write(music_probe(ins))));
    ASSERT_TRUE(xmp.start());
    std::vector<float> s = xmp.render(1.1);
    ASSERT_FALSE(s.empty());
    std::vector<double> pitches;
    const size_t window = 2048;
    // Windows of 2048 samples start at 0.1 s and step 1024. The 1200-sample margin covers the 883
    // samples pitch_of reads past a window, and the loop stays inside the first 0.6 s, giving 19
    // windows.
    for (size_t from = MIX_RATE / 10; from + window + 1200 < size_t(MIX_RATE * 0.6); from += window / 2)
      pitches.push_back(pitch_of(s, from, window));
    std::sort(pitches.begin(), pitches.end());
    // The median discards outliers such as 0 from windows with no clear period.
    const double median = pitches[pitches.size() / 2];
    // The tolerance of 4.4 Hz is 1% of 440.
    EXPECT_NEAR(median, 440.0, 4.4);
  }
}

}  // namespace
