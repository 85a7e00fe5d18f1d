/*
 * Builds sounds as float signals: oscillators and seeded noise make the raw material, envelopes
 * and filters reshape it in place, and mixing and normalizing level it. The result is rounded to
 * 16-bit PCM and wrapped in a WAV header. Each step takes the sample rate, which turns seconds and
 * hertz into frame counts and per-frame coefficients.
 */
#include "mkdata/sound_synth.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_io.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;

float wave_at(WAVE wave, double phase)
{
  switch (wave) {
    case WAVE::SINE: return float(std::sin(TWO_PI * phase));
    case WAVE::SQUARE: return phase < 0.5 ? 1.0f : -1.0f;
    case WAVE::SAW: return float(2.0 * phase - 1.0);
    // Rises from -1 at phase 0 to +1 at 0.5, then falls back to -1 at 1, so the cycle joins
    // without a jump.
    case WAVE::TRIANGLE: return float(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
  }
  return 0.0f;
}

// Frequency at fraction x (0..1) of a glide.
double glide(double from, double to, double x)
{
  // With both ends positive the frequency moves evenly in pitch: 100 to 400 Hz gives 200 Hz at x =
  // 0.5. Otherwise it falls back to a straight line.
  if (from > 0 && to > 0)
    return from * std::pow(to / from, x);
  return from + (to - from) * x;
}

}  // namespace

int synth_frames(double seconds, int rate) { return int(std::lround(seconds * rate)); }

SIGNAL synth_tone(WAVE wave, double seconds, double f_start, double f_end, int rate)
{
  SIGNAL s(size_t(synth_frames(seconds, rate)));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = wave_at(wave, phase);
    phase += glide(f_start, f_end, double(i) / double(s.size())) / rate;
    // Dropping whole cycles keeps the phase in [0, 1), the range wave_at expects.
    phase -= std::floor(phase);
  }
  return s;
}

SIGNAL synth_noise(double seconds, NOISE& noise, int rate)
{
  SIGNAL s(size_t(synth_frames(seconds, rate)));
  for (float& v : s)
    v = noise.next();
  return s;
}

void synth_decay(SIGNAL& s, double tau, int rate)
{
  for (size_t i = 0; i < s.size(); ++i)
    s[i] *= float(std::exp(-double(i) / rate / tau));
}

void synth_attack_release(SIGNAL& s, double attack, double release, int rate)
{
  const double a = attack * rate, r = release * rate, n = double(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    double g = 1.0;
    if (a > 0 && i < a)
      g = i / a;
    // In the last r frames the gain is capped by the distance to the end: with r = 100, frame n -
    // 50 gets 0.5.
    if (r > 0 && n - i < r)
      g = std::min(g, (n - i) / r);
    s[i] *= float(g);
  }
}

void synth_lowpass(SIGNAL& s, double from, double to, int rate)
{
  float y = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    double fc = glide(from, to, double(i) / double(s.size()));
    // The smoothing coefficient is recomputed every frame from the gliding cutoff; a higher cutoff
    // puts k nearer 1, which means less smoothing.
    float k = float(1.0 - std::exp(-TWO_PI * fc / rate));
    y += k * (s[i] - y);
    s[i] = y;
  }
}

void synth_highpass(SIGNAL& s, double cutoff, int rate)
{
  const float k = float(1.0 - std::exp(-TWO_PI * cutoff / rate));
  float low = 0.0f;
  for (float& v : s) {
    low += k * (v - low);
    v -= low;
  }
}

void synth_mix(SIGNAL& dst, const SIGNAL& src, float gain, int offset)
{
  if (dst.size() < src.size() + size_t(offset))
    dst.resize(src.size() + size_t(offset), 0.0f);
  for (size_t i = 0; i < src.size(); ++i)
    dst[i + size_t(offset)] += src[i] * gain;
}

void synth_normalize(SIGNAL& s, float peak)
{
  float top = 0.0f;
  for (float v : s)
    top = std::max(top, std::fabs(v));
  if (top > 0.0f)
    for (float& v : s)
      v *= peak / top;
}

void synth_fade_ends(SIGNAL& s, double seconds, int rate)
{
  // Capped at half the length, so the two fades never overlap.
  const size_t n = std::min(s.size() / 2, size_t(synth_frames(seconds, rate)));
  for (size_t i = 0; i < n; ++i) {
    float g = float(i) / float(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

std::vector<int16_t> synth_to_pcm16(const SIGNAL& s)
{
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

std::vector<unsigned char> synth_wav_bytes(const SIGNAL& s, int rate)
{
  const std::vector<int16_t> pcm = synth_to_pcm16(s);
  const uint32_t data_size = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_size);
  BYTE_WRITER b(out);
  b.bytes("RIFF", 4);
  // The RIFF size counts everything after this field: 36 header bytes plus the sample data.
  b.u32(36 + data_size);
  b.bytes("WAVE", 4);
  b.bytes("fmt ", 4);
  b.u32(16);
  b.u16(1);  // PCM
  b.u16(1);  // mono
  b.u32(uint32_t(rate));
  // Byte rate and block align for one channel of two-byte samples.
  b.u32(uint32_t(rate) * 2);
  b.u16(2);
  b.u16(16);
  b.bytes("data", 4);
  b.u32(data_size);
  for (int16_t v : pcm)
    b.u16(uint16_t(v));
  return out;
}
