/*
 * Runs the toolkit's single controller, which owns the top dialog and both event lists, turns
 * input events into GUI events and keeps the modal stack and the focus, hover and drag pointers.
 * Each update drains system events first, where a video mode change resizes the top dialog. It
 * then routes every input event of the tick to one root, updates the modal top and the top dialog,
 * and counts the tooltip delay down. The modal stack is a chain through each object's modal_below
 * link, pushed and popped here and walked bottom first when drawing. init must run before
 * activate.
 */
#include "gui/zgui_control.h"

#include <new>
#include <vector>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/input_source.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "gui/zgui.h"
#include "gui/zgui_draw.h"
#include "gui/zgui_gfx.h"
#include "gui/zgui_menu.h"

ZEPHGUI_CONTROL* zgui_control = nullptr;

namespace {

// The GUI event each mouse-button input event is broadcast as, by its number.
constexpr int32_t button_events[] = {
    ZEPHGUI_EV_LBUTTON_UP,     // EV_LBUTTON_UP
    ZEPHGUI_EV_LBUTTON_DOWN,   // EV_LBUTTON_DOWN
    ZEPHGUI_EV_LBUTTON_DBLCLK, // EV_LBUTTON_DBLCLK
    ZEPHGUI_EV_RBUTTON_UP,     // EV_RBUTTON_UP
    ZEPHGUI_EV_RBUTTON_DOWN,   // EV_RBUTTON_DOWN
    ZEPHGUI_EV_RBUTTON_DBLCLK, // EV_RBUTTON_DBLCLK
    ZEPHGUI_EV_MBUTTON_UP,     // EV_MBUTTON_UP
    ZEPHGUI_EV_MBUTTON_DOWN,   // EV_MBUTTON_DOWN
    ZEPHGUI_EV_MBUTTON_DBLCLK, // EV_MBUTTON_DBLCLK
};
static_assert(EV_MBUTTON_DBLCLK == 8, "one GUI event per button event");

// A popup menu's container, as popup_menu makes it.
bool is_popup(const ZEPHGUI* object)
{
  // A container whose first child is a menu counts as a popup; an object with no children never
  // does.
  const LIST_NODE<ZEPHGUI>* first = object->get_children()->first();
  return first && first->get_data()->get_type() == ZEPHGUI_TYPE_MENU;
}

}  // namespace

ZEPHGUI_CONTROL::ZEPHGUI_CONTROL()
    : initialised(0),
      active(0),
      width(0),
      height(0),
      system_events(nullptr),
      input_events(nullptr),
      top_dialog(nullptr),
      top_menu(nullptr),
      modal_top(nullptr),
      focus(nullptr),
      hover(nullptr),
      dragged(nullptr),
      left_held(0),
      last_drag_x(0),
      last_drag_y(0),
      tooltip_delay(TOOLTIP_DELAY),
      tooltip_font(nullptr)
{
}

ZEPHGUI_CONTROL::~ZEPHGUI_CONTROL()
{
  if (initialised)
    shutdown();
}

void ZEPHGUI_CONTROL::init(int32_t w, int32_t h)
{
  if (initialised) {
    system_log_level(LOG_LEVEL_WARNING, "ZEPHGUI_CONTROL: already initialized");
    return;
  }
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: initializing ZephGUI");

  // A failure here only logs and returns with initialised still 0, so a later activate is fatal.
  system_events = new (std::nothrow) EVENT_LIST;
  if (!system_events) {
    system_log_level(LOG_LEVEL_ERROR, "ZEPHGUI_CONTROL: could not create EVENT_LIST");
    return;
  }
  if (event_control)
    event_control->register_list(system_events);
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: system EVENT list created and registered");

  // Handed to the input control only while active: an inactive control would
  // gather every event of a whole session.
  input_events = new (std::nothrow) EVENT_LIST;
  if (!input_events)
    fatal_error("ZEPHGUI_CONTROL: unable to create input EVENT list");
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: input EVENT list created and registered");

  top_dialog = new (std::nothrow) ZEPHGUI;
  if (!top_dialog)
    fatal_error("ZEPHGUI_CONTROL: unable to create top dialog");
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: top dialog created");

  set_screen_size(w, h);
  // No graphics set is in use until load_gfx runs.
  zgui_gfx = nullptr;
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: startup complete");
  initialised = 1;
}

