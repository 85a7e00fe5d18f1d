#include "base/input_control.h"

INPUT_CONTROL::~INPUT_CONTROL() { shutdown(); }

void INPUT_CONTROL::init() {}

void INPUT_CONTROL::shutdown() {}

void INPUT_CONTROL::update() {}

bool INPUT_CONTROL::write_bindings(const char*) { return true; }
