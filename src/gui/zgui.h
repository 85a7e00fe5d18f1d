#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "base/list.h"

struct EVENT;
class EVENT_LIST;

// Widget types, as get_type reports them.
enum ZEPHGUI_TYPE : int32_t {
  ZEPHGUI_TYPE_OBJECT = -1,  // a plain object: the top dialog, a popup menu's container
  ZEPHGUI_TYPE_FRAME = 0,
  ZEPHGUI_TYPE_BUTTON = 1,
  ZEPHGUI_TYPE_CHECKBOX = 2,
  ZEPHGUI_TYPE_INPUT = 3,
  ZEPHGUI_TYPE_SLIDER = 4,
  ZEPHGUI_TYPE_SLIDERKNOB = 5,
  ZEPHGUI_TYPE_TEXT = 6,
  ZEPHGUI_TYPE_SCROLLBAR = 7,
  ZEPHGUI_TYPE_SCROLLBUTTON = 8,
  ZEPHGUI_TYPE_LISTBOX = 9,
  ZEPHGUI_TYPE_TOPMENU = 10,
  ZEPHGUI_TYPE_MENU = 11,
};

enum ZEPHGUI_FLAGS : uint32_t {
  // The object and its subtree take no part in hit-testing and get no
  // broadcast button events (a disabled root still does); keys and the wheel
  // still arrive.
  ZEPHGUI_FLAG_DISABLED = 1,
  // The object's own drawing does nothing; hit-testing is not affected, so
  // owners set DISABLED with it.
  ZEPHGUI_FLAG_HIDDEN = 2,
  // A left drag that starts while the object is hovered and pressed sends it
  // drag and drop events.
  ZEPHGUI_FLAG_DRAGGABLE = 4,
  ZEPHGUI_FLAG_HOVER = 8,
  // Takes part in hit-testing; set by the constructor.
  ZEPHGUI_FLAG_MOUSE = 16,
  // Clicked (or its shortcut typed), the widget sends its id to its parent.
  ZEPHGUI_FLAG_REPORT = 32,
  // Set on a user action; the owner polls and clears it.
  ZEPHGUI_FLAG_CHANGED = 64,
  // The parent's next update (for the modal top: the control's) deletes it.
  ZEPHGUI_FLAG_DELETE = 128,
};

// GUI events: an EVENT of one of these types. Data words beyond those named
// are 0.
enum ZEPHGUI_EVENT_TYPE : int32_t {
  ZEPHGUI_EV_ENTER = 0,            // x, y
  ZEPHGUI_EV_LEAVE = 1,            // x, y; copies go to the object's children
  ZEPHGUI_EV_LBUTTON_DOWN = 2,     // x, y (broadcast)
  ZEPHGUI_EV_LBUTTON_UP = 3,
  ZEPHGUI_EV_LBUTTON_DBLCLK = 4,
  ZEPHGUI_EV_MBUTTON_DOWN = 5,
  ZEPHGUI_EV_MBUTTON_UP = 6,
  ZEPHGUI_EV_MBUTTON_DBLCLK = 7,
  ZEPHGUI_EV_RBUTTON_DOWN = 8,
  ZEPHGUI_EV_RBUTTON_UP = 9,
  ZEPHGUI_EV_RBUTTON_DBLCLK = 10,
  ZEPHGUI_EV_MOUSE_MOVE = 11,      // x, y, when the point lies inside the object
  ZEPHGUI_EV_WHEEL = 12,           // delta, along the chain of hover children
  ZEPHGUI_EV_KEY_CHAR = 13,        // character, shift flags, scancode
  ZEPHGUI_EV_KEY_UP = 14,          // character of the scancode, shift flags, scancode
  ZEPHGUI_EV_DRAG = 16,            // dx, dy since the previous step, x, y
  ZEPHGUI_EV_DROP = 17,
  ZEPHGUI_EV_RESULT = 18,          // the reporting widget's id
};

enum ZEPHGUI_STATE : int32_t {
  ZEPHGUI_STATE_NORMAL = 0,
  ZEPHGUI_STATE_HIGHLIGHT = 1,  // hovered
  ZEPHGUI_STATE_PRESSED = 2,
};

// The toolkit's colours, components 0..255 (divided by 255 for drawing).
struct ZEPHGUI_COLOR {
  int32_t r, g, b;
};
constexpr ZEPHGUI_COLOR zgui_color_normal{140, 100, 10};
constexpr ZEPHGUI_COLOR zgui_color_highlight{210, 150, 24};
constexpr ZEPHGUI_COLOR zgui_color_disabled{100, 100, 100};
// Sets the graphics control's colour; nothing without one.
void zgui_set_color(const ZEPHGUI_COLOR& c, float alpha);

// Fixed samples the widgets play (-1 plays nothing).
constexpr int32_t zgui_sound_enter = 0;
constexpr int32_t zgui_sound_leave = -1;
constexpr int32_t zgui_sound_click = 1;
constexpr int32_t zgui_sound_typing = 2;

// The owner's function, called with each event the object handles.
using ZEPHGUI_CALLBACK = void (*)(EVENT* event);

// The base of every GUI object: a rectangle in absolute screen pixels (edges
// included: it covers w + 1 by h + 1 pixels), its children, its own queue of
// GUI events, an owner callback and a flag word. Each tick an object handles
// its queue, then updates its children; each frame it draws itself, then its
// children (later children on top).
//
// An object owns its children. It is deleted by its owner, by its parent (the
// DELETE flag, or the parent's own deletion) or by the control (a modal top
// with DELETE); whoever deletes a modal object pops it first. The destructor
// makes the control forget the object as focus, hover and dragged object.
//
// A callback may run a nested loop that updates the same tree and deletes
// objects in it: the walks over children work on a copy of the list and skip
// any child that is gone.
class ZEPHGUI {
 public:
  static constexpr int32_t TOOLTIP_SIZE = 255;