void ZEPHGUI_CONTROL::shutdown()
{
  if (!initialised) {
    system_log_level(LOG_LEVEL_WARNING, "ZEPHGUI_CONTROL: cannot shutdown - not initialized");
    return;
  }
  // Cleared before the teardown, so a repeated call, or the destructor after it, only warns or
  // does nothing.
  initialised = 0;
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: shutting down...");
  if (active)
    deactivate();
  unload_gfx();
  if (system_events) {
    if (event_control)
      event_control->unregister_list(system_events);
    delete system_events;
    system_events = nullptr;
    system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: system EVENT list unregistered and deleted");
  }
  if (input_events) {
    if (input_control)
      input_control->remove_receiver(input_events);
    delete input_events;
    input_events = nullptr;
    system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: input EVENT list unregistered and deleted");
  }
  if (top_dialog) {
    // top_dialog and top_menu are nulled before the delete, so remove_object or add_object reached
    // while the tree is destroyed skips the dialog.
    ZEPHGUI* dialog = top_dialog;
    top_dialog = nullptr;
    top_menu = nullptr;
    delete dialog;
    system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: top dialog deleted");
  }
  // These may point into the deleted tree, so they are dropped without being touched.
  modal_top = focus = hover = dragged = nullptr;
  system_log_level(LOG_LEVEL_INFO, "ZEPHGUI_CONTROL: shutdown complete");
}

void ZEPHGUI_CONTROL::activate()
{
  if (!initialised)
    fatal_error("ZEPHGUI_CONTROL: tried to activate ZephGUI without proper initialization");
  if (active)
    return;
  // The pointer returns to the normal image at each activation, whatever state it was left in.
  set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
  if (input_control) {
    input_control->hook_mouse();
    // Anything still queued from the last active period is discarded before the list receives
    // again.
    input_events->clear();
    input_control->add_receiver(input_events);
  }
  if (gfx_control)
    gfx_control->add_drawer(this);
  active = 1;
}

void ZEPHGUI_CONTROL::deactivate()
{
  if (gfx_control) {
    gfx_control->set_mouse_pointer(nullptr);
    gfx_control->remove_drawer(this);
  }
  if (input_control) {
    input_control->unhook_mouse();
    input_control->remove_receiver(input_events);
  }
  // A drag can't outlive the screen it began on, and its release was never
  // seen.
  dragged = nullptr;
  left_held = 0;
  // Nor can a popup menu, which is the control's own: the quit flag ends the
  // editor with one open, and its menu bar is gone already. Dialogs have
  // left the stack with the loops that pushed them.
  while (modal_top && is_popup(modal_top)) {
    ZEPHGUI* popup = modal_top;
    pop_modal();
    // The container was made by popup_menu, so the control deletes it here.
    delete popup;
  }
  active = 0;
}

void ZEPHGUI_CONTROL::update()
{
  if (!active || !initialised)
    return;
  handle_system_events();
  handle_input();

  // The modal top's update may end in a nested loop that pops it, or deletes
  // it and pushes another: only the same top, still flagged, goes here.
  if (ZEPHGUI* top = modal_top) {
    top->update();
    if (modal_top == top && top->test_flags(ZEPHGUI_FLAG_DELETE)) {
      pop_modal();
      delete top;
    }
  }
  if (top_dialog)
    top_dialog->update();

  // The delay counts down only while something is hovered, and any held mouse button resets it to
  // 25, so a tooltip appears after 25 ticks of hovering with no button down.
  if (tooltip_delay > 0 && hover)
    --tooltip_delay;
  if (input_control && input_control->get_source().mouse_b() > 0)
    tooltip_delay = TOOLTIP_DELAY;
}

void ZEPHGUI_CONTROL::handle_system_events()
{
  while (EVENT* e = system_events->get_next()) {
    // Every system event is consumed; only SYS_VIDEO_MODE has an effect, with its width and height
    // in data words 0 and 1.
    e->handled = 1;
    if (e->type == SYS_VIDEO_MODE)
      set_screen_size(e->data[0], e->data[1]);
    system_events->remove(e);
  }
}

void ZEPHGUI_CONTROL::handle_input()
{
  // Chosen once: every event of the tick goes to the root that was active
  // when the tick began.
  ZEPHGUI* root = modal_top ? modal_top : top_dialog;
  while (EVENT* e = input_events->get_next()) {
    e->handled = 1;
    const int32_t x = e->data[0];
    const int32_t y = e->data[1];
    // Button events are broadcast to the root at the event's position; the left button also tracks
    // whether a drag may run.
    if (e->type >= EV_LBUTTON_UP && e->type <= EV_MBUTTON_DBLCLK) {
      root->broadcast(button_events[e->type], x, y);
      if (e->type == EV_LBUTTON_UP) {
        // The drop goes out after the release was broadcast, so the dragged object sees LBUTTON_UP
        // before DROP.
        drop();
        left_held = 0;
      } else if (e->type == EV_LBUTTON_DOWN) {
        left_held = 1;
      }
    } else if (e->type == EV_MOUSE_WHEEL) {
      // The wheel's amount travels in data word 0.
      root->wheel(x);
    } else if (e->type == EV_MOUSE_MOVE) {
      root->mouse_move(x, y);
      // mouse_move runs first and settles hover, which drag then checks.
      if (left_held)
        drag(x, y);
    } else if (e->type == EV_KEY_CHAR) {
      post_key(root, ZEPHGUI_EV_KEY_CHAR, *e);
    } else if (e->type == EV_KEY_UP) {
      post_key(root, ZEPHGUI_EV_KEY_UP, *e);
    }
    // Events of any other type are removed without effect.
    input_events->remove(e);
  }
}

