#pragma once
#include <cstdint>
#include <memory>

#include "base/list.h"

class SOUND_LAYER;
class SOUND_SAMPLE;
class SOUND_MODULE;

// The four samples loaded at start-up, by number.
enum FIXED_SAMPLE : int32_t {
  SAMPLE_DISK_OUT = 0,
  SAMPLE_BUTTON = 1,
  SAMPLE_KEY = 2,
  SAMPLE_CONSOLE = 3,
  FIXED_SAMPLE_COUNT = 4
};

// A sample loaded by file name on first request. Callers keep the pointer for
// the program's life: the control frees it only at shutdown.
struct DYN_SAMPLE {
  SOUND_SAMPLE* sample;
  char name[80];
  int32_t pending_volume;
};

// Effects and music. Plays asked for with merged set go out once per tick, at
// the loudest volume asked for, so a burst of shots or typed keys is one sound.
class SOUND_CONTROL {
 public:
  // Plays through the real sound layer.
  SOUND_CONTROL();
  // Plays through the given layer, which must outlive the control.
  explicit SOUND_CONTROL(SOUND_LAYER& layer);
  ~SOUND_CONTROL();
  SOUND_CONTROL(const SOUND_CONTROL&) = delete;
  SOUND_CONTROL& operator=(const SOUND_CONTROL&) = delete;

  void init(bool no_sound);
  void load_samples();
  void unload_samples();
  void shutdown();
  bool is_started() const { return started != 0; }

  DYN_SAMPLE* request_dynamic_sample(const char* file_name);
  void remove_dynamic_samples();

  // Fixed samples play at their default volume; volume only ranks merged
  // requests against each other.
  void play_sample(int32_t index, int32_t volume, bool merged);
  void play(int32_t index);
  void play_dynamic(DYN_SAMPLE* sample, int32_t volume, bool merged);
  // Once per tick: sends the merged plays.
  void update();

  bool play_music(const char* name);
  void stop_music();
  void set_sfx_volume(int32_t volume);
  void set_music_volume(int32_t volume);
  int32_t get_sfx_volume() const { return sfx_volume; }
  int32_t get_music_volume() const { return music_volume; }
  const char* get_music_dir() const { return music_dir; }
  // Nothing in the program starts a music fade, so there is no fade state.
  void fade_music(int32_t) {}

 private:
  SOUND_CONTROL(SOUND_LAYER* layer, std::unique_ptr<SOUND_LAYER> owned);

  std::unique_ptr<SOUND_LAYER> owned_layer;
  SOUND_LAYER* layer;

  uint8_t started;
  uint8_t samples_loaded;
  char sample_dir[256];
  char music_dir[256];
  // 16 bits wide because the console variables over them are.
  int16_t music_volume;
  int16_t sfx_volume;
  SOUND_MODULE* module;
  SOUND_SAMPLE* fixed[FIXED_SAMPLE_COUNT];
  LIST<DYN_SAMPLE> dynamic;
  int32_t pending[FIXED_SAMPLE_COUNT];
};
