#pragma once
#include <cstdint>

struct DATAFILE;
class TEXTURE;

// The HUD's textures, made from the HUD datafile ("gfx/hud_data.vrn") for one
// session. The textures draw from the datafile's bitmaps (a mode change
// uploads them again from there), so the datafile stays loaded while they
// live and goes after them. A texture that is null (never loaded, as in the
// editor, or not made) is skipped by whatever draws it.
class HUD_DATA {
 public:
  static constexpr int32_t BOTTOM_COUNT = 4;

  // Unloads first, then loads the datafile at path and makes every texture.
  // A missing file or object is fatal.
  static void load(const char* path);
  // Deletes the textures, then the datafile; loading again makes them anew.
  static void unload();
  static bool is_loaded() { return datafile != nullptr; }

  static TEXTURE* ship_box;
  static TEXTURE* pointer;
  // "1_BOT" .. "4_BOT", left to right.
  static TEXTURE* bottom[BOTTOM_COUNT];
  static TEXTURE* minimap;
  static TEXTURE* no_net;

 private:
  static DATAFILE* datafile;
};
