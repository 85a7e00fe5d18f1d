/*
 * Synthesises seven instruments and composes two songs, plus a one-note probe, as XM modules.
 * music_instruments renders each sample at RATE into a SIGNAL, turns it into 16-bit PCM with loop
 * points, and tunes it either as pitched or as a drum. A song is written into a SCORE, one long
 * grid of 64-row patterns. The pads, bass, arpeggio and drums are placed by loops, and the lead
 * comes from a motif passed through vary, place and write. SCORE::into then cuts the grid into
 * patterns and lists them in order. start_module sets the speed, tempo and restart order, and
 * gives every module the full instrument list.
 */
#include "mkdata/music_compose.h"

#include <algorithm>
#include <cmath>

#include "mkdata/sound_synth.h"

namespace {

// Every sample is rendered at this rate and tuned against it, so the periods below are given in
// frames of it.
constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979;
constexpr int DRUM_NOTE = 49;  // C-4
// Each pattern holds 4 bars of 16 rows.
constexpr int ROWS = 64;
constexpr int BAR = 16;

// --- instruments -----------------------------------------------------------

// A sum of sine harmonics of f0: amp(h) gives each one's amplitude; cosine
// phases when cosine is set. Periodic by construction, so loops are seamless.
SIGNAL additive(int frames, double f0, double (*amp)(int h, double f), bool cosine = false)
{
  SIGNAL s(size_t(frames), 0.0f);
  // Harmonics stop below 0.45 × RATE (about 9.9 kHz), under the 11.025 kHz Nyquist limit, so none
  // alias. For the 110.25 Hz bass that is 89 harmonics.
  for (int h = 1; h * f0 < RATE * 0.45; ++h) {
    double a = amp(h, h * f0);
    // Skips the work for zero amplitudes, such as the bass's even harmonics.
    if (a == 0.0)
      continue;
    double w = 2 * PI * h * f0 / RATE;
    for (int i = 0; i < frames; ++i)
      s[size_t(i)] += float(a * (cosine ? std::cos(w * i) : std::sin(w * i)));
  }
  return s;
}

// The magnitude of a first-order low-pass: 1 well below the cutoff and 1/√2 ≈ 0.707 at it.
double lowpass_gain(double f, double cutoff) { return 1.0 / std::sqrt(1.0 + (f / cutoff) * (f / cutoff)); }

XM_INSTRUMENT make(const char* name, const SIGNAL& s, uint32_t loop_start, uint32_t loop_length)
{
  XM_INSTRUMENT ins;
  ins.name = name;
  ins.sample.data = synth_to_pcm16(s);
  ins.sample.loop_start = loop_start;
  ins.sample.loop_length = loop_length;
  return ins;
}

XM_INSTRUMENT pad()
{
  // Three saws 1 Hz apart; a one-second loop holds whole cycles of each.
  const double f0 = 220.0;
  // The loop is exactly one second, so 219, 220 and 221 Hz each complete whole cycles in it
  // wherever it starts, and the beating between them loops cleanly.
  const int attack = synth_frames(0.4, RATE), loop = RATE;
  SIGNAL s(size_t(attack + loop), 0.0f);
  for (double f : {f0 - 1.0, f0, f0 + 1.0})
    synth_mix(s, additive(attack + loop, f, [](int h, double fh) { return lowpass_gain(fh, 1100) / h; }), 1.0f);
  // A raised-cosine fade-in over the attack only; the looped second after it is left untouched.
  for (int i = 0; i < attack; ++i)
    s[size_t(i)] *= float(0.5 - 0.5 * std::cos(PI * i / attack));
  synth_normalize(s, 0.9f);
  XM_INSTRUMENT ins = make("pad", s, uint32_t(attack), uint32_t(loop));
  xm_tune_pitched(ins.sample, RATE, f0);
  return ins;
}

XM_INSTRUMENT bass()
{
  // A period of 200 frames, and the sample is 4 periods (800 frames), so a loop over the whole
  // sample joins at a zero phase.
  const int period = 200;  // 110.25 Hz
  SIGNAL s = additive(period * 4, double(RATE) / period, [](int h, double) {
    // Odd harmonics only, with alternating signs and 1/h² amplitudes (h = 1 → +1, 3 → −1/9, 5 →
    // +1/25): the triangle-wave series.
    return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (h * h) : 0.0;
  });
  synth_normalize(s, 0.9f);
  XM_INSTRUMENT ins = make("bass", s, 0, uint32_t(s.size()));
  xm_tune_pitched(ins.sample, RATE, double(RATE) / period);
  return ins;
}

XM_INSTRUMENT lead()
{
  const int period = 50;  // 441 Hz
  SIGNAL s = additive(period * 8, double(RATE) / period,
                      [](int h, double fh) { return std::sin(PI * h * 0.25) / h * lowpass_gain(fh, 3500); }, true);
  synth_normalize(s, 0.9f);
  XM_INSTRUMENT ins = make("lead", s, 0, uint32_t(s.size()));
  xm_tune_pitched(ins.sample, RATE, double(RATE) / period);
  ins.vibrato_sweep = 60;
  ins.vibrato_depth = 3;
  ins.vibrato_rate = 14;
  return ins;
}

XM_INSTRUMENT pluck()
{
  // Harmonics that die faster the higher they are.
  const int period = 50;
  const double f0 = double(RATE) / period;
  const int frames = synth_frames(0.9, RATE);
  SIGNAL s(size_t(frames), 0.0f);
  for (int h = 1; h <= 16; ++h) {
    // Decay times fall from 0.45 s for h = 1 to 0.045 s for h = 16.
    const double tau = 0.45 / (1.0 + 0.6 * (h - 1)), w = 2 * PI * h * f0 / RATE, a = 1.0 / h;
    for (int i = 0; i < frames; ++i)
      s[size_t(i)] += float(a * std::sin(w * i) * std::exp(-double(i) / RATE / tau));
  }
  synth_attack_release(s, 0.002, 0.02, RATE);
  synth_normalize(s, 0.9f);
  // No loop: the sound dies out inside its 0.9 s.
  XM_INSTRUMENT ins = make("pluck", s, 0, 0);
  xm_tune_pitched(ins.sample, RATE, f0);
  return ins;
}

XM_INSTRUMENT kick()
{
  const int frames = synth_frames(0.4, RATE);
  SIGNAL s(static_cast<size_t>(frames));
  double phase = 0.0;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / RATE;
    // The phase is accumulated frame by frame, so the pitch sweep stays continuous. The amplitude
    // decays with a 0.16 s time constant.
    s[size_t(i)] = float(std::sin(2 * PI * phase) * std::exp(-t / 0.16));
    // The frequency starts at 150 Hz and falls toward 45 Hz with a 40 ms time constant.
    phase += (45.0 + 105.0 * std::exp(-t / 0.04)) / RATE;
  }
  synth_attack_release(s, 0.001, 0.02, RATE);
  synth_normalize(s, 0.95f);
  XM_INSTRUMENT ins = make("kick", s, 0, 0);
  xm_tune_drum(ins.sample, RATE, DRUM_NOTE);
  return ins;
}

