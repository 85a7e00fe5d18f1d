#pragma once
#include <cstdint>

#include "game/hud_message.h"
#include "game/hud_minimap.h"

class BRISKEL;
class GAME_OBJECT;
class OBJ_HANDLER;

// The in-game camera and the order a game frame is drawn in: a screen
// rectangle, the world point shown at its top-left corner, and the object it
// follows. It owns the message area and the minimap, and draws the bottom
// bar. Only map 0 of the level is shown. One per session.
class VIEWPORT {
 public:
  VIEWPORT();
  ~VIEWPORT() = default;
  VIEWPORT(const VIEWPORT&) = delete;
  VIEWPORT& operator=(const VIEWPORT&) = delete;

  // The session gives the whole screen.
  void set_rect(int32_t x, int32_t y, int32_t w, int32_t h);
  // What the view shows; the minimap shows the same.
  void set_world(BRISKEL* tile_engine, OBJ_HANDLER* handler);
  // The object to follow, or null.
  void set_follow(GAME_OBJECT* object);
  // Scrolls so that the world point is the rectangle's centre (the
  // spectator's camera).
  void center_on(int32_t x, int32_t y);
  int32_t world_to_screen_x(int32_t x) const { return x - scroll_x + rect_x; }
  int32_t world_to_screen_y(int32_t y) const { return y - scroll_y + rect_y; }

  // One tick: follows the object's top-left corner (not its centre) and lets
  // it go once its removal is asked for, so the camera stays where it was;
  // then the message area and the minimap.
  void update();
  // Background, tile layer 0, the objects, tile layer 1 over them, the
  // message area, the minimap and the bottom bar.
  void draw();
  // Into the message area and onto the console, as plain text.
  void add_message(const char* text);

  GAME_OBJECT* get_follow() const { return follow; }
  int32_t get_scroll_x() const { return scroll_x; }
  int32_t get_scroll_y() const { return scroll_y; }
  BRISKEL* get_tile_engine() const { return tiles; }
  OBJ_HANDLER* get_obj_handler() const { return objects; }
  HUD_MESSAGE& get_message() { return message; }
  HUD_MINIMAP& get_minimap() { return minimap; }

 private:
  void draw_bottom_bar();
  // The ammunition of the followed ship's current weapon, when it is the
  // local player's; -1 when there is none to show.
  int32_t shown_ammo() const;

  int32_t rect_x = 0, rect_y = 0, rect_w = 0, rect_h = 0;
  int32_t scroll_x = 0, scroll_y = 0;
  GAME_OBJECT* follow = nullptr;
  BRISKEL* tiles = nullptr;
  OBJ_HANDLER* objects = nullptr;
  HUD_MESSAGE message;
  HUD_MINIMAP minimap;
};
