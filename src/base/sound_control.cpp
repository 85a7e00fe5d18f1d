#include "base/sound_control.h"

#include "platform/sound_layer.h"

SOUND_CONTROL::SOUND_CONTROL() : SOUND_CONTROL(nullptr, nullptr) {}

SOUND_CONTROL::SOUND_CONTROL(SOUND_LAYER& l) : SOUND_CONTROL(&l, nullptr) {}

SOUND_CONTROL::SOUND_CONTROL(SOUND_LAYER* l, std::unique_ptr<SOUND_LAYER> owned)
    : owned_layer(std::move(owned)), layer(l), started(0), samples_loaded(0), music_volume(255),
      sfx_volume(255), music_fade(-1), module(nullptr), fixed{}, pending{-1, -1, -1, -1}
{
  sample_dir[0] = 0;
  music_dir[0] = 0;
}

SOUND_CONTROL::~SOUND_CONTROL() { shutdown(); }

void SOUND_CONTROL::init(bool) {}
void SOUND_CONTROL::load_samples() {}
void SOUND_CONTROL::unload_samples() {}
void SOUND_CONTROL::shutdown() {}
DYN_SAMPLE* SOUND_CONTROL::request_dynamic_sample(const char*) { return nullptr; }
void SOUND_CONTROL::remove_dynamic_samples() {}
void SOUND_CONTROL::play_sample(int32_t, int32_t, bool) {}
void SOUND_CONTROL::play(int32_t) {}
void SOUND_CONTROL::play_dynamic(DYN_SAMPLE*, int32_t, bool) {}
void SOUND_CONTROL::update() {}
bool SOUND_CONTROL::play_music(const char*) { return false; }
void SOUND_CONTROL::stop_music() {}
void SOUND_CONTROL::set_sfx_volume(int32_t) {}
void SOUND_CONTROL::set_music_volume(int32_t) {}
