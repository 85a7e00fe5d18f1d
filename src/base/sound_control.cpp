/*
 * Drives a sound layer for effects and music. init sets the sfx and music folders, registers two
 * volume variables and three console commands, and starts the layer; if that fails it falls back
 * to a silent one. load_samples fills a table indexed by FIXED_SAMPLE, while
 * request_dynamic_sample loads other files by base name into a list that is searched on every
 * request. Merged plays only record a pending volume per sample, which update sends and resets to
 * -1. shutdown frees the music, the fixed samples and the dynamic samples before closing the
 * layer.
 */
#include "base/sound_control.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "platform/sound_layer.h"

namespace {

// Passed to the layer's init as mixing rate and channel count, both on the first attempt and on
// the silent retry.
constexpr int MIXING_RATE = 44100;
constexpr int CHANNELS = 42;
constexpr size_t PATH_SIZE = 256;

// The order must match FIXED_SAMPLE's numbers, since these names are looked up by the same index
// as fixed and pending.
const char* const fixed_files[FIXED_SAMPLE_COUNT] = {"disk_out.wav", "button12.wav", "blobch.wav", "console.wav"};

// Handed to the layer at creation so its failures land in the log as errors; going through %s
// keeps percent signs in the line from being read as formats.
void layer_log(const char* line) { system_log_level(LOG_LEVEL_ERROR, "%s", line); }

// The data directory's folder, logged and listed; a data directory too long
// for it leaves it empty, and loads fail with their own log lines.
void set_dir(char (&dir)[PATH_SIZE], const char* folder) { data_path(dir, PATH_SIZE, folder, nullptr); }

// stat follows links, so a link to a regular file counts; a missing path or a folder gives false.
bool is_regular_file(const char* path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Only the part after the last slash names a dynamic sample, so "sfx/boom.wav" and "boom.wav"
// share one record.
const char* base_name(const char* file_name)
{
  const char* slash = std::strrchr(file_name, '/');
  return slash ? slash + 1 : file_name;
}

// Compares the text after the last dot with the four extensions, ignoring case: "song.XM" passes,
// while "song.xm.bak" and a name with no dot fail.
bool is_module_name(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  if (!dot)
    return false;
  for (const char* ext : {"it", "xm", "mod", "s3m"})
    if (strcasecmp(dot + 1, ext) == 0)
      return true;
  return false;
}

// Sets the value held in sfx_volume again, so it is clamped to 0..255 and passed on to the layer.
void s_sfxvol_changed(void* control)
{
  SOUND_CONTROL* sound = static_cast<SOUND_CONTROL*>(control);
  sound->set_sfx_volume(sound->get_sfx_volume());
}

void s_musicvol_changed(void* control)
{
  SOUND_CONTROL* sound = static_cast<SOUND_CONTROL*>(control);
  sound->set_music_volume(sound->get_music_volume());
}

// get_word returns an array that is freed here with delete[]. A missing word prints the usage
// line, and since play_music logs its own failures, only success is printed.
void cmd_mplay(void* control, const char* args)
{
  if (!console)
    return;
  char* word = args ? console->get_word(args, 0) : nullptr;
  if (!word) {
    console->print("usage: play_mod <filename>");
    return;
  }
  if (static_cast<SOUND_CONTROL*>(control)->play_music(word))
    console->printf("now playing '%s'.", word);
  delete[] word;
}

void cmd_mstop(void* control, const char*)
{
  static_cast<SOUND_CONTROL*>(control)->stop_music();
  if (console)
    console->print("music stopped.");
}

// An unreadable folder prints nothing. Each name is also checked as a regular file under "music",
// so a folder named like a module is skipped.
void cmd_mlist(void* control, const char*)
{
  if (!console)
    return;
  const char* dir_name = static_cast<SOUND_CONTROL*>(control)->get_music_dir();
  DIR* dir = opendir(dir_name);
  if (!dir)
    return;
  // Hidden files and folders are left out; the rest is listed in name order
  // so the list reads the same on every run.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.' || !is_module_name(entry->d_name))
      continue;
    char path[PATH_SIZE];
    if (data_path(path, sizeof path, "music", entry->d_name) && is_regular_file(path))
      names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    console->printf("%s", name.c_str());
}

}  // namespace

// Creates and owns a layer that logs through layer_log; the private constructor points layer at
// it.
SOUND_CONTROL::SOUND_CONTROL() : SOUND_CONTROL(nullptr, sound_layer_create(layer_log)) {}

// Borrows the caller's layer and leaves owned_layer empty.
SOUND_CONTROL::SOUND_CONTROL(SOUND_LAYER& l) : SOUND_CONTROL(&l, nullptr) {}

// owned_layer is declared before layer, so it is already set when layer reads owned_layer.get(). A
// pending value of -1 means no merged play is waiting.
SOUND_CONTROL::SOUND_CONTROL(SOUND_LAYER* l, std::unique_ptr<SOUND_LAYER> owned)
    : owned_layer(std::move(owned)), layer(l ? l : owned_layer.get()), started(0), samples_loaded(0),
      music_volume(255), sfx_volume(255), module(nullptr), fixed{}, pending{-1, -1, -1, -1}
{
  sample_dir[0] = 0;
  music_dir[0] = 0;
}

SOUND_CONTROL::~SOUND_CONTROL()
{
  // Does nothing unless init ran, and leaves started at 0.
  shutdown();
  // Samples requested without a started control still hold their handles.
  for (LIST_NODE<DYN_SAMPLE>* n = dynamic.first(); n; n = n->next) {
    layer->sample_free(n->get_data()->sample);
    delete n->get_data();
  }
  dynamic.clear();
  if (console)
    console->remove_context(this);
}

// started is set on every path, whether a device opened or only the silent layer came up; the
// commands are registered after the layer has started.
void SOUND_CONTROL::init(bool no_sound)
{
  set_dir(sample_dir, "sfx");
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sample directory set to '%s'", sample_dir);
  set_dir(music_dir, "music");
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: music directory set to '%s'", music_dir);

  if (console) {
    console->add_var_i16("s_sfxvol", &sfx_volume, s_sfxvol_changed, this);
    console->add_var_i16("s_musicvol", &music_volume, s_musicvol_changed, this);
  }

  // The dedicated server never opens a device.
  if (no_sound || quick_start) {
    layer->set_silent();
    system_log("SOUND_CONTROL: sound disabled");
  }
  // On failure the layer is closed before it is made silent and started again.
  if (layer->init(MIXING_RATE, CHANNELS)) {
    system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sound layer initialized");
  } else {
    layer->close();
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: sound layer init failed");
    system_log("SOUND_CONTROL: sound disabled");
    layer->set_silent();
    // A silent layer can't fail, and one that did would still take every
    // call as a no-op: the program goes on without sound either way.
    layer->init(MIXING_RATE, CHANNELS);
  }
  system_log("SOUND_CONTROL: DRIVER = %s", layer->driver_name());

  if (console) {
    console->add_command("mplay", cmd_mplay, this, true);
    console->add_command("mstop", cmd_mstop, this, true);
    console->add_command("mlist", cmd_mlist, this, true);
  }

  started = 1;
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: startup complete");
}

// Needs init and runs once until unload_samples. A file that fails leaves its slot null, which
// play_sample reports later, and samples_loaded is set anyway.
void SOUND_CONTROL::load_samples()
{
  if (!started) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: can't load samples - not initialized");
    return;
  }
  if (samples_loaded) {
    system_log_level(LOG_LEVEL_WARNING, "SOUND_CONTROL: can't load samples - already loaded");
    return;
  }
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: attempting to load samples");
  for (int i = 0; i < FIXED_SAMPLE_COUNT; ++i) {
    char path[PATH_SIZE];
    // When data_path returns false, the slot stays null and the error below is logged.
    fixed[i] = data_path(path, sizeof path, "sfx", fixed_files[i]) ? layer->sample_load(path) : nullptr;
    if (fixed[i])
      system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sample '%s' loaded", fixed_files[i]);
    else
      system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: unable to open '%s'", fixed_files[i]);
  }
  samples_loaded = 1;
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: samples loaded");
}

