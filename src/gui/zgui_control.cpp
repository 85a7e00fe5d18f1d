#include "gui/zgui_control.h"

ZEPHGUI_CONTROL* zgui_control = nullptr;

ZEPHGUI_CONTROL::ZEPHGUI_CONTROL() {}

ZEPHGUI_CONTROL::~ZEPHGUI_CONTROL() {}

void ZEPHGUI_CONTROL::init(int32_t, int32_t) {}
