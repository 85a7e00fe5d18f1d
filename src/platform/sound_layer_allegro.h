#pragma once
#include <allegro.h>
#include <xmp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sound_layer.h"

// Samples through Allegro's digital sound; modules rendered by libxmp into an
// Allegro audio stream that a thread of the layer keeps filled. Allegro must
// be installed (any system driver) before samples or modules are loaded.
class ALLEGRO_SOUND_LAYER : public SOUND_LAYER {
 public:
  // Stereo frames per stream buffer.
  static constexpr int STREAM_FRAMES = 1024;
  static constexpr int STREAM_BYTES = STREAM_FRAMES * 4;

  // digi_driver_id is Allegro's driver number; tests pass DIGI_NONE so that no
  // device is ever opened.
  explicit ALLEGRO_SOUND_LAYER(SOUND_LOG_SINK log, int digi_driver_id = DIGI_AUTODETECT);
  ~ALLEGRO_SOUND_LAYER() override;

  void set_silent() override;
  bool init(int mixing_rate, int channels) override;
  void close() override;
  const char* driver_name() const override;

  SOUND_SAMPLE* sample_load(const char* path) override;
  void sample_free(SOUND_SAMPLE* sample) override;
  void sample_set_volume(SOUND_SAMPLE* sample, int volume) override;
  int play_sound(SOUND_SAMPLE* sample) override;
  void set_sfx_volume(int volume) override;

  SOUND_MODULE* music_load(const char* path) override;
  bool music_play(SOUND_MODULE* module) override;
  void music_stop(SOUND_MODULE* module) override;
  void music_free(SOUND_MODULE* module) override;
  void music_set_volume(SOUND_MODULE* module, int volume) override;

  // One refill of the stream, on its own: STREAM_FRAMES frames of unsigned
  // 16-bit stereo from a started player. A module that ends starts again from
  // its restart position; a player that can't render gives silence.
  static void render_block(xmp_context context, void* block);

 private:
  void report(const char* reason) const;
  void stop_stream();
  void feed();

  SOUND_LOG_SINK log;
  int driver_id;
  bool silent;
  bool installed;
  int rate;
  int sfx_volume;

  // The feeding thread reads these; everything it touches is under the lock.
  std::mutex lock;
  AUDIOSTREAM* stream;
  xmp_context playing;
  int music_volume;
  std::thread feeder;
  std::atomic<bool> feeding;
};