// Frees only the slots that loaded and nulls each one, so a later load_samples can fill them
// again.
void SOUND_CONTROL::unload_samples()
{
  if (!started) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: can't unload samples - not initialized");
    return;
  }
  if (!samples_loaded) {
    system_log_level(LOG_LEVEL_WARNING, "SOUND_CONTROL: can't unload samples - samples not loaded");
    return;
  }
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: unloading samples");
  for (int i = 0; i < FIXED_SAMPLE_COUNT; ++i) {
    if (!fixed[i])
      continue;
    layer->sample_free(fixed[i]);
    system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sample '%s' unloaded", fixed_files[i]);
    fixed[i] = nullptr;
  }
  samples_loaded = 0;
}

// Music, fixed samples and dynamic samples are all freed before layer->close, and that order must
// be kept.
void SOUND_CONTROL::shutdown()
{
  if (!started)
    return;
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: shutting down...");
  stop_music();
  if (samples_loaded)
    unload_samples();
  remove_dynamic_samples();
  layer->close();
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sound layer closed");
  started = 0;
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: shutdown complete");
}

// A base name that is already loaded returns its existing record, so repeated requests share one
// sample. Returns null for a null name, a name that isn't bare, a load failure or an allocation
// failure.
DYN_SAMPLE* SOUND_CONTROL::request_dynamic_sample(const char* file_name)
{
  if (!file_name)
    return nullptr;
  const char* name = base_name(file_name);
  for (LIST_NODE<DYN_SAMPLE>* n = dynamic.first(); n; n = n->next)
    if (std::strcmp(n->get_data()->name, name) == 0)
      return n->get_data();

  // A base name the record can't hold whole would never match again, and
  // every request would load the file anew.
  char path[PATH_SIZE];
  // name holds 80 bytes, so base names of up to 79 characters fit with the terminator and longer
  // ones are refused.
  bool fits = std::strlen(name) < sizeof(DYN_SAMPLE::name);
  SOUND_SAMPLE* sample =
      fits && is_bare_name(name) && data_path(path, sizeof path, "sfx", name) ? layer->sample_load(path) : nullptr;
  if (!sample) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: unable to open '%s'", name);
    return nullptr;
  }
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sample '%s' loaded", name);
  DYN_SAMPLE* dyn = new (std::nothrow) DYN_SAMPLE;
  // If the record can't be made or appended, both the record and the freshly loaded sample are
  // released.
  if (!dyn || !dynamic.append(dyn)) {
    delete dyn;
    layer->sample_free(sample);
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL:request_dynamic_sample: unable to alloc memory");
    return nullptr;
  }
  dyn->sample = sample;
  std::snprintf(dyn->name, sizeof dyn->name, "%s", name);
  // -1 means no merged play is waiting, which is what update checks for.
  dyn->pending_volume = -1;
  return dyn;
}

