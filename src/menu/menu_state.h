#pragma once
#include <cstdint>
#include <string>

#include "base/list.h"
#include "base/tick_step.h"

class ANIMATION;
struct DATAFILE;
class GLUquadric;
class TEXTURE;
class TEXTURE_SLICED;
class TFONT;
class ZEPHGUI;

// One widget of the form on screen while it traces and fades in.
struct FADE_WIDGET {
  int32_t traced;     // outline length traced so far, pixels
  int32_t perimeter;  // 2 * (w + h)
  ZEPHGUI* widget;    // not owned
};

// What an alert over the form tells: a heading over the reason. Nothing to
// tell while the reason is empty.
struct MENU_NOTICE {
  std::string heading, reason;
};

// A line colour, components 0..255.
struct MENU_COLOR {
  int32_t r, g, b;
};

// The menu's module data, valid from the start to the end of MENU_Init.
struct MENU_STATE {
  DATAFILE* datafile = nullptr;  // "gfx/menugfx.vrn", owned
  // Every menu button's look in all three states; owned.
  ANIMATION* menubut = nullptr;
  TEXTURE* sphere_in = nullptr;  // made through the graphics control
  TEXTURE* sphere_out = nullptr;
  TEXTURE* gback = nullptr;
  TEXTURE_SLICED* title = nullptr;  // owned
  TEXTURE_SLICED* space = nullptr;
  // Made so that it follows mode changes like the other fonts; never drawn.
  TFONT* cpbigfont = nullptr;
  float opacity_in = 1.0f;
  float opacity_out = 1.0f;
  MENU_COLOR line_start{255, 255, 255};
  MENU_COLOR line_end{0, 255, 0};
  GLUquadric* quadric = nullptr;  // with texture coordinates
  LIST<FADE_WIDGET>* fade_list = nullptr;
  FADE_WIDGET* current = nullptr;  // the record being traced, if any
  float phase = 0;                 // degrees, never wrapped
  uint8_t form_shown = 0;
  TICK_STEP ticks;  // the form loop's, counted from the form's first pass
  // Told in an alert over the form on screen, or the next one shown: why the
  // last session couldn't start, or what a form refused. Emptied once told.
  MENU_NOTICE notice;
};

extern MENU_STATE menu_state;

// Loads "<data_dir>/gfx/menugfx.vrn" and makes the menu's textures, slices,
// font and quadric, and an empty fade list; a missing file or required
// object is fatal. Optional objects and properties leave their defaults.
void menu_load_gfx();
// Deletes everything menu_load_gfx made and returns the state to its
// defaults; harmless when nothing is loaded.
void menu_release_gfx();