// Draws from the shared NOISE before hat does, so reordering the calls in music_instruments
// changes both samples.
XM_INSTRUMENT snare(NOISE& noise)
{
  SIGNAL s = synth_noise(0.25, noise, RATE);
  // A noise burst above 900 Hz with a 70 ms decay for the rattle, plus a 180 Hz sine body decaying
  // in 50 ms, mixed in at 0.8.
  synth_highpass(s, 900, RATE);
  synth_decay(s, 0.07, RATE);
  SIGNAL body = synth_tone(WAVE::SINE, 0.25, 180, 180, RATE);
  synth_decay(body, 0.05, RATE);
  synth_mix(s, body, 0.8f);
  synth_attack_release(s, 0.001, 0.02, RATE);
  synth_normalize(s, 0.9f);
  XM_INSTRUMENT ins = make("snare", s, 0, 0);
  xm_tune_drum(ins.sample, RATE, DRUM_NOTE);
  return ins;
}

XM_INSTRUMENT hat(NOISE& noise)
{
  SIGNAL s = synth_noise(0.04, noise, RATE);
  // The same 6 kHz high-pass applied twice for a steeper cut.
  synth_highpass(s, 6000, RATE);
  synth_highpass(s, 6000, RATE);
  synth_decay(s, 0.012, RATE);
  synth_attack_release(s, 0.0005, 0.005, RATE);
  synth_normalize(s, 0.9f);
  XM_INSTRUMENT ins = make("hat", s, 0, 0);
  xm_tune_drum(ins.sample, RATE, DRUM_NOTE);
  return ins;
}

