/*
 * Implements the logging widget and its log lines. Every PROBE shares one static callback that
 * knows no object, so handle_events marks its probe as current while the base handling runs, and
 * the callback forwards each event to that probe. handled then tracks the pressed state, logs the
 * event and calls the test's hook. A separate callback logs the top dialog's events under "T".
 */
#include "probe.h"

#include <utility>

#include "gui/zgui_control.h"

namespace {

// The probe whose queue is being handled: the base handler calls the one
// callback, which knows no object. Nested updates restore it on the way out.
PROBE* current = nullptr;
std::vector<std::string>* top_log = nullptr;

void top_callback(EVENT* e)
{
  if (top_log)
    top_log->push_back(describe_event("T", *e));
}

}  // namespace

std::string describe_event(const std::string& name, const EVENT& e)
{
  // Data words logged by type: two by default, three for key char and key up, four for drag, one
  // for wheel and result, none for drop; a result carrying 5 logs "(5)".
  int words = 2;
  if (e.type == ZEPHGUI_EV_KEY_CHAR || e.type == ZEPHGUI_EV_KEY_UP)
    words = 3;
  else if (e.type == ZEPHGUI_EV_DRAG)
    words = 4;
  else if (e.type == ZEPHGUI_EV_WHEEL || e.type == ZEPHGUI_EV_RESULT)
    words = 1;
  else if (e.type == ZEPHGUI_EV_DROP)
    words = 0;
  std::string text = name + ":" + std::to_string(e.type) + "(";
  for (int i = 0; i < words; ++i)
    text += (i ? "," : "") + std::to_string(e.data[i]);
  return text + ")";
}

void log_top_dialog(std::vector<std::string>* log)
{
  top_log = log;
  if (zgui_control && zgui_control->get_top_dialog())
    zgui_control->get_top_dialog()->set_callback(log ? top_callback : nullptr);
}

PROBE::PROBE(std::vector<std::string>& log_, std::string name_, int32_t x_, int32_t y_, int32_t w_, int32_t h_)
    : log(log_), name(std::move(name_))
{
  x = x_;
  y = y_;
  w = w_;
  h = h_;
  callback = callback_of_current;
}

PROBE::~PROBE() { log.push_back(name + ":deleted"); }

void PROBE::update()
{
  if (on_update)
    on_update(*this);
  ZEPHGUI::update();
}

void PROBE::handle_events()
{
  // Saved and restored so that after a nested probe's handling, the events go back to the outer
  // probe.
  PROBE* outer = current;
  current = this;
  ZEPHGUI::handle_events();
  current = outer;
}

void PROBE::callback_of_current(EVENT* e)
{
  if (current)
    current->handled(*e);
}

void PROBE::handled(const EVENT& e)
{
  if (e.type == ZEPHGUI_EV_LBUTTON_DOWN && contains(e.data[0], e.data[1]))
    pressed = 1;
  else if (e.type == ZEPHGUI_EV_LBUTTON_UP)
    pressed = 0;
  log.push_back(describe_event(name, e));
  if (on_event)
    on_event(*this, e);
}