// Each record is deleted before clear empties the list, so pointers returned by
// request_dynamic_sample are invalid afterwards.
void SOUND_CONTROL::remove_dynamic_samples()
{
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: removing dynamic samples");
  for (LIST_NODE<DYN_SAMPLE>* n = dynamic.first(); n; n = n->next) {
    DYN_SAMPLE* dyn = n->get_data();
    layer->sample_free(dyn->sample);
    system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: sample '%s' unloaded", dyn->name);
    delete dyn;
  }
  dynamic.clear();
}

void SOUND_CONTROL::play_sample(int32_t index, int32_t volume, bool merged)
{
  if (index < 0 || index >= FIXED_SAMPLE_COUNT) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: invalid sample index %d", index);
    return;
  }
  if (!fixed[index]) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: couldn't play sample '%s' - not loaded", fixed_files[index]);
    return;
  }
  if (merged) {
    // Starting from -1, requests at 100 and then 180 leave 180, and a later request at 50 keeps
    // 180. A negative first volume stays negative, so update never plays it.
    pending[index] = pending[index] < 0 ? volume : std::max(pending[index], volume);
    return;
  }
  // A return of -1 from play_sound is only logged.
  if (layer->play_sound(fixed[index]) == -1)
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: sound layer was unable to play sample '%s'", fixed_files[index]);
}

