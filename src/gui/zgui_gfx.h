#pragma once
#include <cstdint>

struct DATAFILE;
class TEXTURE;
class TFONT;

// The graphics set every widget draws with, filled by
// ZEPHGUI_CONTROL::load_gfx from the GUI datafile and emptied by unload_gfx.
// Every texture is named after its datafile object.

// The pieces of a nine-piece set, in the order they are loaded.
enum ZEPHGUI_PIECE : int32_t {
  ZEPHGUI_PIECE_FILL,
  ZEPHGUI_PIECE_LEFTUP,
  ZEPHGUI_PIECE_LEFTDOWN,
  ZEPHGUI_PIECE_RIGHTUP,
  ZEPHGUI_PIECE_RIGHTDOWN,
  ZEPHGUI_PIECE_LEFT,
  ZEPHGUI_PIECE_RIGHT,
  ZEPHGUI_PIECE_UP,
  ZEPHGUI_PIECE_DOWN,
  ZEPHGUI_PIECE_COUNT
};

struct ZEPHGUI_PIECES {
  TEXTURE* piece[ZEPHGUI_PIECE_COUNT];
  // The fill is tiled at its own size instead of stretched.
  uint8_t tiled;
};

// The five piece sets, named by the prefix of their objects. The three button
// sets follow the button states (normal, highlighted, pressed).
enum ZEPHGUI_SET : int32_t {
  ZEPHGUI_SET_BOX,   // panels
  ZEPHGUI_SET_BOXH,  // highlighted panels
  ZEPHGUI_SET_BUT,
  ZEPHGUI_SET_BUTH,
  ZEPHGUI_SET_BUTP,
  ZEPHGUI_SET_COUNT
};

// Mouse cursor states.
enum ZEPHGUI_CURSOR : int32_t {
  ZEPHGUI_CURSOR_NORMAL = 0,
  ZEPHGUI_CURSOR_BUSY = 1,
  ZEPHGUI_CURSOR_ROTATE = 2,
  ZEPHGUI_CURSOR_MOVE = 3,
  ZEPHGUI_CURSOR_SCALE = 4,
  ZEPHGUI_CURSOR_COUNT
};

extern DATAFILE* zgui_gfx;
extern ZEPHGUI_PIECES zgui_piece_sets[ZEPHGUI_SET_COUNT];
// Off, off highlighted, on, on highlighted.
extern TEXTURE* zgui_checkbox_images[4];
// Normal, highlighted, pressed.
extern TEXTURE* zgui_scrollbutton_images[3];
// One per cursor state, indexed by ZEPHGUI_CURSOR.
extern TEXTURE* zgui_mouse_images[ZEPHGUI_CURSOR_COUNT];
// The text font of every widget; the list font's height spaces list rows.
// default_font when the datafile has none.
extern TFONT* zgui_normal_font;
extern TFONT* zgui_list_font;

// The datafile object of a cursor state's image; null outside 0..4.
const char* zgui_cursor_image_name(int32_t state);
// The pixel of a w by h cursor image that lies on the pointer: the tip for
// the arrows, the centre (halves rounded down) for the others. False, and
// nothing set, outside 0..4.
bool zgui_cursor_hotspot(int32_t state, int32_t w, int32_t h, int32_t& x, int32_t& y);
