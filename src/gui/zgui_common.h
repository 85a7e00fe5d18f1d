#pragma once
#include <cstdint>

// What the widget classes share: their text font's measures and the toolkit's
// sounds. Text is measured in zgui_normal_font; before a graphics set is
// loaded there is no font, and every width and height is 0.

int32_t zgui_font_height();
int32_t zgui_text_width(const char* text);
// Draws in the current colour; nothing without a font.
void zgui_text(const char* text, int32_t x, int32_t y);
void zgui_text_centre(const char* text, int32_t x, int32_t y);

// One of the zgui_sound_* samples; -1, or no sound control, plays nothing.
void zgui_play_sound(int32_t sample);