// --- harmony ---------------------------------------------------------------

const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};

// Division that rounds toward minus infinity: floor_div(−1, 7) = −1, so mod7(−1) = 6 and degree −1
// becomes the minor seventh an octave below, tonic − 12 + 10.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int mod7(int d) { return d - 7 * floor_div(d, 7); }

// The note of a scale degree counted from the tonic's note (degree 0).
uint8_t degree_note(int tonic, int degree)
{
  return uint8_t(tonic + 12 * floor_div(degree, 7) + MINOR[mod7(degree)]);
}

// True for the root, third and fifth of the scale triad built on root.
bool chord_tone(int degree, int root)
{
  int d = mod7(degree - root);
  return d == 0 || d == 2 || d == 4;
}

// The chord tone nearest to degree, preferring the one below on a tie.
int snap(int degree, int root)
{
  // Each step tests below before above: degree 3 over root 0 finds 2 before 4.
  for (int step = 0; step < 4; ++step) {
    if (chord_tone(degree - step, root))
      return degree - step;
    if (chord_tone(degree + step, root))
      return degree + step;
  }
  return degree;
}

// --- the score -------------------------------------------------------------

// The whole song as one long grid of rows; cut into patterns at the end.
class SCORE {
 public:
  // Cells are stored row-major, row × width + channel, across every pattern of the song.
  SCORE(int patterns, int channels) : total(patterns * ROWS), width(channels), cells(size_t(total * channels)) {}

  void note(int row, int channel, uint8_t note, uint8_t instrument, int volume)
  {
    // Rows outside the song are dropped silently, so the echo's delay can't spill past the last
    // pattern.
    if (row < 0 || row >= total)
      return;
    XM_CELL& c = cells[size_t(row * width + channel)];
    c.note = note;
    c.instrument = instrument;
    c.volume = xm_volume(volume);
  }
  void off(int row, int channel)
  {
    if (row < 0 || row >= total)
      return;
    XM_CELL& c = cells[size_t(row * width + channel)];
    // A note-off never replaces a note already in the cell, so a note starting on the row where
    // the last one ends takes priority.
    if (!c.note)
      c.note = XM_NOTE_OFF;
  }

  void into(XM_MODULE& m) const
  {
    m.channels = width;
    // Pattern p takes rows p × 64 to p × 64 + 63, and the order list plays them once each in
    // sequence.
    for (int p = 0; p < total / ROWS; ++p) {
      XM_PATTERN pattern(ROWS, width);
      for (int r = 0; r < ROWS; ++r)
        for (int ch = 0; ch < width; ++ch)
          pattern.at(r, ch) = cells[size_t((p * ROWS + r) * width + ch)];
      m.patterns.push_back(pattern);
      m.orders.push_back(uint8_t(p));
    }
  }

 private:
  int total;
  int width;
  std::vector<XM_CELL> cells;
};

struct MOTIF_NOTE {
  // 0 to 31: a motif spans two 16-row bars.
  int row;  // within the two bars
  int degree;
  int length;
};

enum VARIATION { SAME, SEQUENCE_UP, CADENCE, SPLIT, OCTAVE_UP, REST };

// The motif as varied for one phrase.
std::vector<MOTIF_NOTE> vary(const std::vector<MOTIF_NOTE>& motif, VARIATION v)
{
  std::vector<MOTIF_NOTE> out;
  if (v == REST)
    return out;
  for (size_t i = 0; i < motif.size(); ++i) {
    MOTIF_NOTE n = motif[i];
    // Two scale degrees up, so the whole phrase moves up a third within the key.
    if (v == SEQUENCE_UP)
      n.degree += 2;
    // Only notes in the first bar move up an octave; the second bar stays in place.
    if (v == OCTAVE_UP && n.row < BAR)
      n.degree += 7;
    // For the menu motif, {0, 4, 6} becomes {0, 4, 3} then {3, 5, 3}, with the second half a step
    // higher.
    if (v == SPLIT && i == 0 && n.length >= 4) {
      out.push_back({n.row, n.degree, n.length / 2});
      out.push_back({n.row + n.length / 2, n.degree + 1, n.length - n.length / 2});
      continue;
    }
    out.push_back(n);
  }
  // For the menu motif, {24, 2, 4} becomes {24, 0, 8}, which runs to row 32, and the last note
  // {28, 4, 3} is dropped.
  if (v == CADENCE && out.size() >= 2) {
    // The answer comes home: the last notes give way to a long tonic.
    MOTIF_NOTE& last = out[out.size() - 2];
    last.degree = 0;
    last.length = 2 * BAR - last.row;
    out.pop_back();
  }
  return out;
}

