/*
 * Defines the settings with their defaults: the editor scrolls 32 pixels per step, and every debug
 * switch starts off.
 */
#include "base/switches.h"

int16_t e_scrollspeed = 32;
uint8_t g_debug = 0;
uint8_t g_showcoll = 0;
uint8_t n_debug = 0;
uint8_t n_traffic = 0;
uint8_t o_debug = 0;
