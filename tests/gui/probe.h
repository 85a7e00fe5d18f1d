#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/event.h"
#include "gui/zgui.h"

// A widget that writes every event it handles into a shared log, as
// "<name>:<type>(<data words>)", and "<name>:deleted" when it goes. Like the
// widget classes it is pressed from a left press inside it to the next left
// release. Hooks let a test act from inside its event handling or update.
class PROBE : public ZEPHGUI {
 public:
  PROBE(std::vector<std::string>& log, std::string name, int32_t x, int32_t y, int32_t w, int32_t h);
  ~PROBE() override;

  void update() override;
  void handle_events() override;

  const std::string& get_name() const { return name; }

  // After the log line of each event.
  std::function<void(PROBE&, const EVENT&)> on_event;
  // Before the object's own update.
  std::function<void(PROBE&)> on_update;

 private:
  static void callback_of_current(EVENT* e);
  void handled(const EVENT& e);

  std::vector<std::string>& log;
  std::string name;
};

// The log line of an event.
std::string describe_event(const std::string& name, const EVENT& e);

// The top dialog's events go to `log` under the name "T" (null: no longer).
void log_top_dialog(std::vector<std::string>* log);
