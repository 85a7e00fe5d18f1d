/*
 * Guards every text and sound call the widgets make, measuring and drawing with zgui_normal_font
 * and playing through sound_control, so that a widget may call them before either exists.
 */
#include "gui/zgui_common.h"

#include "base/sound_control.h"
#include "base/system.h"
#include "base/tfont.h"
#include "gui/zgui_gfx.h"

int32_t zgui_font_height() { return zgui_normal_font ? zgui_normal_font->get_height() : 0; }

int32_t zgui_text_width(const char* text)
{
  return zgui_normal_font && text ? zgui_normal_font->get_length(text) : 0;
}

void zgui_text(const char* text, int32_t x, int32_t y)
{
  if (zgui_normal_font && text)
    zgui_normal_font->textout(text, x, y);
}

void zgui_text_centre(const char* text, int32_t x, int32_t y)
{
  if (zgui_normal_font && text)
    zgui_normal_font->textout_centre(text, x, y);
}

void zgui_play_sound(int32_t sample)
{
  if (sample != -1 && sound_control)
    sound_control->play(sample);
}
