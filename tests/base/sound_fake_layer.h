/*
 * A test double for SOUND_LAYER that plays nothing and records each call as one text line in
 * calls, so tests can check the order and arguments of calls. The public flags device_works,
 * music_plays and play_result set what init, music_play and play_sound report. device_opened and
 * live_samples let a test see whether the device was opened and whether every loaded sample was
 * freed. Samples and modules are heap objects handed out as base pointers and cast back in each
 * method, so only pointers this layer returned may be passed in.
 */
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound_layer.h"

// A sound layer that plays nothing and writes down every call, one line each,
// naming samples and modules by their file's base name. Samples load when the
// file exists; modules when it starts with "MODULE".
class FAKE_SOUND_LAYER : public SOUND_LAYER {
 public:
  struct SAMPLE : SOUND_SAMPLE {
    std::string name;
    // Starts at 255 and is changed only by sample_set_volume; play_sound reports it.
    int volume = 255;
  };
  struct MODULE : SOUND_MODULE {
    std::string name;
  };

  // What init returns when not silent; setting it false lets a test see a device that opens but
  // fails.
  bool device_works = true;
  bool music_plays = true;
  int play_result = 0;
  bool device_opened = false;
  std::vector<std::string> calls;
  // Goes up on each successful sample_load and down on each non-null sample_free, so it returns to
  // 0 only when every loaded sample was freed.
  int live_samples = 0;

  // The calls whose line starts with prefix.
  std::vector<std::string> calls_of(const std::string& prefix) const
  {
    std::vector<std::string> out;
    // compare on the first prefix.size() characters also handles lines shorter than the prefix,
    // which never match. An empty prefix returns every call.
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0)
        out.push_back(c);
    return out;
  }

  void set_silent() override
  {
    silent = true;
    record("set_silent");
  }
  bool init(int rate, int channels) override
  {
    record("init " + std::to_string(rate) + " " + std::to_string(channels));
    // After set_silent, init reports success without marking the device opened and ignores
    // device_works.
    if (silent)
      return true;
    device_opened = true;
    return device_works;
  }
  void close() override { record("close"); }
  const char* driver_name() const override { return silent ? "silent" : "fake"; }

  SOUND_SAMPLE* sample_load(const char* path) override
  {
    // The full path is recorded here and before the file is checked, so failed loads still appear;
    // music_load records only the base name.
    record("sample_load " + std::string(path));
    struct stat st;
    // A missing path or a directory gives nullptr, which sample_free then ignores.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
      return nullptr;
    auto* s = new SAMPLE;
    s->name = base(path);
    ++live_samples;
    return s;
  }
  void sample_free(SOUND_SAMPLE* s) override
  {
    auto* sample = static_cast<SAMPLE*>(s);
    if (!sample)
      return;
    record("sample_free " + sample->name);
    --live_samples;
    delete sample;
  }
  void sample_set_volume(SOUND_SAMPLE* s, int volume) override
  {
    static_cast<SAMPLE*>(s)->volume = volume;
  }
  int play_sound(SOUND_SAMPLE* s) override
  {
    auto* sample = static_cast<SAMPLE*>(s);
    // The line carries both the sample's own volume and the current sfx level, for example "play
    // boom.wav 128 sfx 200".
    record("play " + sample->name + " " + std::to_string(sample->volume) + " sfx " + std::to_string(sfx));
    return play_result;
  }
  void set_sfx_volume(int volume) override
  {
    sfx = volume;
    record("sfx_volume " + std::to_string(volume));
  }

  SOUND_MODULE* music_load(const char* path) override
  {
    record("music_load " + base(path));
    char head[6] = {};
    FILE* f = std::fopen(path, "rb");
    if (!f)
      return nullptr;
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // A file shorter than six bytes or with another start is not a module, and no MODULE is made.
    if (n != sizeof head || std::memcmp(head, "MODULE", 6) != 0)
      return nullptr;
    auto* m = new MODULE;
    m->name = base(path);
    return m;
  }
  bool music_play(SOUND_MODULE* m) override
  {
    record("music_play " + static_cast<MODULE*>(m)->name);
    return music_plays;
  }
  void music_stop(SOUND_MODULE* m) override { record("music_stop " + static_cast<MODULE*>(m)->name); }
  void music_free(SOUND_MODULE* m) override
  {
    record("music_free " + static_cast<MODULE*>(m)->name);
    delete static_cast<MODULE*>(m);
  }
  void music_set_volume(SOUND_MODULE* m, int volume) override
  {
    // A null module is accepted here and logged as "none".
    record("music_volume " + (m ? static_cast<MODULE*>(m)->name : std::string("none")) + " " +
           std::to_string(volume));
  }

 private:
  static std::string base(const char* path)
  {
    const char* slash = std::strrchr(path, '/');
    // Everything after the last '/', so "data/snd/boom.wav" gives "boom.wav"; a path with no slash
    // is returned whole.
    return slash ? slash + 1 : path;
  }
  void record(const std::string& line) { calls.push_back(line); }

  bool silent = false;
  int sfx = 255;
};
