/*
 * Synthesizes the game's sound effects at 22050 Hz and writes each as sfx/<name>.wav. Each maker
 * builds a SIGNAL from tones and noise, shaped with the filters and envelopes of sound_synth;
 * gen_sfx then fades the ends of every sample and scales it to one common peak before writing. A
 * single NOISE with a fixed seed is shared by reference, so the makers that draw noise consume it
 * in the order of the samples table, and moving an entry changes the noise of every later one.
 */
#include <cmath>
#include <string>

#include "mkdata/mkdata.h"
#include "mkdata/sound_synth.h"

// The sound effects, synthesized: every sample the program asks for by name.

namespace {

constexpr int RATE = 22050;
constexpr float PEAK = 0.7079f;  // -3 dBFS
// In seconds: about 110 frames at RATE, enough to stop clicks at the start and end.
constexpr double EDGE_FADE = 0.005;

SIGNAL disk_out()  // soft blip
{
  SIGNAL s = synth_tone(WAVE::SINE, 0.14, 880, 620, RATE);
  synth_attack_release(s, 0.01, 0.0, RATE);
  synth_decay(s, 0.05, RATE);
  return s;
}

SIGNAL button12(NOISE& noise)  // click
{
  SIGNAL s = synth_noise(0.04, noise, RATE);
  synth_highpass(s, 3000, RATE);
  synth_mix(s, synth_tone(WAVE::SINE, 0.04, 2200, 1800, RATE), 0.6f);
  synth_decay(s, 0.006, RATE);
  return s;
}

SIGNAL blobch(NOISE& noise)  // key tick, 30 ms
{
  SIGNAL s = synth_tone(WAVE::SINE, 0.03, 1600, 1200, RATE);
  SIGNAL n = synth_noise(0.03, noise, RATE);
  synth_highpass(n, 4000, RATE);
  synth_mix(s, n, 0.4f);
  synth_decay(s, 0.007, RATE);
  return s;
}

SIGNAL console_whoosh(NOISE& noise)  // 300 ms whoosh
{
  SIGNAL s = synth_noise(0.3, noise, RATE);
  // Half the noise opens its lowpass from 300 to 3000 Hz and the other half closes it again; the
  // second half is mixed in at the first half's length, so it follows straight on. At 0.3 s that
  // is 6615 frames, 3307 and 3308.
  SIGNAL up(s.begin(), s.begin() + s.size() / 2), down(s.begin() + s.size() / 2, s.end());
  synth_lowpass(up, 300, 3000, RATE);
  synth_lowpass(down, 3000, 300, RATE);
  SIGNAL out = up;
  synth_mix(out, down, 1.0f, int(up.size()));
  // A half-sine window over the whole sample: 0 at both ends, 1 in the middle, so the whoosh
  // swells and fades.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] *= float(std::sin(3.14159265358979 * double(i) / double(out.size())));
  return out;
}

SIGNAL lsrshot()  // square sweep 1800 -> 300 Hz
{
  SIGNAL s = synth_tone(WAVE::SQUARE, 0.25, 1800, 300, RATE);
  synth_lowpass(s, 6000, 6000, RATE);
  synth_decay(s, 0.12, RATE);
  return s;
}

SIGNAL bltshot(NOISE& noise)  // pop and thump
{
  SIGNAL pop = synth_noise(0.02, noise, RATE);
  synth_decay(pop, 0.004, RATE);
  SIGNAL thump = synth_tone(WAVE::SINE, 0.18, 140, 50, RATE);
  synth_decay(thump, 0.05, RATE);
  synth_mix(thump, pop, 0.8f);
  return thump;
}

SIGNAL parashot()  // warble
{
  // The phase is accumulated in cycles frame by frame, so the frequency can swing (460 to 780 Hz,
  // 28 times a second) without jumps in the wave that sin(2 pi f t) would give.
  SIGNAL s(size_t(synth_frames(0.32, RATE)));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / RATE;
    double f = 620 + 160 * std::sin(6.283185307179586 * 28 * t);
    s[i] = float(std::sin(6.283185307179586 * phase));
    phase += f / RATE;
  }
  synth_attack_release(s, 0.01, 0.08, RATE);
  return s;
}

SIGNAL mineshot(NOISE& noise)  // low thunk
{
  SIGNAL s = synth_tone(WAVE::SINE, 0.2, 170, 60, RATE);
  synth_decay(s, 0.05, RATE);
  SIGNAL click = synth_noise(0.015, noise, RATE);
  synth_lowpass(click, 1500, 1500, RATE);
  synth_decay(click, 0.004, RATE);
  // The click is weighted above the thump so the attack cuts through.
  synth_mix(s, click, 1.5f);
  return s;
}

SIGNAL mislshot(NOISE& noise)  // rising whoosh
{
  SIGNAL s = synth_noise(0.6, noise, RATE);
  synth_lowpass(s, 200, 4000, RATE);
  synth_mix(s, synth_tone(WAVE::SAW, 0.6, 180, 620, RATE), 0.15f);
  synth_attack_release(s, 0.15, 0.2, RATE);
  return s;
}

