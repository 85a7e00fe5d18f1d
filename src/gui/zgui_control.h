#pragma once
#include <cstdint>

#include "base/drawer.h"

class EVENT_LIST;
struct EVENT;
class TFONT;
class ZEPHGUI;
class ZEPHGUI_TOPMENU;
struct ZEPHGUI_MENU_ITEM;

// The GUI toolkit's one control object (global zgui_control): it owns the top
// dialog (a plain object covering the screen) and keeps the modal stack, the
// focus, hover and drag state. Each tick it turns the input control's events
// into GUI events for the active root (the modal top, else the top dialog),
// updates the modal top and the top dialog and counts the tooltip delay; each
// frame, as a drawer, it draws the top dialog, the modal objects and the
// tooltip. It also loads the graphics set every widget draws with
// (zgui_gfx.h).
//
// Life cycle: constructed, init, then activate and deactivate as the menu or
// the editor comes and goes, shutdown (run by the destructor). While inactive
// it neither reads input nor draws, and input typed meanwhile is never seen.
// The pointer, its buttons and the shift flags come from the input control's
// source, never from the library's globals.
class ZEPHGUI_CONTROL : public DRAWER {
 public:
  static constexpr int32_t TOOLTIP_DELAY = 25;

  ZEPHGUI_CONTROL();
  ~ZEPHGUI_CONTROL() override;
  ZEPHGUI_CONTROL(const ZEPHGUI_CONTROL&) = delete;
  ZEPHGUI_CONTROL& operator=(const ZEPHGUI_CONTROL&) = delete;

  // A second call only warns.
  void init(int32_t width, int32_t height);
  // Deletes the top dialog with its tree and the graphics set.
  void shutdown();
  bool is_initialised() const { return initialised != 0; }

  // Loads "<data_dir>/gfx/<file>" as the graphics set, replacing the one
  // loaded; a file that can't be read or a required image that is missing
  // (or no bitmap) is fatal. Missing fonts fall back to default_font.
  void load_gfx(const char* file);
  // Deletes every texture and font of the set and the datafile; harmless with
  // nothing loaded; default_font is left alone.
  void unload_gfx();

  // Fatal before init. Shows the pointer, hooks the mouse, starts taking input
  // events (none from before) and registers the drawer.
  void activate();
  // Also ends a drag and closes the popup menus still open.
  void deactivate();
  bool is_active() const { return active != 0; }

  // One logic tick; nothing while inactive.
  void update();
  // The drawer's operation: top dialog, modal objects bottom first, tooltip.
  void draw() override;

  // The top dialog takes (0, 0, w, h); its children stay where they are.
  void set_screen_size(int32_t width, int32_t height);
  ZEPHGUI* get_top_dialog() const { return top_dialog; }
  void add_object(ZEPHGUI* object);
  // Not deleted; forgotten as hover and focus object.
  void remove_object(ZEPHGUI* object);

  void set_focus(ZEPHGUI* object);
  ZEPHGUI* get_focus() const { return focus; }
  void set_hover(ZEPHGUI* object);
  // Forgets the object as hover object if it is; the tooltip delay starts
  // again in any case.
  void clear_hover(ZEPHGUI* object);
  ZEPHGUI* get_hover() const { return hover; }
  ZEPHGUI* get_dragged() const { return dragged; }
  // The object is going: it is no longer focus, hover or dragged object.
  void forget(ZEPHGUI* object);

  // The object becomes the modal top (not owned); every hovered widget below
  // it is left.
  void push_modal(ZEPHGUI* object);
  // Takes the top off the stack (not deleted).
  void pop_modal();
  ZEPHGUI* get_modal_top() const { return modal_top; }

  // Replaces the menu bar, a child of the top dialog, with one of the table
  // (not owned); null leaves none.
  void set_top_menu(ZEPHGUI_MENU_ITEM* items);
  ZEPHGUI_TOPMENU* get_top_menu() const { return top_menu; }
  // Opens a popup menu of the table at (x, y), moved left or up by its size
  // where it would pass the screen's right or bottom edge, inside a plain
  // container pushed as the modal top; the container is deleted once the menu
  // flags it. owner: where a press outside the menu goes on to, or null.
  void popup_menu(int32_t x, int32_t y, ZEPHGUI_MENU_ITEM* items, ZEPHGUI* owner);

  // The pointer image and hot spot of a cursor state (ZEPHGUI_CURSOR, 0..4);
  // any other value changes nothing. Returns the state.
  int32_t set_mouse_cursor(int32_t state);

  int32_t get_tooltip_delay() const { return tooltip_delay; }
  TFONT* get_tooltip_font() const { return tooltip_font; }
  int32_t get_screen_width() const { return width; }
  int32_t get_screen_height() const { return height; }

 private:
  void handle_system_events();
  void handle_input();
  void post_key(ZEPHGUI* root, int32_t type, const EVENT& input);
  void drag(int32_t x, int32_t y);
  void drop();
  void draw_tooltip();

  uint8_t initialised;
  uint8_t active;
  int32_t width, height;
  EVENT_LIST* system_events;
  EVENT_LIST* input_events;
  ZEPHGUI* top_dialog;
  ZEPHGUI_TOPMENU* top_menu;
  ZEPHGUI* modal_top;
  ZEPHGUI* focus;
  ZEPHGUI* hover;
  ZEPHGUI* dragged;
  uint8_t left_held;
  int32_t last_drag_x, last_drag_y;
  int32_t tooltip_delay;
  TFONT* tooltip_font;
};

// Null before the game's start-up, after its shutdown and while the control is
// being deleted.
extern ZEPHGUI_CONTROL* zgui_control;