struct SONG_PLAN {
  int tonic;  // lead's tonic note
  const int* roots;  // four chord roots, one per bar
};

// A melody note placed in the song: where it starts, and where it is
// released (-1 when the next note takes over).
struct PLACED {
  int row;
  uint8_t note;
  int volume;
  int release;
};

// A phrase of two bars from row start: strong beats land on chord tones, the
// volume rises and falls over the phrase.
std::vector<PLACED> place(int start, const std::vector<MOTIF_NOTE>& phrase, const SONG_PLAN& plan, int loudness)
{
  std::vector<PLACED> out;
  for (size_t i = 0; i < phrase.size(); ++i) {
    const MOTIF_NOTE& n = phrase[i];
    int row = start + n.row;
    // The root comes from the absolute row, so it follows the song's bar, not the motif's.
    int root = plan.roots[(row / BAR) % 4];
    // Only rows 0, 8, 16 and 24 of the phrase snap to chord tones; other notes keep their degree
    // even against the chord.
    int degree = n.row % 8 == 0 ? snap(n.degree, root) : n.degree;
    double arc = std::sin(PI * (n.row + 0.5) / (2 * BAR));
    // The arc peaks at the middle of the phrase. For example, with loudness 46 a strong beat at
    // row 16 gets 46 − 8 + 10 + 3 = 51, and row 0 gets 46 − 8 + 0 + 3 = 41.
    int volume = loudness - 8 + int(std::lround(10 * arc)) + (n.row % 8 == 0 ? 3 : 0);
    int end = n.row + n.length;
    // When the next note starts exactly where this one ends, no note-off is written and the new
    // note cuts it.
    bool followed = i + 1 < phrase.size() && phrase[i + 1].row == end;
    out.push_back({row, degree_note(plan.tonic, degree), volume, followed ? -1 : start + end});
  }
  return out;
}

void write(SCORE& score, int channel, const std::vector<PLACED>& line, uint8_t instrument, int delay = 0,
           int volume_drop = 0)
{
  for (const PLACED& p : line) {
    // The delay shifts both the start and the release, so the echo keeps the lead's note lengths.
    score.note(p.row + delay, channel, p.note, instrument, p.volume - volume_drop);
    if (p.release >= 0)
      score.off(p.release + delay, channel);
  }
}

// Three pad voices on each bar's chord, close to the tonic below.
void pads(SCORE& score, int first_channel, int bar_row, int root, int tonic, int volume)
{
  for (int v = 0; v < 3; ++v) {
    // The voices are root, third and fifth, each folded into −3..3 around the tonic; root 5 (VI)
    // gives −2, 0, 2. Each later voice is 4 quieter.
    int d = mod7(root + 2 * v);
    if (d > 3)
      d -= 7;
    score.note(bar_row, first_channel + v, degree_note(tonic, d), INS_PAD, volume - 4 * v);
  }
}

// --- the two songs -----------------------------------------------------------

const int PROGRESSION[4] = {0, 5, 2, 6};  // i - VI - III - VII

XM_MODULE start_module(const char* name, int bpm, int restart)
{
  XM_MODULE m;
  m.name = name;
  // 6 ticks per row.
  m.speed = 6;
  m.bpm = bpm;
  m.restart = restart;
  // Every module carries all seven instruments, even when a song plays only some of them.
  m.instruments = music_instruments();
  return m;
}

// The root as the bass plays it: below the tonic when that is closer.
int bass_root(int root) { return root >= 4 ? root - 7 : root; }

}  // namespace

bool music_is_pitched(int instrument)
{
  // The drums (kick, snare, hat) return false.
  return instrument == INS_PAD || instrument == INS_BASS || instrument == INS_LEAD || instrument == INS_PLUCK;
}

std::vector<XM_INSTRUMENT> music_instruments()
{
  // A fixed seed makes the snare and hat samples the same on every run.
  NOISE noise(0xd2b7);
  std::vector<XM_INSTRUMENT> list;
  list.push_back(pad());
  list.push_back(bass());
  list.push_back(lead());
  list.push_back(pluck());
  list.push_back(kick());
  list.push_back(snare(noise));
  list.push_back(hat(noise));
  return list;
}

