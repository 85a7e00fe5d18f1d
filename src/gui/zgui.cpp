/*
 * Implements the widget base. Mouse input enters the tree through mouse_move, wheel and broadcast,
 * which only queue events. update later drains each object's queue, then updates its children.
 * Every walk over children copies the list and rechecks has_child, because a callback may run a
 * nested loop that deletes siblings. A file-scope counter numbers objects in construction order,
 * and the destructor undoes each link the object holds to the control, its children and its
 * parent.
 */
#include "gui/zgui.h"

#include <cstdio>
#include <new>

#include "base/event.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "gui/zgui_control.h"

// Components are scaled from 0..255 to 0..1; for example, 140 becomes about 0.549.
void zgui_set_color(const ZEPHGUI_COLOR& c, float alpha)
{
  if (gfx_control)
    gfx_control->set_color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

namespace {

// Pre-incremented in the constructor, so the first serial is 1; being uint32_t, it wraps only
// after 2^32 objects.
uint32_t last_serial = 0;

}  // namespace

ZEPHGUI::ZEPHGUI()
    : type(ZEPHGUI_TYPE_OBJECT),
      parent(nullptr),
      modal_below(nullptr),
      children(new (std::nothrow) LIST<ZEPHGUI>),
      hover_child(nullptr),
      events(new (std::nothrow) EVENT_LIST),
      callback(nullptr),
      x(0),
      y(0),
      w(0),
      h(0),
      alpha(1.0f),
      id(-1),
      serial(++last_serial),
      result(-1),
      flags(ZEPHGUI_FLAG_MOUSE),
      state(ZEPHGUI_STATE_NORMAL),
      focus(0),
      dragging(0),
      pressed(0),
      tooltip{}
{
  // Allocation failure of either list is fatal, so every other method uses both without a null
  // check.
  if (!children)
    fatal_error("ZEPHGUI: failed to create 'zgui_obj_list'");
  if (!events)
    fatal_error("ZEPHGUI: failed to create 'EVENT_LIST'");
}

ZEPHGUI::~ZEPHGUI()
{
  // The control is null while it is itself being deleted (its top dialog goes
  // inside its shutdown) and in tests that build trees without one.
  if (zgui_control) {
    // Clears the control's focus so it does not keep pointing at this object after it is freed.
    if (focus)
      zgui_control->set_focus(nullptr);
    zgui_control->clear_hover(this);
    zgui_control->forget(this);
  }
  // Takes the list head on each pass instead of iterating, because each child's destructor calls
  // remove_child on this object through its parent pointer, which changes the list.
  while (LIST_NODE<ZEPHGUI>* first = children->first()) {
    ZEPHGUI* child = first->get_data();
    delete child;
    // A child that didn't take itself out would be deleted again.
    children->remove_data(child);
  }
  delete children;
  children = nullptr;
  delete events;
  events = nullptr;
  // Runs last, taking this object out of its parent's list and clearing the parent's hover child
  // if it pointed here.
  if (parent)
    parent->remove_child(this);
}

void ZEPHGUI::update()
{
  handle_events();
  update_children();
}

void ZEPHGUI::draw() { draw_children(); }

void ZEPHGUI::set_tooltip(const char* text)
{
  std::snprintf(tooltip, sizeof tooltip, "%s", text ? text : "");
}

void ZEPHGUI::move(int32_t dx, int32_t dy, bool with_children)
{
  x += dx;
  y += dy;
  // Children move by the same delta, recursively, over a snapshot of the list.
  if (with_children)
    for (ZEPHGUI* c : children_snapshot())
      c->move(dx, dy, true);
}

void ZEPHGUI::drain_events(const std::function<bool(EVENT&)>& handle)
{
  while (EVENT* e = events->get_next()) {
    e->handled = 1;
    const bool call = handle(*e);
    // The callback runs only after handle has acted, and only when handle returned true.
    if (call && callback)
      callback(e);
    events->remove(e);
  }
}

void ZEPHGUI::hover_enter()
{
  mark_hover();
  state = ZEPHGUI_STATE_HIGHLIGHT;
}

void ZEPHGUI::hover_leave()
{
  unmark_hover();
  state = ZEPHGUI_STATE_NORMAL;
}

void ZEPHGUI::mark_hover()
{
  set_flags(ZEPHGUI_FLAG_HOVER);
  if (zgui_control)
    zgui_control->set_hover(this);
}

void ZEPHGUI::unmark_hover()
{
  clear_flags(ZEPHGUI_FLAG_HOVER);
  if (zgui_control)
    zgui_control->clear_hover(this);
}

void ZEPHGUI::handle_events()
{
  drain_events([this](EVENT& e) {
    switch (e.type) {
      case ZEPHGUI_EV_ENTER:
        hover_enter();
        break;
      case ZEPHGUI_EV_LEAVE:
        hover_leave();
        break;
      case ZEPHGUI_EV_KEY_CHAR:
      case ZEPHGUI_EV_KEY_UP:
        forward_to_children(e);
        break;
      case ZEPHGUI_EV_RESULT:
        // data[0] holds the reporting widget's id; the alert's buttons send 1 or 0, which becomes
        // get_result.
        result = e.data[0];
        break;
      default:
        break;
    }
    return true;
  });
}

void ZEPHGUI::post_event(const EVENT& event) { events->add(event); }

void ZEPHGUI::add_child(ZEPHGUI* child)
{
  if (!child)
    return;
  children->append(child);
  // Neither an earlier parent nor a duplicate entry is checked; the child's parent pointer is
  // simply overwritten.
  child->parent = this;
}

void ZEPHGUI::remove_child(ZEPHGUI* child)
{
  if (!child)
    return;
  children->remove_data(child);
  if (child->parent == this)
    child->parent = nullptr;
  if (hover_child == child) {
    hover_child = nullptr;
    if (zgui_control)
      zgui_control->clear_hover(child);
  }
}

bool ZEPHGUI::has_child(const ZEPHGUI* child) const
{
  return children->find(const_cast<ZEPHGUI*>(child)) != nullptr;
}

std::vector<ZEPHGUI*> ZEPHGUI::children_snapshot() const
{
  std::vector<ZEPHGUI*> copy;
  copy.reserve(size_t(children->get_count()));
  for (LIST_NODE<ZEPHGUI>* n = children->first(); n; n = n->next)
    copy.push_back(n->get_data());
  return copy;
}

bool ZEPHGUI::mouse_move(int32_t px, int32_t py)
{
  bool claimed = false;
  for (ZEPHGUI* c : children_snapshot()) {
    // Skips children removed since the snapshot, and those outside hit-testing.
    if (!has_child(c) || !c->test_flags(ZEPHGUI_FLAG_MOUSE) || c->is_disabled())
      continue;
    // Always walked, so every hovered object of the enabled tree hears of a
    // pointer that left it.
    claimed = c->mouse_move(px, py) || claimed;
    EVENT e;
    e.data[0] = px;
    e.data[1] = py;
    // Once an earlier sibling or this child's own subtree has claimed the point, this child gets
    // no ENTER. With overlapping siblings A then B, A wins.
    if (c->contains(px, py)) {
      if (claimed)
        continue;
      // ENTER is posted once, only when the child is neither flagged as hovered nor already the
      // recorded hover child.
      if (!c->is_hovered() && hover_child != c) {
        e.type = ZEPHGUI_EV_ENTER;
        c->post_event(e);
        hover_child = c;
      }
      claimed = true;
    } else if (c->is_hovered()) {
      e.type = ZEPHGUI_EV_LEAVE;
      c->post_event(e);
      c->forward_to_children(e);
      hover_child = nullptr;
    }
  }
  // This object's own MOUSE_MOVE is queued after its children's walk, and only when the point lies
  // inside it.
  if (contains(px, py)) {
    EVENT e(ZEPHGUI_EV_MOUSE_MOVE);
    e.data[0] = px;
    e.data[1] = py;
    post_event(e);
  }
  return claimed;
}

void ZEPHGUI::wheel(int32_t delta)
{
  // The wheel goes down the chain of hover children and ends at an object with no hover child.
  if (!hover_child)
    return;
  EVENT e(ZEPHGUI_EV_WHEEL);
  e.data[0] = delta;
  hover_child->post_event(e);
  hover_child->wheel(delta);
}

void ZEPHGUI::broadcast(int32_t event_type, int32_t px, int32_t py)
{
  EVENT e(event_type);
  e.data[0] = px;
  e.data[1] = py;
  post_event(e);
  // This object gets the event even when disabled; disabled children are skipped together with
  // their subtrees.
  for (ZEPHGUI* c : children_snapshot())
    if (has_child(c) && !c->is_disabled())
      c->broadcast(event_type, px, py);
}

void ZEPHGUI::forward_to_children(const EVENT& event)
{
  for (ZEPHGUI* c : children_snapshot())
    if (has_child(c))
      c->post_event(event);
}

void ZEPHGUI::draw_children()
{
  // Walks the live list without a snapshot, in list order, so later children paint over earlier
  // ones.
  for (LIST_NODE<ZEPHGUI>* n = children->first(); n; n = n->next)
    n->get_data()->draw();
}

void ZEPHGUI::update_children()
{
  // A child's update may run a nested loop that deletes its siblings; those
  // are skipped. Deletion waits until every child had its update.
  const std::vector<ZEPHGUI*> snapshot = children_snapshot();
  for (ZEPHGUI* c : snapshot)
    if (has_child(c))
      c->update();
  // A second pass over the same snapshot. Each delete removes the child from this list, so the
  // has_child recheck prevents a second deletion.
  for (ZEPHGUI* c : snapshot)
    if (has_child(c) && c->test_flags(ZEPHGUI_FLAG_DELETE))
      delete c;
}

void ZEPHGUI::center_on_screen()
{
  // Worked example: screen 800 wide, w 200 and x 50 give dx = 400 - 100 - 50 = 250, so the new x
  // is 300.
  move(screen_width / 2 - w / 2 - x, screen_height / 2 - h / 2 - y, true);
}
