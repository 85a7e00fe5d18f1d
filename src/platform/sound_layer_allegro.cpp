/*
 * Implements SOUND_LAYER on Allegro: samples are Allegro SAMPLEs in handles that carry their own
 * volume, and modules are libxmp contexts. music_play starts the libxmp player, opens an Allegro
 * audio stream and starts a feeder thread that refills free stream buffers under the mutex every 5
 * ms. stop_stream undoes this in order: clear the flag, join the thread, stop the stream, end the
 * player. Without an installed device, play_sound and music_play report success and play nothing.
 */
#include "platform/sound_layer_allegro.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

struct ALLEGRO_SAMPLE_HANDLE : SOUND_SAMPLE {
  SAMPLE* sample = nullptr;
  int volume = 255;
};

struct XMP_MODULE_HANDLE : SOUND_MODULE {
  xmp_context context = nullptr;
};

// Pins volumes into 0..255: -5 gives 0, 300 gives 255.
int clamp_volume(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

const char* xmp_reason(int code)
{
  // libxmp returns negated error codes, so -code matches the XMP_ERROR_* constants.
  switch (-code) {
    case XMP_ERROR_FORMAT: return "unsupported module format";
    case XMP_ERROR_LOAD: return "error loading module";
    case XMP_ERROR_DEPACK: return "error depacking module";
    case XMP_ERROR_SYSTEM: return std::strerror(errno);
    case XMP_ERROR_INVALID: return "invalid parameter";
    case XMP_ERROR_STATE: return "invalid player state";
    default: return "internal error of the module player";
  }
}

}  // namespace

std::unique_ptr<SOUND_LAYER> sound_layer_create(SOUND_LOG_SINK log)
{
  return std::unique_ptr<SOUND_LAYER>(new ALLEGRO_SOUND_LAYER(log));
}

ALLEGRO_SOUND_LAYER::ALLEGRO_SOUND_LAYER(SOUND_LOG_SINK l, int digi_driver_id)
    : log(l), driver_id(digi_driver_id), silent(false), installed(false), rate(44100), sfx_volume(255),
      stream(nullptr), playing(nullptr), music_volume(255), feeding(false)
{
}

ALLEGRO_SOUND_LAYER::~ALLEGRO_SOUND_LAYER() { close(); }

void ALLEGRO_SOUND_LAYER::report(const char* reason) const
{
  if (!log)
    return;
  char line[512];
  std::snprintf(line, sizeof line, "SOUND_LAYER: %s", reason && *reason ? reason : "unknown error");
  log(line);
}

void ALLEGRO_SOUND_LAYER::set_silent() { silent = true; }

bool ALLEGRO_SOUND_LAYER::init(int mixing_rate, int channels)
{
  rate = mixing_rate;
  // A silent layer never opens a device, and a second init keeps the device already installed.
  if (silent || installed)
    return true;
  // The rate goes in as an override: set_config_* would write it into the
  // program's configuration file.
  char config[64];
  std::snprintf(config, sizeof config, "[sound]\nsound_freq = %d\n", mixing_rate);
  override_config_data(config, int(std::strlen(config)));
  // One voice more than asked for: the music stream takes one.
  reserve_voices(channels + 1, 0);
  if (install_sound(driver_id, MIDI_NONE, nullptr) != 0) {
    report(allegro_error);
    return false;
  }
  // Allegro falls back to its silent driver rather than fail; to us that is
  // no device.
  if (digi_card == DIGI_NONE) {
    remove_sound();
    report("no digital sound device");
    return false;
  }
  installed = true;
  return true;
}

void ALLEGRO_SOUND_LAYER::close()
{
  stop_stream();
  // The flag lets close run twice, as the destructor calls it again.
  if (installed) {
    remove_sound();
    installed = false;
  }
}

const char* ALLEGRO_SOUND_LAYER::driver_name() const
{
  if (installed && digi_driver && digi_driver->ascii_name)
    return digi_driver->ascii_name;
  return "silent";
}

SOUND_SAMPLE* ALLEGRO_SOUND_LAYER::sample_load(const char* path)
{
  SAMPLE* sample = load_sample(path);
  if (!sample)
    return nullptr;
  auto* handle = new ALLEGRO_SAMPLE_HANDLE;
  handle->sample = sample;
  return handle;
}

void ALLEGRO_SOUND_LAYER::sample_free(SOUND_SAMPLE* s)
{
  auto* handle = static_cast<ALLEGRO_SAMPLE_HANDLE*>(s);
  if (!handle)
    return;
  // A voice still playing it would read freed memory.
  if (installed)
    stop_sample(handle->sample);
  destroy_sample(handle->sample);
  delete handle;
}

void ALLEGRO_SOUND_LAYER::sample_set_volume(SOUND_SAMPLE* s, int volume)
{
  // A voice already playing keeps the volume it started with.
  if (s)
    static_cast<ALLEGRO_SAMPLE_HANDLE*>(s)->volume = clamp_volume(volume);
}