// Plays at once; the volume argument is unused on this path.
void SOUND_CONTROL::play(int32_t index) { play_sample(index, sfx_volume, false); }

void SOUND_CONTROL::play_dynamic(DYN_SAMPLE* dyn, int32_t volume, bool merged)
{
  if (!dyn)
    return;
  if (!dyn->sample) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: couldn't play sample '%s' - not loaded", dyn->name);
    return;
  }
  if (merged) {
    dyn->pending_volume = dyn->pending_volume < 0 ? volume : std::max(dyn->pending_volume, volume);
    return;
  }
  // Unlike a fixed sample, the volume is set on the sample itself before each direct play.
  layer->sample_set_volume(dyn->sample, volume);
  if (layer->play_sound(dyn->sample) == -1)
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: sound layer was unable to play sample '%s'", dyn->name);
}

// Fixed plays go out first, then dynamic ones. Both are called with merged false so they play
// instead of queuing again, and each reset to -1 lets the next tick collect anew.
void SOUND_CONTROL::update()
{
  for (int i = 0; i < FIXED_SAMPLE_COUNT; ++i) {
    if (pending[i] >= 0) {
      play_sample(i, pending[i], false);
      pending[i] = -1;
    }
  }
  for (LIST_NODE<DYN_SAMPLE>* n = dynamic.first(); n; n = n->next) {
    DYN_SAMPLE* dyn = n->get_data();
    if (dyn->pending_volume >= 0) {
      play_dynamic(dyn, dyn->pending_volume, false);
      dyn->pending_volume = -1;
    }
  }
}

// Accepts only a bare name of an existing regular file in the music folder. The current music
// stops only after that check, so a bad name leaves it playing; if play fails, the new module is
// freed and module stays null.
bool SOUND_CONTROL::play_music(const char* name)
{
  if (!name)
    return false;
  char path[PATH_SIZE];
  if (!is_bare_name(name) || !data_path(path, sizeof path, "music", name) || !is_regular_file(path)) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: '%s' does not exist", name);
    return false;
  }
  stop_music();
  module = layer->music_load(path);
  if (!module) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: unable to open '%s'", name);
    return false;
  }
  if (!layer->music_play(module)) {
    system_log_level(LOG_LEVEL_ERROR, "SOUND_CONTROL: unable to play '%s'", name);
    layer->music_free(module);
    module = nullptr;
    return false;
  }
  // Applies the stored volume to the new module.
  set_music_volume(music_volume);
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: now playing '%s'", name);
  return true;
}

// Does nothing when no module is loaded, so play_music and shutdown can call it unconditionally.
void SOUND_CONTROL::stop_music()
{
  if (!module)
    return;
  layer->music_stop(module);
  system_log_level(LOG_LEVEL_INFO, "SOUND_CONTROL: music stopped");
  layer->music_free(module);
  module = nullptr;
}

// Clamped to 0..255 before narrowing: 300 becomes 255 and -10 becomes 0.
void SOUND_CONTROL::set_sfx_volume(int32_t volume)
{
  sfx_volume = int16_t(std::clamp(volume, 0, 255));
  layer->set_sfx_volume(sfx_volume);
}

// The value is stored even with no module loaded, and play_music applies it again when music
// starts.
void SOUND_CONTROL::set_music_volume(int32_t volume)
{
  music_volume = int16_t(std::clamp(volume, 0, 255));
  layer->music_set_volume(module, music_volume);
}