void ZEPHGUI_CONTROL::post_key(ZEPHGUI* root, int32_t type, const EVENT& input)
{
  EVENT e(type);
  // All five data words are copied, so widgets read the key in word 2 just as the input event gave
  // it.
  for (int i = 0; i < 5; ++i)
    e.data[i] = input.data[i];
  root->post_event(e);
}

void ZEPHGUI_CONTROL::drag(int32_t x, int32_t y)
{
  if (dragged) {
    EVENT e(ZEPHGUI_EV_DRAG);
    // Words 0 and 1 carry the step since the last move, and words 2 and 3 the position: a move
    // from (100, 50) to (104, 47) sends (4, -3, 104, 47).
    e.data[0] = x - last_drag_x;
    e.data[1] = y - last_drag_y;
    e.data[2] = x;
    e.data[3] = y;
    dragged->post_event(e);
  } else if (hover && hover->is_pressed() && hover->test_flags(ZEPHGUI_FLAG_DRAGGABLE)) {
    // The first move only picks the object and records the position; that move sends no DRAG
    // event.
    dragged = hover;
  } else {
    return;
  }
  last_drag_x = x;
  last_drag_y = y;
}

void ZEPHGUI_CONTROL::drop()
{
  if (!dragged)
    return;
  dragged->post_event(EVENT(ZEPHGUI_EV_DROP));
  dragged = nullptr;
}

void ZEPHGUI_CONTROL::set_screen_size(int32_t w, int32_t h)
{
  width = w;
  height = h;
  if (top_dialog) {
    top_dialog->set_x(0);
    top_dialog->set_y(0);
    top_dialog->set_w(w);
    top_dialog->set_h(h);
  }
}

void ZEPHGUI_CONTROL::add_object(ZEPHGUI* object)
{
  if (top_dialog)
    top_dialog->add_child(object);
}

void ZEPHGUI_CONTROL::remove_object(ZEPHGUI* object)
{
  if (top_dialog)
    top_dialog->remove_child(object);
  if (hover == object)
    hover = nullptr;
  if (focus == object)
    focus = nullptr;
}

void ZEPHGUI_CONTROL::set_focus(ZEPHGUI* object)
{
  // The old object's flag is cleared before the new one's is set, so giving focus to the same
  // object clears its flag and sets it again.
  if (focus)
    focus->clear_focus_flag();
  focus = object;
  if (focus)
    focus->set_focus_flag();
}

void ZEPHGUI_CONTROL::set_hover(ZEPHGUI* object) { hover = object; }

void ZEPHGUI_CONTROL::clear_hover(ZEPHGUI* object)
{
  if (hover == object)
    hover = nullptr;
  tooltip_delay = TOOLTIP_DELAY;
}

void ZEPHGUI_CONTROL::forget(ZEPHGUI* object)
{
  if (focus == object)
    focus = nullptr;
  if (hover == object)
    hover = nullptr;
  if (dragged == object)
    dragged = nullptr;
}

void ZEPHGUI_CONTROL::push_modal(ZEPHGUI* object)
{
  if (!object)
    return;
  if (modal_top) {
    // The old top is remembered only through the new object's modal_below link, which pop_modal
    // follows back.
    object->set_modal_below(modal_top);
    // Moving to (-1, -1) puts the pointer outside the objects, so the widgets below get their
    // leave events.
    modal_top->mouse_move(-1, -1);
  }
  if (top_dialog)
    top_dialog->mouse_move(-1, -1);
  // A modal below gets no updates until this one goes, so its hovered widget
  // would handle that leave only then, its tooltip showing over this object
  // all the while.
  if (hover) {
    hover = nullptr;
    tooltip_delay = TOOLTIP_DELAY;
  }
  modal_top = object;
}

void ZEPHGUI_CONTROL::pop_modal()
{
  if (!modal_top)
    return;
  ZEPHGUI* top = modal_top;
  modal_top = top->get_modal_below();
  // The link is cleared so that, if the object is later pushed onto an empty stack, where
  // push_modal sets no link, it does not drag the old stack back with it.
  top->set_modal_below(nullptr);
}