XM_MODULE music_menu()
{
  // PAD takes channels 0–2 for its three voices, so ARP starts at 3.
  enum { PAD = 0, ARP = 3, BASS = 4, LEAD = 5, ECHO = 6, HAT = 7 };
  const int patterns = 8;
  const SONG_PLAN plan{xm_note(4, 9), PROGRESSION};
  const int pad_tonic = xm_note(3, 9), arp_tonic = xm_note(3, 9), bass_tonic = xm_note(2, 9);
  SCORE score(patterns, 8);

  const std::vector<MOTIF_NOTE> motif = {
      {0, 4, 6}, {6, 3, 2}, {8, 2, 4}, {12, 1, 4}, {16, 0, 8}, {24, 2, 4}, {28, 4, 3},
  };
  // Two phrases of two bars per pattern. The first pattern rests, leaving the lead silent for one
  // pattern.
  const VARIATION phrases[patterns][2] = {
      {REST, REST},       {SAME, CADENCE},  {SEQUENCE_UP, CADENCE}, {SPLIT, SAME},
      {OCTAVE_UP, SEQUENCE_UP}, {SAME, SPLIT}, {SEQUENCE_UP, OCTAVE_UP}, {SAME, CADENCE},
  };
  // How loud each pattern is: the song swells to the middle and settles.
  const int dynamics[patterns] = {-6, -3, 0, 2, 4, 3, 1, -3};
  const int arp_shape[8] = {0, 2, 4, 7, 9, 7, 4, 2};

  for (int p = 0; p < patterns; ++p) {
    const int base = p * ROWS, dyn = dynamics[p];
    for (int bar = 0; bar < 4; ++bar) {
      const int row = base + bar * BAR, root = PROGRESSION[bar];
      // The pad volume alternates +2 and −2 from bar to bar on top of the pattern's dynamics.
      pads(score, PAD, row, root, pad_tonic, 34 + dyn + (bar % 2 ? -2 : 2));
      const int br = bass_root(root);
      // The root on the downbeat, the fifth (br + 4) on row 8, and the root again on row 12.
      score.note(row, BASS, degree_note(bass_tonic, br), INS_BASS, 48 + dyn);
      score.note(row + 8, BASS, degree_note(bass_tonic, br + 4), INS_BASS, 42 + dyn);
      score.note(row + 12, BASS, degree_note(bass_tonic, br), INS_BASS, 44 + dyn);
      // Eight steps, 2 rows apart, fill the 16-row bar.
      for (int step = 0; step < 8; ++step)
        score.note(row + 2 * step, ARP, degree_note(arp_tonic, root + arp_shape[step]), INS_PLUCK,
                   (step % 2 ? 20 : 27) + dyn);
      // Hats on rows 2, 6, 10 and 14, off the beat.
      for (int beat = 0; beat < 4; ++beat)
        score.note(row + beat * 4 + 2, HAT, xm_note(4, 0), INS_HAT, (beat % 2 ? 22 : 16) + dyn);
    }
    for (int half = 0; half < 2; ++half) {
      // The halves start at base and base + 32, matching the two phrases per pattern.
      const std::vector<PLACED> line = place(base + half * 2 * BAR, vary(motif, phrases[p][half]), plan, 46 + dyn);
      write(score, LEAD, line, INS_LEAD);
      // The echo: the same line three rows later, quietly.
      write(score, ECHO, line, INS_LEAD, 3, 24);
    }
  }

  // Restart 0 loops back to the first pattern.
  XM_MODULE m = start_module("menu", 100, 0);
  score.into(m);
  return m;
}