int ALLEGRO_SOUND_LAYER::play_sound(SOUND_SAMPLE* s)
{
  auto* handle = static_cast<ALLEGRO_SAMPLE_HANDLE*>(s);
  if (!handle)
    return -1;
  // Without a device the call answers voice 0 as if it played.
  if (!installed)
    return 0;
  // Sample level times sfx volume over 255: 200 and 128 give 25600 / 255 = 100. Pan 128 is centre,
  // frequency 1000 the recorded pitch, and loop 0 plays once.
  int voice = play_sample(handle->sample, handle->volume * sfx_volume / 255, 128, 1000, 0);
  return voice < 0 ? -1 : voice;
}

// Allegro's own set_volume would scale the music stream as well.
void ALLEGRO_SOUND_LAYER::set_sfx_volume(int volume) { sfx_volume = clamp_volume(volume); }

SOUND_MODULE* ALLEGRO_SOUND_LAYER::music_load(const char* path)
{
  xmp_context context = xmp_create_context();
  if (!context) {
    report("unable to create a module player");
    return nullptr;
  }
  int result = xmp_load_module(context, const_cast<char*>(path));
  if (result != 0) {
    report(xmp_reason(result));
    // A failed load frees its context.
    xmp_free_context(context);
    return nullptr;
  }
  auto* handle = new XMP_MODULE_HANDLE;
  handle->context = context;
  return handle;
}

bool ALLEGRO_SOUND_LAYER::music_play(SOUND_MODULE* m)
{
  auto* handle = static_cast<XMP_MODULE_HANDLE*>(m);
  if (!handle)
    return false;
  if (!installed)
    return true;
  // The previous stream is stopped before the lock is taken, since stop_stream takes the same
  // non-recursive mutex.
  stop_stream();
  std::lock_guard<std::mutex> guard(lock);
  int result = xmp_start_player(handle->context, rate, XMP_FORMAT_UNSIGNED);
  if (result != 0) {
    report(xmp_reason(result));
    return false;
  }
  // 16-bit stereo buffers of STREAM_FRAMES frames at the player's rate, starting at the stored
  // music volume with centre pan.
  stream = play_audio_stream(STREAM_FRAMES, 16, TRUE, rate, music_volume, 128);
  if (!stream) {
    report("unable to open an audio stream");
    xmp_end_player(handle->context);
    return false;
  }
  playing = handle->context;
  // feeding is set before the thread starts, or feed's loop could end at once.
  feeding = true;
  feeder = std::thread(&ALLEGRO_SOUND_LAYER::feed, this);
  return true;
}

void ALLEGRO_SOUND_LAYER::feed()
{
  // Sleeping outside the lock lets other calls take it between passes; at 44100 Hz a 1024-frame
  // buffer lasts about 23 ms.
  while (feeding) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (stream && playing) {
        while (void* block = get_audio_stream_buffer(stream)) {
          render_block(playing, block);
          free_audio_stream_buffer(stream);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ALLEGRO_SOUND_LAYER::render_block(xmp_context context, void* block)
{
  if (xmp_play_buffer(context, block, STREAM_BYTES, 0) != 0) {
    auto* samples = static_cast<uint16_t*>(block);
    // 0x8000 is the midpoint of unsigned 16-bit samples, so the block becomes silence; the count
    // covers both channels.
    for (int i = 0; i < STREAM_FRAMES * 2; ++i)
      samples[i] = 0x8000;
  }
}

void ALLEGRO_SOUND_LAYER::stop_stream()
{
  // The thread is joined before the lock is taken, because feed takes that lock on every pass.
  feeding = false;
  if (feeder.joinable())
    feeder.join();
  std::lock_guard<std::mutex> guard(lock);
  if (stream) {
    stop_audio_stream(stream);
    stream = nullptr;
  }
  if (playing) {
    xmp_end_player(playing);
    playing = nullptr;
  }
}

void ALLEGRO_SOUND_LAYER::music_stop(SOUND_MODULE* m)
{
  auto* handle = static_cast<XMP_MODULE_HANDLE*>(m);
  if (!handle)
    return;
  bool is_playing;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A module other than the one playing leaves the stream running.
    is_playing = playing == handle->context;
  }
  if (is_playing)
    stop_stream();
}

void ALLEGRO_SOUND_LAYER::music_free(SOUND_MODULE* m)
{
  auto* handle = static_cast<XMP_MODULE_HANDLE*>(m);
  if (!handle)
    return;
  // Stopped first so the feeder no longer renders from the context being freed.
  music_stop(handle);
  xmp_release_module(handle->context);
  xmp_free_context(handle->context);
  delete handle;
}

// The module argument is unused: one volume applies to the current stream and to the next one
// opened.
void ALLEGRO_SOUND_LAYER::music_set_volume(SOUND_MODULE*, int volume)
{
  std::lock_guard<std::mutex> guard(lock);
  music_volume = clamp_volume(volume);
  if (stream)
    voice_set_volume(stream->voice, music_volume);
}
