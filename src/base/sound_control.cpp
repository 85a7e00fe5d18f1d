#include "base/sound_control.h"

SOUND_CONTROL::~SOUND_CONTROL() { shutdown(); }

void SOUND_CONTROL::init(bool) {}

void SOUND_CONTROL::load_samples() {}

void SOUND_CONTROL::shutdown() {}

void SOUND_CONTROL::update() {}