SIGNAL explosion(NOISE& noise, double seconds, double cutoff_from, double cutoff_to, double tau,
                 double rumble_from, double rumble_to)
{
  SIGNAL s = synth_noise(seconds, noise, RATE);
  // Two lowpass passes, the second at 1.5 times the cutoff, give a steeper roll-off; for
  // "minexplo" they sweep 3000 to 250 and 4500 to 375 Hz.
  synth_lowpass(s, cutoff_from, cutoff_to, RATE);
  synth_lowpass(s, cutoff_from * 1.5, cutoff_to * 1.5, RATE);
  // Normalizing the noise first makes the 0.6 rumble weight a fixed share whatever the filters
  // left.
  synth_normalize(s, 1.0f);
  synth_mix(s, synth_tone(WAVE::SINE, seconds, rumble_from, rumble_to, RATE), 0.6f);
  synth_attack_release(s, 0.004, 0.0, RATE);
  synth_decay(s, tau, RATE);
  return s;
}

SIGNAL tick()  // metallic hit: inharmonic partials, the high ones dying first
{
  // Zero-filled to the full length so each partial mixes in place; higher partials get shorter
  // decay times (0.09 s down to 0.02 s).
  SIGNAL s(size_t(synth_frames(0.28, RATE)), 0.0f);
  const double partials[][2] = {{1210, 0.09}, {1873, 0.06}, {2631, 0.045}, {3407, 0.03}, {4555, 0.02}};
  for (const auto& p : partials) {
    SIGNAL part = synth_tone(WAVE::SINE, 0.28, p[0], p[0], RATE);
    synth_decay(part, p[1], RATE);
    synth_mix(s, part, 1.0f);
  }
  return s;
}

SIGNAL empty(NOISE& noise)  // dry click
{
  SIGNAL s = synth_noise(0.04, noise, RATE);
  synth_highpass(s, 2000, RATE);
  synth_mix(s, synth_tone(WAVE::SINE, 0.04, 3000, 3000, RATE), 0.5f);
  synth_decay(s, 0.003, RATE);
  return s;
}

SIGNAL switchwp()  // two tones
{
  SIGNAL first = synth_tone(WAVE::SQUARE, 0.07, 660, 660, RATE);
  SIGNAL second = synth_tone(WAVE::SQUARE, 0.09, 990, 990, RATE);
  for (SIGNAL* s : {&first, &second}) {
    synth_lowpass(*s, 2500, 2500, RATE);
    synth_attack_release(*s, 0.004, 0.02, RATE);
  }
  // The second tone starts at 0.075 s, 5 ms after the 0.07 s first one ends, so the whole is 0.165
  // s.
  synth_mix(first, second, 1.0f, synth_frames(0.075, RATE));
  return first;
}

SIGNAL denywp()  // low buzz
{
  SIGNAL s = synth_tone(WAVE::SAW, 0.28, 110, 104, RATE);
  synth_mix(s, synth_tone(WAVE::SQUARE, 0.28, 55, 52, RATE), 0.4f);
  synth_lowpass(s, 1200, 1200, RATE);
  synth_attack_release(s, 0.01, 0.05, RATE);
  return s;
}

SIGNAL collect()  // rising C-E-G-C chime
{
  const double notes[] = {523.25, 659.26, 783.99, 1046.50};
  SIGNAL s;
  for (int i = 0; i < 4; ++i) {
    SIGNAL bell = synth_tone(WAVE::SINE, 0.45, notes[i], notes[i], RATE);
    synth_mix(bell, synth_tone(WAVE::SINE, 0.45, notes[i] * 2, notes[i] * 2, RATE), 0.25f);
    synth_attack_release(bell, 0.003, 0.0, RATE);
    synth_decay(bell, 0.15, RATE);
    // s starts empty and grows with each mix; notes start 70 ms apart, at 0, 0.07, 0.14 and 0.21
    // s, so the last rings until 0.66 s.
    synth_mix(s, bell, 1.0f, synth_frames(0.07 * i, RATE));
  }
  return s;
}

}  // namespace

bool gen_sfx(const MKDATA& out)
{
  if (!out.make_dir("sfx"))
    return false;
  NOISE noise(0x5eed5f);
  const std::pair<const char*, SIGNAL> samples[] = {
      {"disk_out", disk_out()},
      {"button12", button12(noise)},
      {"blobch", blobch(noise)},
      {"console", console_whoosh(noise)},
      {"lsrshot", lsrshot()},
      {"bltshot", bltshot(noise)},
      {"parashot", parashot()},
      {"mineshot", mineshot(noise)},
      {"mislshot", mislshot(noise)},
      {"minexplo", explosion(noise, 0.9, 3000, 250, 0.22, 70, 35)},
      {"sexplo", explosion(noise, 1.2, 1600, 120, 0.35, 50, 25)},
      {"tick", tick()},
      {"empty", empty(noise)},
      {"switchwp", switchwp()},
      {"denywp", denywp()},
      {"collect", collect()},
      // Level makers may name a sample by a path; the program keeps only its
      // base name, so the plain laser name must be there too.
      {"laser", lsrshot()},
  };
  for (const auto& [name, signal] : samples) {
    // A copy, since the table is const and the fade and scaling work in place.
    SIGNAL s = signal;
    synth_fade_ends(s, EDGE_FADE, RATE);
    // Scaling after the fade keeps every sample's peak at exactly PEAK.
    synth_normalize(s, PEAK);
    if (!out.write_bytes(std::string("sfx/") + name + ".wav", synth_wav_bytes(s, RATE)))
      return false;
  }
  return true;
}