XM_MODULE music_drift2()
{
  enum { KICK = 0, SNARE = 1, HAT = 2, BASS = 3, PAD = 4, ARP = 7, LEAD = 8, COUNTER = 9 };
  const int patterns = 10, intro = 2;
  const SONG_PLAN plan{xm_note(4, 2), PROGRESSION};  // D-4
  const int pad_tonic = xm_note(4, 2), arp_tonic = xm_note(4, 2), bass_tonic = xm_note(2, 2),
            counter_tonic = xm_note(3, 2);
  const uint8_t drum = xm_note(4, 0);
  // Ten channels: PAD uses 4–6, which is why ARP is 7.
  SCORE score(patterns, 10);

  const std::vector<MOTIF_NOTE> motif = {
      {0, 0, 3},  {3, 2, 3},   {6, 4, 2},  {8, 3, 4},  {12, 2, 2}, {14, 1, 2},
      {16, 2, 6}, {22, 0, 2},  {24, -1, 4}, {28, 0, 3},
  };
  const VARIATION phrases[patterns][2] = {
      {REST, REST}, {REST, REST},  {SAME, CADENCE}, {SEQUENCE_UP, SAME}, {SPLIT, CADENCE},
      {SAME, OCTAVE_UP}, {SEQUENCE_UP, CADENCE}, {OCTAVE_UP, SPLIT}, {SAME, SEQUENCE_UP}, {SPLIT, CADENCE},
  };
  const int dynamics[patterns] = {-8, -4, 0, 1, 2, 3, 2, 4, 3, 1};
  const int bass_shape[8] = {0, 0, 4, 0, 7, 0, 4, 0};
  const int arp_shape[8] = {0, 2, 4, 2, 7, 4, 2, 4};
  // The counter-melody: slow steps against the lead, the chord's third first.
  const int counter_shape[4][2] = {{2, 1}, {2, 4}, {2, 1}, {4, 3}};

  for (int p = 0; p < patterns; ++p) {
    const int base = p * ROWS, dyn = dynamics[p];
    // Patterns 0 and 1 are the intro.
    const bool body = p >= intro;
    for (int bar = 0; bar < 4; ++bar) {
      const int row = base + bar * BAR, root = PROGRESSION[bar];
      pads(score, PAD, row, root, pad_tonic, 28 + dyn);
      for (int step = 0; step < 8; ++step) {
        score.note(row + 2 * step, ARP, degree_note(arp_tonic, root + arp_shape[step]), INS_PLUCK,
                   (step % 2 ? 18 : 24) + dyn);
        score.note(row + 2 * step, HAT, drum, INS_HAT, (step % 2 ? 26 : 16) + dyn);
      }
      // The first pattern has only pads, arpeggio and hats; bass and drums come in from pattern 1.
      if (p == 0)
        continue;
      const int br = bass_root(root);
      for (int step = 0; step < 8; ++step)
        score.note(row + 2 * step, BASS, degree_note(bass_tonic, br + bass_shape[step]), INS_BASS,
                   (step % 2 ? 38 : 46) + dyn);
      // A kick on every beat, rows 0, 4, 8 and 12.
      for (int beat = 0; beat < 4; ++beat)
        score.note(row + 4 * beat, KICK, drum, INS_KICK, 56 + dyn);
      if (body) {
        // A backbeat on rows 4 and 12 once the body starts.
        score.note(row + 4, SNARE, drum, INS_SNARE, 44 + dyn);
        score.note(row + 12, SNARE, drum, INS_SNARE, 46 + dyn);
        // The counter-melody joins from pattern 4 on, with two notes per bar, on rows 0 and 8.
        if (p >= 4) {
          for (int half = 0; half < 2; ++half) {
            int degree = root + counter_shape[bar][half];
            score.note(row + 8 * half, COUNTER, degree_note(counter_tonic, degree), INS_LEAD, 26 + dyn);
          }
        }
      } else if (bar == 3) {
        // The intro's last bar rolls into the body.
        for (int step = 0; step < 8; ++step)
          score.note(row + 2 * step, SNARE, drum, INS_SNARE, 20 + 3 * step);
      }
    }
    // Unlike the menu, no echo channel follows the lead.
    for (int half = 0; half < 2; ++half)
      write(score, LEAD, place(base + half * 2 * BAR, vary(motif, phrases[p][half]), plan, 44 + dyn), INS_LEAD);
  }

  // Restart = intro, so when the song loops it goes back to pattern 2 and skips the intro.
  XM_MODULE m = start_module("drift2", 128, intro);
  score.into(m);
  return m;
}

XM_MODULE music_probe(int instrument)
{
  XM_MODULE m = start_module("probe", 125, 0);
  SCORE score(1, 1);
  // One pattern with a single full-volume note at row 0, which lets one instrument be heard alone.
  score.note(0, 0, xm_note(4, 9), uint8_t(instrument), 64);
  score.into(m);
  return m;
}
