#pragma once
#include <memory>

// What the sound control needs from a sound library: a device that may be
// silent, samples with a default volume, one music module at a time and two
// master volumes. The control is written against this interface so that it
// can be exercised with a recording stand-in; the real one lives in
// sound_layer_allegro.h.

// Handles are owned by the layer that made them and freed through it.
class SOUND_SAMPLE {
 public:
  virtual ~SOUND_SAMPLE() = default;
};

class SOUND_MODULE {
 public:
  virtual ~SOUND_MODULE() = default;
};

class SOUND_LAYER {
 public:
  virtual ~SOUND_LAYER() = default;

  // Before init: open no device; everything after succeeds doing nothing.
  virtual void set_silent() = 0;
  virtual bool init(int mixing_rate, int channels) = 0;
  virtual void close() = 0;
  virtual const char* driver_name() const = 0;

  // Null when the file can't be read.
  virtual SOUND_SAMPLE* sample_load(const char* path) = 0;
  virtual void sample_free(SOUND_SAMPLE* sample) = 0;
  // The volume the sample plays at from now on, 0..255.
  virtual void sample_set_volume(SOUND_SAMPLE* sample, int volume) = 0;
  // The voice it plays on, or -1.
  virtual int play_sound(SOUND_SAMPLE* sample) = 0;
  virtual void set_sfx_volume(int volume) = 0;

  // Null when the file is no module the library reads.
  virtual SOUND_MODULE* music_load(const char* path) = 0;
  virtual bool music_play(SOUND_MODULE* module) = 0;
  virtual void music_stop(SOUND_MODULE* module) = 0;
  virtual void music_free(SOUND_MODULE* module) = 0;
  // module may be null: the volume is kept for the next module played.
  virtual void music_set_volume(SOUND_MODULE* module, int volume) = 0;
};

// Where a layer reports a library's reason for a failure: one whole line.
using SOUND_LOG_SINK = void (*)(const char* line);

// The layer the program plays through: Allegro's digital sound with libxmp.
std::unique_ptr<SOUND_LAYER> sound_layer_create(SOUND_LOG_SINK log);