  ZEPHGUI();
  virtual ~ZEPHGUI();
  ZEPHGUI(const ZEPHGUI&) = delete;
  ZEPHGUI& operator=(const ZEPHGUI&) = delete;

  // handle_events, then update_children.
  virtual void update();
  // draw_children.
  virtual void draw();
  // At most 254 characters are kept; null empties it.
  virtual void set_tooltip(const char* text);
  virtual void move(int32_t dx, int32_t dy, bool with_children);
  // The base handling: enter and leave set and clear HOVER and the state and
  // tell the control; key events go on to every child whatever its flags;
  // a result event stores its value. The callback sees every event.
  virtual void handle_events();

  // A copy (type and the five data words) is queued.
  void post_event(const EVENT& event);
  void set_callback(ZEPHGUI_CALLBACK callback) { this->callback = callback; }

  void add_child(ZEPHGUI* child);
  // Not deleted; forgotten as hover child.
  void remove_child(ZEPHGUI* child);
  bool has_child(const ZEPHGUI* child) const;
  LIST<ZEPHGUI>* get_children() const { return children; }

  // Hover hit-testing below this object; returns whether its subtree holds
  // the point. Among overlapping siblings the first in the list takes the
  // pointer (though a later one draws on top). (-1, -1) leaves everything.
  bool mouse_move(int32_t x, int32_t y);
  // The wheel event down the chain of hover children (not to this object).
  void wheel(int32_t delta);
  // To this object, then to every child that is not DISABLED, recursively.
  void broadcast(int32_t type, int32_t x, int32_t y);
  void forward_to_children(const EVENT& event);
  void draw_children();
  // Updates every child, then deletes those that carry DELETE.
  void update_children();
  void center_on_screen();

  int32_t get_type() const { return type; }
  ZEPHGUI* get_parent() const { return parent; }
  void set_parent(ZEPHGUI* p) { parent = p; }
  ZEPHGUI* get_modal_below() const { return modal_below; }
  void set_modal_below(ZEPHGUI* below) { modal_below = below; }
  ZEPHGUI* get_hover_child() const { return hover_child; }
  int32_t get_x() const { return x; }
  int32_t get_y() const { return y; }
  int32_t get_w() const { return w; }
  int32_t get_h() const { return h; }
  void set_x(int32_t v) { x = v; }
  void set_y(int32_t v) { y = v; }
  void set_w(int32_t v) { w = v; }
  void set_h(int32_t v) { h = v; }
  int32_t get_right() const { return x + w; }
  int32_t get_bottom() const { return y + h; }
  // Edges included.
  bool contains(int32_t px, int32_t py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
  float get_alpha() const { return alpha; }
  void set_alpha(float a) { alpha = a; }
  int32_t get_id() const { return id; }
  void set_id(int32_t v) { id = v; }
  // No two objects of a run share it, so an object is told apart from one
  // made later at the same address (a dialog and the next one built alike).
  uint32_t get_serial() const { return serial; }
  int32_t get_result() const { return result; }
  void reset_result() { result = -1; }
  uint32_t get_flags() const { return flags; }
  void set_flags(uint32_t f) { flags |= f; }
  void clear_flags(uint32_t f) { flags &= ~f; }
  bool test_flags(uint32_t f) const { return (flags & f) != 0; }
  bool is_disabled() const { return test_flags(ZEPHGUI_FLAG_DISABLED); }
  bool is_visible() const { return !test_flags(ZEPHGUI_FLAG_HIDDEN); }
  bool is_hovered() const { return test_flags(ZEPHGUI_FLAG_HOVER); }
  bool is_changed() const { return test_flags(ZEPHGUI_FLAG_CHANGED); }
  void clear_changed() { clear_flags(ZEPHGUI_FLAG_CHANGED); }
  int32_t get_state() const { return state; }
  bool has_focus() const { return focus != 0; }
  void set_focus_flag() { focus = 1; }
  void clear_focus_flag() { focus = 0; }
  bool is_pressed() const { return pressed != 0; }
  bool is_dragging() const { return dragging != 0; }
  const char* get_tooltip() const { return tooltip; }
  EVENT_LIST* get_events() const { return events; }

 protected:
  // The children as they are now, for walks during which callbacks may change
  // the list.
  std::vector<ZEPHGUI*> children_snapshot() const;
  // Drains the queue as every handler must, since a callback may run a nested
  // loop that updates this object again: each event is marked handled before
  // anything runs, and the next one is asked for only afterwards. `handle`
  // acts on the event and says whether the callback sees it.
  void drain_events(const std::function<bool(EVENT&)>& handle);
  // The base's enter and leave: HOVER, state 1 or 0, the control's hover
  // object.
  void hover_enter();
  void hover_leave();
  // The same without the state, for widgets whose look follows HOVER alone.
  void mark_hover();
  void unmark_hover();

  int32_t type;
  ZEPHGUI* parent;
  ZEPHGUI* modal_below;
  LIST<ZEPHGUI>* children;
  ZEPHGUI* hover_child;
  EVENT_LIST* events;
  ZEPHGUI_CALLBACK callback;
  int32_t x, y, w, h;
  float alpha;
  int32_t id;
  uint32_t serial;
  int32_t result;
  uint32_t flags;
  int32_t state;
  uint8_t focus;
  uint8_t dragging;
  uint8_t pressed;
  char tooltip[TOOLTIP_SIZE];
};