void ZEPHGUI_CONTROL::set_top_menu(ZEPHGUI_MENU_ITEM* items)
{
  if (top_menu) {
    // top_menu is cleared before the delete, so get_top_menu never returns the menu while it is
    // being destroyed.
    ZEPHGUI_TOPMENU* old = top_menu;
    top_menu = nullptr;
    delete old;
  }
  if (!items)
    return;
  top_menu = new (std::nothrow) ZEPHGUI_TOPMENU(items);
  if (!top_menu)
    fatal_error("ZEPHGUI_CONTROL: unable to create the menu bar");
  // The bar becomes a child of the top dialog and goes with that dialog's tree at shutdown.
  add_object(top_menu);
}

void ZEPHGUI_CONTROL::popup_menu(int32_t x, int32_t y, ZEPHGUI_MENU_ITEM* items, ZEPHGUI* owner)
{
  ZEPHGUI* container = new (std::nothrow) ZEPHGUI;
  // The menu is made only if the container was, so one check covers both allocations; the menu is
  // given the menu bar and the owner.
  ZEPHGUI_MENU* menu = container ? new (std::nothrow) ZEPHGUI_MENU(x, y, items, top_menu, owner) : nullptr;
  if (!menu)
    fatal_error("ZEPHGUI_CONTROL: unable to create a popup menu");
  container->add_child(menu);
  // On a 640-wide screen, a 100-wide menu opened at x 600 would reach 700, so it moves to 500 and
  // its right edge meets the point asked for.
  if (menu->get_right() > screen_width)
    menu->move(-menu->get_w(), 0, true);
  if (menu->get_bottom() > screen_height)
    menu->move(0, -menu->get_h(), true);
  // The container takes the menu's final rectangle, after any moves.
  container->set_x(menu->get_x());
  container->set_y(menu->get_y());
  container->set_w(menu->get_w());
  container->set_h(menu->get_h());
  push_modal(container);
  set_mouse_cursor(ZEPHGUI_CURSOR_NORMAL);
}

int32_t ZEPHGUI_CONTROL::set_mouse_cursor(int32_t state)
{
  int32_t hx = 0, hy = 0;
  // A state with no image name is not a cursor state and changes nothing.
  if (!zgui_cursor_image_name(state))
    return state;
  TEXTURE* image = zgui_mouse_images[state];
  // With no image loaded, the hot spot stays (0, 0) and the pointer is set to null.
  if (image)
    zgui_cursor_hotspot(state, image->get_width(), image->get_height(), hx, hy);
  if (gfx_control) {
    gfx_control->set_mouse_pointer(image);
    gfx_control->set_cursor_hotspot(hx, hy);
  }
  return state;
}

void ZEPHGUI_CONTROL::draw()
{
  if (top_dialog)
    top_dialog->draw();
  // Bottom of the stack first, the top last, on top.
  std::vector<ZEPHGUI*> stack;
  // The chain runs from the top down, so it is gathered first and drawn in reverse.
  for (ZEPHGUI* m = modal_top; m; m = m->get_modal_below())
    stack.push_back(m);
  for (auto m = stack.rbegin(); m != stack.rend(); ++m)
    (*m)->draw();
  draw_tooltip();
}

void ZEPHGUI_CONTROL::draw_tooltip()
{
  // No tooltip shows until the delay reaches 0, and none shows for an empty text or without a
  // tooltip font.
  if (tooltip_delay >= 1 || !hover || !hover->get_tooltip()[0] || !tooltip_font || !input_control)
    return;
  const char* text = hover->get_tooltip();
  const int32_t text_width = tooltip_font->get_length(text);
  const int32_t font_height = tooltip_font->get_height();
  // On a 640-wide screen a 400-pixel text gets a box 320 pixels wide plus two spaces, and a
  // 100-pixel text gets 100 plus two spaces.
  const int32_t box_w = (width / 2 >= text_width ? text_width : width / 2) + tooltip_font->get_length("  ");
  const int32_t box_h = int32_t(font_height * 1.5);
  const int32_t mx = input_control->get_source().mouse_x();
  const int32_t my = input_control->get_source().mouse_y();
  // The box sits 10 pixels right of the pointer; where it would pass the right edge, it ends 10
  // pixels left of the pointer instead.
  const int32_t x = mx + box_w + 10 <= width ? mx + 10 : mx - 10 - box_w;
  // Never moved up at the bottom edge.
  const int32_t y = my + 10;
  zgui_draw_box(x, y, box_w, box_h, false, 1.0f, true);
  zgui_set_color(zgui_color_highlight, 1.0f);
  tooltip_font->textout_centre(text, x + box_w / 2, y + box_h / 2 - font_height / 2);
}
