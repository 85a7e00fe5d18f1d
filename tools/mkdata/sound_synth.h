#pragma once
#include <cstdint>
#include <random>
#include <vector>

// Small synthesis kit for the sound effects and the music's instruments:
// oscillators with sweeps, seeded noise, envelopes, one-pole filters, and the
// 16-bit WAV encoding the program loads. Signals are floats at full scale 1.0.

using SIGNAL = std::vector<float>;

enum class WAVE { SINE, SQUARE, SAW, TRIANGLE };

// Noise that is the same on every run and every standard library.
class NOISE {
 public:
  explicit NOISE(uint32_t seed) : gen(seed) {}
  float next() { return float(double(gen()) / 4294967295.0 * 2.0 - 1.0); }

 private:
  std::mt19937 gen;
};

int synth_frames(double seconds, int rate);

// A tone whose frequency glides from f_start to f_end over the signal's
// length, exponentially when both are above zero.
SIGNAL synth_tone(WAVE wave, double seconds, double f_start, double f_end, int rate);
SIGNAL synth_noise(double seconds, NOISE& noise, int rate);

// Envelopes, multiplied in place.
void synth_decay(SIGNAL& s, double tau_seconds, int rate);
// Linear rise over attack, then flat, then linear fall over release.
void synth_attack_release(SIGNAL& s, double attack_seconds, double release_seconds, int rate);

// One-pole filters; the cutoff may glide like a tone's frequency.
void synth_lowpass(SIGNAL& s, double cutoff_start, double cutoff_end, int rate);
void synth_highpass(SIGNAL& s, double cutoff, int rate);

// dst += src * gain from frame offset on, growing dst as needed.
void synth_mix(SIGNAL& dst, const SIGNAL& src, float gain, int offset = 0);
// Scales so the largest magnitude is peak.
void synth_normalize(SIGNAL& s, float peak);
// Linear fades over the first and last fade_seconds.
void synth_fade_ends(SIGNAL& s, double fade_seconds, int rate);

std::vector<int16_t> synth_to_pcm16(const SIGNAL& s);
// RIFF WAVE, PCM 16-bit mono.
std::vector<unsigned char> synth_wav_bytes(const SIGNAL& s, int rate);
